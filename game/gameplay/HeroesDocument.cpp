#include "game/gameplay/detail/ContentDocuments.h"

#include <array>
#include <nlohmann/json.hpp>
#include <vector>

namespace game::detail {

using nlohmann::json;

HeroData DefaultHero(int index) {
    HeroData h;
    h.index = index;
    h.render.parts = {RenderPart{"body", ShapeKind::Capsule, {0, 0.95f, 0}, {0.5f, 1.9f, 0.4f}, {}, 0},
                      RenderPart{"trim", ShapeKind::Box, {0, 1.3f, 0.2f}, {0.3f, 0.3f, 0.05f}, {}, 1}};
    return h;
}

void ParseHeroes(engine::JsonReport& report, const json& doc, GameContent& content) {
    EachEntry(report, kHeroesFile, doc, "mat1", [&](ContentEntry& e, const json& item, size_t) {
        NamedMaterial m;
        const json* c = e.Member(item, "", "color");
        if (e.String(item, "", "name", m.name) && c && e.ColorValue(*c, "color", m.color))
            content.mat1.push_back(m);
    });
    if (content.mat1.size() < static_cast<size_t>(kMat1Count))
        report.Line(kHeroesFile, "mat1: " + std::to_string(content.mat1.size()) + " usable entries, expected " +
                                     std::to_string(kMat1Count) +
                                     "; a hero without its second material wears its first one twice");

    std::array<std::vector<Color>, kContentHeroCount> extras;
    std::array<bool, kContentHeroCount> seen{};
    EachEntry(report, kHeroesFile, doc, "heroes", [&](ContentEntry& e, const json& item, size_t) {
        HeroData h;
        if (!e.Int(item, "", "index", h.index, 0, kContentHeroCount - 1)) return;
        if (seen[h.index]) {
            e.Fail("index", std::to_string(h.index) + " listed again; left out");
            return;
        }
        seen[h.index] = true;
        content.heroes[h.index].index = h.index;
        if (!e.String(item, "", "name", h.name) || !e.String(item, "", "displayName", h.displayName) ||
            !e.Int(item, "", "price", h.price, 0, 100000000) || !e.Number(item, "", "flySpeed", h.flySpeed, 0.1, 1000) ||
            !e.Number(item, "", "height", h.height, 0.1, 100) ||
            !e.Render(item, "", "render", h.render, "extraColors", 2)) {
            content.heroes[h.index].name = h.name;
            return;
        }
        extras[h.index] = h.render.colors;
        h.usable = true;
        content.heroes[h.index] = std::move(h);
    });
    for (int c = 0; c < kContentHeroCount; ++c) {
        if (!seen[c])
            report.Line(kHeroesFile, "hero " + std::to_string(c) + ": missing; the default look is used");
        HeroData& h = content.heroes[c];
        if (!h.usable) {
            HeroData d = DefaultHero(c);
            d.name = h.name;
            h = d;
        }
        const Color fallback{0.6f, 0.6f, 0.6f, 1};
        const size_t n = content.mat1.size();
        Color first = static_cast<size_t>(c) < n ? content.mat1[c].color : fallback;
        Color second = static_cast<size_t>(c + 4) < n ? content.mat1[c + 4].color : first;
        h.render.colors = {first, second};
        h.render.colors.insert(h.render.colors.end(), extras[c].begin(), extras[c].end());
    }
}

}  // namespace game::detail
