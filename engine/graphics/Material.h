// A surface description for the renderer: a name (the shader or look it stands for), a main
// colour and named float properties that its shader reads ("_Cutoff" of a dissolve,
// "_BumpAmt" of a refraction). Renderers hold materials by shared pointer: content may give one
// material to many renderers; Renderer::materials() gives a renderer copies of its own.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "engine/ui/UI.h"

namespace engine {

class Material {
public:
    explicit Material(std::string name = "Default", Color color = {}) : name(std::move(name)), color(color) {}

    std::string name;
    Color color;

    // Sets a float property; the shader reads it at the next draw.
    void SetFloat(std::string_view property, float value);
    // The property's value, or `fallback` when it was never set.
    float GetFloat(std::string_view property, float fallback = 0) const;
    bool HasProperty(std::string_view property) const;
    // Every float property set so far, by name.
    const std::map<std::string, float, std::less<>>& floats() const { return floats_; }

private:
    std::map<std::string, float, std::less<>> floats_;
};

}  // namespace engine
