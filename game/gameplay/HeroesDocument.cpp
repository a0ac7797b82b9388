/*
 * Fills content.heroes from the heroes document so that each index has a hero whatever the
 * document holds. ParseHeroes first pushes a default hero for each slot, then lets a valid entry
 * replace the slot its own "index" names, so the order of entries in the list does not matter. A
 * fault costs only the entry it is in: its slot keeps the default look and the loop goes on.
 * ReadMaterials delivers exactly two materials on success, and the merging of colours afterwards
 * relies on that.
 */
#include "game/gameplay/detail/ContentDocuments.h"

#include <nlohmann/json.hpp>
#include <vector>

namespace game::detail {

using nlohmann::json;

namespace {

const Color kFallbackColor{0.6f, 0.6f, 0.6f, 1};

// The hero's "materials": two entries, each {"name", "color"}; one entry is worn twice (with a
// line). False after the entry's fault.
bool ReadMaterials(ContentEntry& e, engine::JsonReport& report, const std::string& where, const json& item,
                   std::vector<NamedMaterial>& out) {
    const json* list = e.Array(item, "", "materials");
    if (!list) return false;
    // Checked before any entry is read, so a refused list leaves `out` untouched.
    if (list->empty() || list->size() > 2) {
        e.Fail("materials", "expected one or two materials, got " + std::to_string(list->size()));
        return false;
    }
    for (std::size_t i = 0; i < list->size(); ++i) {
        const std::string at = "materials[" + std::to_string(i) + "]";
        const json& m = (*list)[i];
        if (!m.is_object()) {
            e.Fail(at, "expected an object, got " + engine::DescribeJson(m));
            return false;
        }
        NamedMaterial material;
        // May be null; the condition below tests it before it is dereferenced, so the order of its
        // terms matters.
        const json* c = e.Member(m, at, "color");
        if (!e.String(m, at, "name", material.name) || !c || !e.ColorValue(*c, at + ".color", material.color)) return false;
        out.push_back(material);
    }
    // Counts what is in `out`, so the caller must pass an empty vector. After this step both [0]
    // and [1] exist.
    if (out.size() == 1) {
        report.Line(kHeroesFile, where + "materials: one material; the hero wears it twice");
        out.push_back(out.front());
    }
    return true;
}

}  // namespace

// Has two materials and two colours, the least a parsed hero ends up with, so code that reads the
// first two works on either kind.
HeroData DefaultHero(int index) {
    HeroData h;
    h.index = index;
    h.render.parts = {RenderPart{"body", ShapeKind::Capsule, {0, 0.95f, 0}, {0.5f, 1.9f, 0.4f}, {}, 0},
                      RenderPart{"trim", ShapeKind::Box, {0, 1.3f, 0.2f}, {0.3f, 0.3f, 0.05f}, {}, 1}};
    h.materials = {NamedMaterial{"Hero", kFallbackColor}, NamedMaterial{"HeroTrim", kFallbackColor}};
    h.render.colors = {kFallbackColor, kFallbackColor};
    return h;
}

void ParseHeroes(engine::JsonReport& report, const json& doc, GameContent& content) {
    const json* list = BoundedSection(report, kHeroesFile, doc, "heroes", kMaxContentHeroes);
    // The list is there but was turned down as a whole. The "missing" lines at the end are then
    // held back, as they would repeat that one fault for each hero.
    const bool refused = !list && doc.contains("heroes") && doc["heroes"].is_array();
    const int count = list ? ListedCount(list->size(), kMaxContentHeroes, kFallbackHeroCount) : kFallbackHeroCount;
    // Slots are pushed in index order, so slot c holds hero c; this needs content.heroes to be
    // empty on entry.
    for (int c = 0; c < count; ++c) content.heroes.push_back(DefaultHero(c));
    std::vector<bool> seen(static_cast<std::size_t>(count), false);
    for (std::size_t i = 0; list && i < list->size(); ++i) {
        ContentEntry e(report, kHeroesFile, ListWhere("heroes", i));
        const json& item = (*list)[i];
        if (!item.is_object()) {
            e.Fail("", "expected an object, got " + engine::DescribeJson(item) + "; left out");
            continue;
        }
        HeroData h;
        // The upper bound is the last slot, which makes the unchecked indexing of `seen` and
        // content.heroes below valid: with 4 slots, 0..3 pass.
        if (!e.Int(item, "", "index", h.index, 0, count - 1)) continue;
        const auto at = static_cast<std::size_t>(h.index);
        if (seen[at]) {
            e.Fail("index", std::to_string(h.index) + " listed again; left out");
            continue;
        }
        // Marked before the other fields are read, so a hero with a later fault is not also called
        // missing, and a second entry for it is still refused.
        seen[at] = true;
        // Reading stops at the first fault. The name comes first so that it is already known when
        // a later field fails and can be given to the default hero.
        if (!e.String(item, "", "name", h.name) || !e.String(item, "", "displayName", h.displayName) ||
            !e.Int(item, "", "price", h.price, 0, 100000000) || !e.Number(item, "", "flySpeed", h.flySpeed, 0.1, 1000) ||
            !e.Number(item, "", "height", h.height, 0.1, 100) || !ReadMaterials(e, report, ListWhere("heroes", i), item, h.materials) ||
            !e.Render(item, "", "render", h.render, "extraColors", 2)) {
            content.heroes[at].name = h.name;
            continue;
        }
        // The two material colours go in front of the extra ones: materials A and B with one extra
        // colour C give A, B, C.
        std::vector<Color> colors{h.materials[0].color, h.materials[1].color};
        colors.insert(colors.end(), h.render.colors.begin(), h.render.colors.end());
        h.render.colors = std::move(colors);
        h.usable = true;
        content.heroes[at] = std::move(h);
    }
    for (int c = 0; c < count && !refused; ++c)
        if (!seen[static_cast<std::size_t>(c)])
            report.Line(kHeroesFile, "hero " + std::to_string(c) + ": missing; the default look is used");
}

}  // namespace game::detail
