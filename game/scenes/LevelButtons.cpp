/*
 * Rewrites a UI description in place, before it is built, by swapping generator elements for the
 * lists of elements they describe. Expand walks the tree and calls a Generator wherever a child
 * holds the wanted key; Generate makes the grids of level buttons and day tiles, and GenerateCards
 * makes the hero cards. Both copy a template element per entry and let Fill write the
 * placeholders. The three public functions differ only in the key they look for and the generator
 * they bind. A generator that fails yields no elements, and the rest of the tree is still
 * expanded.
 */
#include "game/scenes/LevelButtons.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace game {
namespace {

using nlohmann::json;

constexpr const char* kKey = "levelButtons";
constexpr const char* kCardsKey = "heroCards";
constexpr const char* kDailyKey = "dailyTiles";

// The elements one generated element stands for, or nothing after its line; `where` names it.
using Generator = std::function<std::optional<json>(const json& layout, const std::string& where)>;

// Two numbers, or nullopt.
std::optional<std::pair<double, double>> Pair(const json& v) {
    // The size test must come before the indexing, since reading past the end of a const json
    // array is undefined.
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) return std::nullopt;
    return std::pair{v[0].get<double>(), v[1].get<double>()};
}

// The search resumes after the inserted text, so a `to` that contains `from` is not replaced again
// and the loop ends. `from` must not be empty, because an empty text matches at every position.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// `v` with each placeholder ("{i}", …) written out in every string, in the order given.
void Fill(json& v, const std::vector<std::pair<std::string, std::string>>& words) {
    // Strings are rewritten and containers descended into; numbers, booleans and null stay as they
    // are. Iterating an object visits its values, so its keys are never changed.
    if (v.is_string()) {
        std::string text = v.get<std::string>();
        // Order matters: a later word also replaces placeholders that an earlier one brought in. A
        // "{name}" inside the inserted price text, for example, is still filled.
        for (const auto& [from, to] : words) ReplaceAll(text, from, to);
        v = std::move(text);
    } else if (v.is_array() || v.is_object()) {
        for (json& item : v) Fill(item, words);
    }
}

// What a grid stands for: its element's key, the words its lines call the elements, and the
// placeholders of the element at index i beside "{i}" and "{n}".
struct Grid {
    const char* element;
    const char* what;
    // May be empty when a grid has no extra placeholders, as for the level buttons.
    std::function<std::vector<std::pair<std::string, std::string>>(int i)> words;
};

// The elements of a grid `layout` describes, `count` of them, or nothing after one error line.
std::optional<json> Generate(const json& layout, int count, const Grid& grid, const std::string& where, UiBuilder& report) {
    // Ending shared by the error lines, such as "; no level buttons".
    const std::string none = std::string("; no ") + grid.what;
    if (!layout.is_object()) {
        report.Report(where, "not an object" + none);
        return std::nullopt;
    }
    const auto columns = layout.find("columns");
    const auto first = layout.find("first");
    const auto spacing = layout.find("spacing");
    const auto button = layout.find(grid.element);
    // The range test is done on long long, ahead of the cast to int, and the minimum of 1 keeps
    // the division and remainder by perRow valid. A number written as 5.0 is refused, as it is not
    // stored as an integer.
    if (columns == layout.end() || !columns->is_number_integer() || columns->get<long long>() < 1 ||
        columns->get<long long>() > 1000) {
        report.Report(where + ".columns", "missing or not a whole number from 1 to 1000" + none);
        return std::nullopt;
    }
    const auto origin = first == layout.end() ? std::nullopt : Pair(*first);
    const auto step = spacing == layout.end() ? std::nullopt : Pair(*spacing);
    if (!origin || !step) {
        // When both pairs are bad, only ".first" is named, which keeps it to one line per
        // description.
        report.Report(where + (origin ? ".spacing" : ".first"), "missing or not two numbers" + none);
        return std::nullopt;
    }
    if (button == layout.end() || !button->is_object()) {
        report.Report(where + "." + grid.element, "missing or not an object" + none);
        return std::nullopt;
    }
    const int perRow = static_cast<int>(columns->get<long long>());
    json out = json::array();
    for (int i = 0; i < count; ++i) {
        // A fresh copy for each index keeps the placeholders in the template intact for the next
        // one.
        json b = *button;
        // Calling an empty std::function throws, hence the test.
        std::vector<std::pair<std::string, std::string>> words = grid.words ? grid.words(i) : decltype(words){};
        words.emplace_back("{i}", std::to_string(i));
        words.emplace_back("{n}", std::to_string(i + 1));
        Fill(b, words);
        // Indexing adds a null "rect" if the template has none, and the next line turns anything
        // that is not an object into one. Other fields of an existing rect are kept; only
        // anchoredPosition is overwritten.
        json& rect = b["rect"];
        if (!rect.is_object()) rect = json::object();
        // With 5 columns, index 7 lands in column 2 (7 % 5) and row 1 (7 / 5). From first [10, 20]
        // and spacing [100, -50] that gives [210, -30].
        rect["anchoredPosition"] = json::array({origin->first + (i % perRow) * step->first,
                                                origin->second + (i / perRow) * step->second});
        out.push_back(std::move(b));
    }
    return out;
}

