#include "game/scenes/LevelButtons.h"

#include <optional>
#include <string>
#include <utility>

namespace game {
namespace {

using nlohmann::json;

constexpr const char* kKey = "levelButtons";

// Two numbers, or nullopt.
std::optional<std::pair<double, double>> Pair(const json& v) {
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) return std::nullopt;
    return std::pair{v[0].get<double>(), v[1].get<double>()};
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// `v` with "{i}" and "{n}" written out in every string.
void Fill(json& v, const std::string& index, const std::string& number) {
    if (v.is_string()) {
        std::string text = v.get<std::string>();
        ReplaceAll(text, "{i}", index);
        ReplaceAll(text, "{n}", number);
        v = std::move(text);
    } else if (v.is_array() || v.is_object()) {
        for (json& item : v) Fill(item, index, number);
    }
}

// The buttons `layout` describes, or nothing after one error line.
std::optional<json> Generate(const json& layout, int count, const std::string& where, UiBuilder& report) {
    if (!layout.is_object()) {
        report.Report(where, "not an object; no level buttons");
        return std::nullopt;
    }
    const auto columns = layout.find("columns");
    const auto first = layout.find("first");
    const auto spacing = layout.find("spacing");
    const auto button = layout.find("button");
    if (columns == layout.end() || !columns->is_number_integer() || columns->get<long long>() < 1 ||
        columns->get<long long>() > 1000) {
        report.Report(where + ".columns", "missing or not a whole number from 1 to 1000; no level buttons");
        return std::nullopt;
    }
    const auto origin = first == layout.end() ? std::nullopt : Pair(*first);
    const auto step = spacing == layout.end() ? std::nullopt : Pair(*spacing);
    if (!origin || !step) {
        report.Report(where + (origin ? ".spacing" : ".first"), "missing or not two numbers; no level buttons");
        return std::nullopt;
    }
    if (button == layout.end() || !button->is_object()) {
        report.Report(where + ".button", "missing or not an object; no level buttons");
        return std::nullopt;
    }
    const int perRow = static_cast<int>(columns->get<long long>());
    json out = json::array();
    for (int i = 0; i < count; ++i) {
        json b = *button;
        Fill(b, std::to_string(i), std::to_string(i + 1));
        json& rect = b["rect"];
        if (!rect.is_object()) rect = json::object();
        rect["anchoredPosition"] = json::array({origin->first + (i % perRow) * step->first,
                                                origin->second + (i / perRow) * step->second});
        out.push_back(std::move(b));
    }
    return out;
}

// `where` names the element's parent by the names of the elements above it.
void Expand(json& element, int count, const std::string& where, UiBuilder& report) {
    if (!element.is_object()) return;
    const auto children = element.find("children");
    if (children == element.end() || !children->is_array()) return;
    const auto name = element.find("name");
    const std::string here =
        name != element.end() && name->is_string() ? (where.empty() ? "" : where + "/") + name->get<std::string>() : where;
    json expanded = json::array();
    for (std::size_t k = 0; k < children->size(); ++k) {
        json& child = (*children)[k];
        if (child.is_object() && child.contains(kKey)) {
            const std::string at = here + ".children[" + std::to_string(k) + "]." + kKey;
            if (std::optional<json> buttons = Generate(child[kKey], count, at, report))
                for (json& b : *buttons) expanded.push_back(std::move(b));
            continue;
        }
        Expand(child, count, here, report);
        expanded.push_back(std::move(child));
    }
    *children = std::move(expanded);
}

}  // namespace

void ExpandLevelButtons(nlohmann::json& element, int count, UiBuilder& report) { Expand(element, count, "", report); }

}  // namespace game
