// Turns content into objects: builds canvases, images, labels and buttons from a JSON
// description, and reads the other values a scene builder takes from assets/. Every scene
// builder and every test that needs a screen goes through it. Bad data never stops a scene: each
// bad value gets one error line naming its source and where in it the value sits, and keeps
// the engine's default (or the caller's fallback); an element without a name is skipped.
//
// An element (every member but "name" may be left out; omitted values keep the engine's
// defaults):
//
//   {
//     "name": "okBtn",           // the object's name, after the naming rule for objects
//     "active": true,
//     "rect": {"anchorMin": [x, y], "anchorMax": [x, y], "pivot": [x, y],
//              "anchoredPosition": [x, y], "sizeDelta": [w, h],
//              "keepClearOfReservedStrip": false},  // laid out beside the banner's strip
//                                // or "rect": "fill", stretched over the parent
//     "canvas": {"referenceResolution": [w, h],
//                "screenMatchMode": "MatchWidthOrHeight",  // or "Expand": the reference area fits
//                "matchWidthOrHeight": 0..1, "sortingOrder": n,
//                "overrideSorting": false},  // nested: drawn at its own sortingOrder
//     "image": {"color": [r, g, b, a], "raycastTarget": true,
//               "shape": "Rectangle",  // or "Triangle", "Disc" (drawn without a sprite)
//               "rotationDegrees": 15, // turned counter-clockwise about its centre (-360..360)
//               "cornerRadius": 24,   // canvas units; left out: the house style (engine::Image)
//               "shadow": true},      // left out: the house style (engine::Image)
//     "text": {"text": "…", "fontSize": 14, "alignment": "MiddleCenter",
//              "color": [r, g, b, a], "raycastTarget": true,
//              "outline": true},     // light text outlined (the default); false: plain
//     "icon": {"name": "star", "color": [r, g, b, a], "raycastTarget": false},
//                                // or "icon": "star"; names: engine::IconGlyphNamed. An
//                                // unknown name is one error line and a dot in its place
//     "button": {"interactable": true},
//     "children": [ … ]
//   }
//
// Colours are three or four numbers from 0 to 1 (alpha 1 when left out). Alignments are the
// names of engine::TextAnchor ("UpperLeft" … "LowerRight").
#pragma once

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/World.h"

namespace game {

class UiBuilder {
public:
    // `source` names the content in log lines, usually its file name.
    UiBuilder(engine::World& world, std::string source);

    // Creates the element and its children under parent (null: a root object). Returns the
    // element's object, or null when `element` is not an object with a non-empty name.
    engine::GameObject* Build(const nlohmann::json& element, engine::Transform* parent = nullptr);

    // The object this builder built under name; null, with an error line, when it built none.
    engine::GameObject* Find(std::string_view name);
    // Whether this builder built an object under name (still alive); no line either way.
    bool Built(std::string_view name) const;

    // object[key] when it is a number within [min, max]; otherwise fallback, with an error
    // line (also when the key is missing). `where` says where object sits, for that line.
    double ReadNumber(const nlohmann::json& object, std::string_view where, std::string_view key,
                      double fallback, double min, double max);

    // Writes one error line about the value at `where` in this content.
    void Report(std::string_view where, std::string_view problem);
    // Error lines written so far.
    int errorCount() const { return errorCount_; }

private:
    class Reader;

    void BuildIcon(engine::GameObject& object, const nlohmann::json& icon, const std::string& where);
    engine::GameObject* BuildUnder(const nlohmann::json& element, engine::Transform* parent,
                                   const std::string& parentWhere);

    engine::World& world_;
    std::string source_;
    std::map<std::string, engine::Handle<engine::GameObject>, std::less<>> built_;
    int errorCount_ = 0;
};

// Reads a JSON document: nothing, with one error line, when the file cannot be read or is not
// JSON.
std::optional<nlohmann::json> LoadContent(const std::filesystem::path& file);

}  // namespace game