// The hero cards `layout` describes, or nothing after one error line.
std::optional<json> GenerateCards(const json& layout, const std::vector<HeroCard>& heroes, const std::string& where,
                                  UiBuilder& report) {
    const auto card = layout.is_object() ? layout.find("card") : layout.end();
    if (!layout.is_object() || card == layout.end() || !card->is_object()) {
        report.Report(where + ".card", "missing or not an object; no hero cards");
        return std::nullopt;
    }
    // Optional: without it the cards show no price text, but a value of another type rejects the
    // whole description.
    const auto price = layout.find("priceText");
    if (price != layout.end() && !price->is_string()) {
        report.Report(where + ".priceText", "not a text; no hero cards");
        return std::nullopt;
    }
    const std::string priceText = price == layout.end() ? std::string() : price->get<std::string>();
    json out = json::array();
    for (std::size_t i = 0; i < heroes.size(); ++i) {
        json c = *card;
        // The price text is completed before Fill inserts it: "{price} coins" with a price of 250
        // becomes "250 coins". A price of 0 or less gives an empty text.
        std::string priced = heroes[i].price > 0 ? priceText : std::string();
        ReplaceAll(priced, "{price}", std::to_string(heroes[i].price));
        Fill(c, {{"{price}", priced}, {"{name}", heroes[i].displayName}, {"{i}", std::to_string(i)},
                 {"{n}", std::to_string(i + 1)}});
        out.push_back(std::move(c));
    }
    return out;
}

// `where` names the element's parent by the names of the elements above it.
void Expand(json& element, const char* key, const Generator& generate, const std::string& where) {
    if (!element.is_object()) return;
    const auto children = element.find("children");
    if (children == element.end() || !children->is_array()) return;
    const auto name = element.find("name");
    // An element without a name adds nothing to the path, so its children are reported under the
    // nearest named ancestor.
    const std::string here =
        name != element.end() && name->is_string() ? (where.empty() ? "" : where + "/") + name->get<std::string>() : where;
    // Built as a separate list because one child may become many or none, which would upset the
    // indices of the list being read.
    json expanded = json::array();
    for (std::size_t k = 0; k < children->size(); ++k) {
        json& child = (*children)[k];
        if (child.is_object() && child.contains(key)) {
            // `k` is the position in the source list, so the reported place matches the document,
            // as in "Menu/Levels.children[2].levelButtons".
            const std::string at = here + ".children[" + std::to_string(k) + "]." + key;
            if (std::optional<json> made = generate(child[key], at))
                for (json& b : *made) expanded.push_back(std::move(b));
            // The generator element is dropped whether or not it produced anything, along with any
            // other keys it holds. Generated elements are not searched for the same key again.
            continue;
        }
        // Must run before the move below, which empties `child`.
        Expand(child, key, generate, here);
        expanded.push_back(std::move(child));
    }
    *children = std::move(expanded);
}

}  // namespace

void ExpandLevelButtons(nlohmann::json& element, int count, UiBuilder& report) {
    const Grid grid{"button", "level buttons", {}};
    Expand(element, kKey, [&](const json& layout, const std::string& where) { return Generate(layout, count, grid, where, report); }, "");
}

void ExpandDailyTiles(nlohmann::json& element, const std::vector<platform::daily_rewards::DailyPrize>& prizes,
                      UiBuilder& report) {
    // The index stays within `prizes` because the count given to Generate is the size of that same
    // list. The lambdas hold references, which is enough as they are used only during this call.
    const Grid grid{"tile", "day tiles", [&](int i) {
                        return std::vector<std::pair<std::string, std::string>>{
                            {"{amount}", std::to_string(prizes[static_cast<std::size_t>(i)].amount)}};
                    }};
    Expand(element, kDailyKey,
           [&](const json& layout, const std::string& where) {
               return Generate(layout, static_cast<int>(prizes.size()), grid, where, report);
           },
           "");
}

void ExpandHeroCards(nlohmann::json& element, const std::vector<HeroCard>& heroes, UiBuilder& report) {
    Expand(element, kCardsKey,
           [&](const json& layout, const std::string& where) { return GenerateCards(layout, heroes, where, report); }, "");
}

}  // namespace game
