// The level screen's buttons generated from the menu's layout and the number of levels: the
// shipped layout gives the twenty buttons the scenario runner taps by name, where they always
// stood; a 21st level is one more button in the grid; bad layouts are logged and give none.
#include "game/scenes/LevelButtons.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/UI.h"
#include "game/menus/LevelController.h"
#include "game/scenes/GameScenes.h"
#include "game/session/GameSession.h"
#include "tests/support/TestSupport.h"

namespace game {
namespace {

namespace fs = std::filesystem;
using engine::GameObject;
using nlohmann::json;

const fs::path kAssets = fs::path(HR_SOURCE_DIR) / "assets";

// One line per object under `root`: its path, activity, rect, colour, text and button state.
void DumpTree(const GameObject& object, const std::string& path, std::ostringstream& out) {
    // The path grows as the walk goes down: the object it starts from has an empty path and begins
    // at its own name, and a child adds to it, as in "levelsList[0]/glow[0]".
    const std::string at = path.empty() ? object.name() : path + "/" + object.name();
    out << at << " active=" << object.activeSelf();
    // Each component adds its piece only when the object has it, so a comparison with the whole
    // dump also notices a component that was added or lost.
    if (const auto* r = object.GetComponent<engine::RectTransform>())
        out << " anchors=" << r->anchorMin.x << "," << r->anchorMin.y << "," << r->anchorMax.x << "," << r->anchorMax.y
            << " pivot=" << r->pivot.x << "," << r->pivot.y << " pos=" << r->anchoredPosition.x << ","
            << r->anchoredPosition.y << " size=" << r->sizeDelta.x << "," << r->sizeDelta.y;
    // The stream prints floats with six significant digits and bools as 1 or 0, so a channel of
    // 0.2f reads "0.2", as the expected text in HandLaidButton spells it.
    if (const auto* g = object.GetComponent<engine::Graphic>())
        out << " colour=" << g->color.r << "," << g->color.g << "," << g->color.b << "," << g->color.a
            << " raycast=" << g->raycastTarget;
    if (const auto* t = object.GetComponent<engine::Text>()) out << " text=" << t->text << " font=" << t->fontSize;
    if (const auto* b = object.GetComponent<engine::Button>()) out << " interactable=" << b->interactable;
    out << "\n";
    const engine::Transform& t = object.transform();
    // Depth first and in child order, so siblings that swap places change the dump too.
    // HandLaidButton has to list its lines in this same order.
    for (int i = 0; i < t.childCount(); ++i) DumpTree(t.GetChild(i)->gameObject(), at, out);
}

// The main menu built from a content folder whose scenes/MainMenu.json is `menu`, in a world
// whose session counts `levels` levels.
struct Menu {
    Menu(const std::string& menu, int levels) : dir("hr-levels") {
        fs::create_directories(dir.path() / "scenes");
        // Without options fs::copy takes the files directly in the folder and does not go down
        // into subfolders.
        fs::copy(kAssets / "gameplay", dir.path() / "gameplay");
        fs::copy(kAssets / "audio", dir.path() / "audio");
        hrtest::WriteFile(dir.path() / "scenes" / "MainMenu.json", menu);
        // The session goes in before the scene is loaded, because the level count has to be in
        // place when the menu is built; a count of 21 gives 21 buttons.
        GameSession::Install(w, levels, GameSession::kDefaultHeroCount);
        w.AddSystem<engine::UISystem>(w);
        w.AddSystem<engine::AudioSystem>();
        RegisterGameScenes(w, AppSettings{}, dir.path());
        // EXPECT and not ASSERT: a fatal assertion returns from the function, which a constructor
        // does not allow. After a failed load the test therefore goes on, and its own look-ups
        // fail.
        EXPECT_TRUE(w.LoadSceneNow("MainMenu"));
    }
    GameObject* Find(const std::string& name) {
        // Inactive objects are searched as well, since glows and star slots start hidden. Null
        // stands for no match and for several, so a result that is not null also shows the name is
        // unique.
        const std::vector<GameObject*> found = w.FindAllByName(name, true);
        return found.size() == 1 ? found[0] : nullptr;
    }
    std::string Dump(const std::string& name) {
        std::ostringstream out;
        // When there is no single object of that name the text stays empty, which matches no
        // expected button.
        if (GameObject* o = Find(name)) DumpTree(*o, "", out);
        return out.str();
    }
    // Members are destroyed in reverse order: the world goes first, while the saved values and the
    // content folder it was built from still exist.
    hrtest::TempDir dir;
    engine::ScopedPlayerPrefs prefs;
    engine::World w;
};

std::string ShippedMenu() { return hrtest::ReadFile(kAssets / "scenes" / "MainMenu.json"); }

// The button of level index i as it was laid out by hand before the layout was generated.
std::string HandLaidButton(int i) {
    const std::string n = "[" + std::to_string(i) + "]";
    std::ostringstream out;
    // Five buttons to a row: i % 5 is the column and i / 5 the row. For i = 7 that is column 2,
    // row 1, so x = -600 + 600 = 0 and y = 310 - 180 = 130.
    out << "levelsList" << n << " active=1 anchors=0.5,0.5,0.5,0.5 pivot=0.5,0.5 pos=" << -600 + 300 * (i % 5) << ","
        << 310 - 180 * (i / 5) << " size=220,160 colour=0.2,0.45,0.85,1 raycast=1 interactable=0\n"
        << "levelsList" << n << "/glow" << n
        << " active=0 anchors=0,0,1,1 pivot=0.5,0.5 pos=0,0 size=0,0 colour=0.35,0.72,1,1 raycast=0\n"
        << "levelsList" << n << "/levelsList" << n << "Label active=1 anchors=0,0,1,1 pivot=0.5,0.5 pos=0,0 size=0,0"
        << " colour=1,1,1,1 raycast=0 text=" << i + 1 << " font=56\n"
        << "levelsList" << n << "/lockimages" << n
        << " active=1 anchors=0.5,0.5,0.5,0.5 pivot=0.5,0.5 pos=70,-50 size=60,60 colour=0.2,0.2,0.2,1 raycast=0\n"
        << "levelsList" << n << "/lockimages" << n << "/lockimages" << n << "Icon active=1 anchors=0.5,0.5,0.5,0.5"
        << " pivot=0.5,0.5 pos=0,0 size=40,40 colour=1,1,1,1 raycast=0\n";
    // The three star slots sit at x = -50, 0 and 50 and are expected to be inactive straight after
    // loading.
    for (int k = 0; k < 3; ++k)
        out << "levelsList" << n << "/levelStars" << n << "[" << k << "] active=0 anchors=0.5,1,0.5,1 pivot=0.5,0.5 pos="
            << -50 + 50 * k << ",-28 size=40,40 colour=1,0.85,0.2,1 raycast=0\n";
    return out.str();
}

TEST(LevelButtons, TheShippedLayoutGivesTheTwentyButtonsWhereTheyAlwaysStood) {
    Menu menu(ShippedMenu(), 20);
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        // The dumps are compared as whole texts, so an extra child, a different order or a changed
        // number fails here along with a wrong position.
        EXPECT_EQ(menu.Dump("levelsList[" + std::to_string(i) + "]"), HandLaidButton(i));
    }
    EXPECT_EQ(menu.Find("levelsList[20]"), nullptr);
    auto* levels = menu.Find("levelSelection_Panel")->GetComponent<LevelController>();
    ASSERT_NE(levels, nullptr);
    // The controller's own lists must be filled too, not just the objects created: the unlocking
    // and clicking below work through the controller.
    EXPECT_EQ(levels->levelsList.size(), 20u);
    EXPECT_EQ(levels->lockimages.size(), 20u);
}

TEST(LevelButtons, ATwentyFirstLevelIsOneMoreButtonInTheGridAndCanBeChosen) {
    // The layout is the shipped one, unchanged; the session's level count is the only difference
    // from the test above.
    Menu menu(ShippedMenu(), 21);
    // Index 20 is column 20 % 5 = 0 and row 20 / 5 = 4, so x = -600 and y = 310 - 720 = -410, and
    // the label reads 21.
    EXPECT_EQ(menu.Dump("levelsList[20]"), HandLaidButton(20)) << "row 5, column 1";
    auto* levels = menu.Find("levelSelection_Panel")->GetComponent<LevelController>();
    ASSERT_NE(levels, nullptr);
    ASSERT_EQ(levels->levelsList.size(), 21u);
    // The dump above has the button with interactable=0. The saved unlock count must change before
    // UpdateLevelsUI is called for the redraw to open level 21.
    engine::PlayerPrefs::SetInt("TotalLevelsUnlock", 21);
    levels->UpdateLevelsUI();
    EXPECT_TRUE(levels->levelsList[20]->interactable);
    // Levels are clicked and stored by number, counted from 1, while the lists and object names
    // count from 0: level 21 is levelsList[20] and glow[20].
    levels->LevelClicked(21);
    EXPECT_EQ(LevelController::SelectedLevel(menu.w), 21);
    EXPECT_TRUE(menu.Find("glow[20]")->activeSelf());
}

// What the three star slots of a level show: '*' filled, 'o' outline, '-' hidden.
std::string StarsOf(Menu& menu, int index) {
    std::string shown;
    for (int k = 0; k < 3; ++k) {
        GameObject* o = menu.Find("levelStars[" + std::to_string(index) + "][" + std::to_string(k) + "]");
        const auto* icon = o ? o->GetComponent<engine::Icon>() : nullptr;
        // The word can never equal an expected text of three marks, so a lost slot or icon fails
        // the comparison and says why.
        if (!icon) return "missing";
        // Hidden is decided before the glyph: an inactive slot gives '-' whatever icon it holds.
        // Two filled slots followed by an outline read "**o".
        shown += !o->activeSelf() ? '-' : icon->glyph == engine::IconGlyph::Star ? '*' : 'o';
    }
    return shown;
}

TEST(LevelButtons, EachUnlockedLevelShowsItsSavedRatingAsStarsAndTheCurrentLevelStandsOut) {
    Menu menu(ShippedMenu(), 20);
    struct Case {
        int level;
        int rating;  // saved "n_Star_"; -1 for none
        const char* stars;
    };
    // Levels 1 to 6 are unlocked below. A saved 0 and no saved rating look alike, and level 7
    // keeps its stars hidden although it has a rating of 3, since the lock decides first.
    const Case cases[] = {
        {1, -1, "ooo"}, {2, 0, "ooo"}, {3, 1, "*oo"}, {4, 2, "**o"}, {5, 3, "***"},
        {6, 9, "***"},  // a bad value is clamped to the full rating (and logged)
        {7, 3, "---"},  // locked
        {8, -1, "---"},
    };
    engine::PlayerPrefs::SetInt("TotalLevelsUnlock", 6);
    // A rating of -1 writes nothing, so the key stays absent and the case is different from a
    // saved 0.
    for (const Case& c : cases)
        if (c.rating >= 0) engine::PlayerPrefs::SetInt(std::to_string(c.level) + "_Star_", c.rating);
    GameObject* panel = menu.Find("levelSelection_Panel");
    ASSERT_NE(panel, nullptr);
    // Capturing starts after the menu is built and the values are saved, so the count below covers
    // this one redraw.
    engine::ScopedLogCapture log;
    // Hiding first makes the next call a real change from hidden to shown, whatever state the
    // panel was in.
    panel->SetActive(false);
    panel->SetActive(true);  // showing the screen redraws it
    EXPECT_EQ(log.Count("6_Star_ 9 is outside 0..3; 3 stars shown"), 1);
    for (const Case& c : cases) EXPECT_EQ(StarsOf(menu, c.level - 1), c.stars) << "level " << c.level;

    // The current level (the highest unlocked) glows and is drawn larger; the others are not.
    for (int i = 0; i < 8; ++i) {
        // Index 5 is level 6, the highest that TotalLevelsUnlock = 6 opens. Indices 0 to 7 take in
        // both the unlocked levels below it and the two locked ones above.
        GameObject* button = menu.Find("levelsList[" + std::to_string(i) + "]");
        EXPECT_EQ(menu.Find("glow[" + std::to_string(i) + "]")->activeSelf(), i == 5) << i;
        // A bound instead of the exact scale: the current button must be clearly larger than 1,
        // but how much larger is left open.
        EXPECT_EQ(button->transform().localScale.x > 1.05f, i == 5) << i;
    }

    // A rating earned since is shown the next time the screen opens.
    engine::PlayerPrefs::SetInt("2_Star_", 2);
    // Level 2 showed "ooo" for its saved 0. After the new value and another hide and show it must
    // read "**o".
    panel->SetActive(false);
    panel->SetActive(true);
    EXPECT_EQ(StarsOf(menu, 1), "**o");
}

TEST(LevelButtons, ABadLayoutIsLoggedOnceAndGivesNoButtons) {
    // A valid button template shared by the cases, so that each layout is wrong in one place and
    // the logged line can be tied to it.
    const json button = {{"name", "levelsList[{i}]"}};
    // A value of the wrong kind is reported like an absent one: columns of 0, a "first" with one
    // number and a "spacing" that is text all give the "missing" line of their key.
    const std::pair<json, std::string> cases[] = {
        {json::array(), "root/panel.children[0].levelButtons: not an object"},
        {{{"first", {0, 0}}, {"spacing", {1, 1}}, {"button", button}}, "levelButtons.columns: missing"},
        {{{"columns", 0}, {"first", {0, 0}}, {"spacing", {1, 1}}, {"button", button}}, "levelButtons.columns: missing"},
        {{{"columns", 5}, {"first", {0}}, {"spacing", {1, 1}}, {"button", button}}, "levelButtons.first: missing"},
        {{{"columns", 5}, {"first", {0, 0}}, {"spacing", "x"}, {"button", button}}, "levelButtons.spacing: missing"},
        {{{"columns", 5}, {"first", {0, 0}}, {"spacing", {1, 1}}}, "levelButtons.button: missing"},
    };
    for (const auto& [layout, line] : cases) {
        SCOPED_TRACE(layout.dump());
        engine::ScopedLogCapture log;
        engine::World w;
        UiBuilder report(w, "Menu.json");
        // nlohmann json reads a braced list as an object when each item is a pair led by a string,
        // otherwise as an array; hence the extra braces round the children. The placeholder sits
        // one level below the root, so the expansion has to search nested children.
        json ui = {{"name", "root"},
                   {"children", {{{"name", "panel"}, {"children", {{{"levelButtons", layout}}, {{"name", "after"}}}}}}}};
        ExpandLevelButtons(ui, 3, report);
        EXPECT_EQ(log.Count(line), 1);
        EXPECT_EQ(report.errorCount(), 1);
        // The placeholder itself is taken out even though nothing replaces it, and its sibling
        // keeps its place.
        EXPECT_EQ(ui["children"][0]["children"], json::array({{{"name", "after"}}})) << "the rest stays";
    }
}

TEST(LevelButtons, IndexAndNumberAreWrittenIntoEveryTextAndTheGridWraps) {
    engine::World w;
    UiBuilder report(w, "Menu.json");
    // Two columns and three levels force a second row. Index 1 lands at x = 10 + 5 = 15; index 2
    // wraps to column 0, row 1, at x = 10 and y = 20 - 7 = 13.
    json ui = {{"name", "root"},
               {"children",
                {{{"levelButtons",
                   {{"columns", 2},
                    {"first", {10, 20}},
                    {"spacing", {5, -7}},
                    {"button", {{"name", "b[{i}]"}, {"text", {{"text", "Level {n} ({i})"}}}}}}}}}}};
    ExpandLevelButtons(ui, 3, report);
    // The template has no "rect", so the expansion adds it with the grid position. {n} is {i} + 1,
    // and both are filled in at any depth the template uses here, including the nested text.
    const json expected = json::array({
        {{"name", "b[0]"}, {"text", {{"text", "Level 1 (0)"}}}, {"rect", {{"anchoredPosition", {10.0, 20.0}}}}},
        {{"name", "b[1]"}, {"text", {{"text", "Level 2 (1)"}}}, {"rect", {{"anchoredPosition", {15.0, 20.0}}}}},
        {{"name", "b[2]"}, {"text", {{"text", "Level 3 (2)"}}}, {"rect", {{"anchoredPosition", {10.0, 13.0}}}}},
    });
    EXPECT_EQ(ui["children"], expected);
    EXPECT_EQ(report.errorCount(), 0);
}

// ---- the daily bonus's tiles

TEST(DailyTiles, OneTilePerPrizeDayWithItsNumberAndAmountInTheGrid) {
    engine::World w;
    UiBuilder report(w, "Menu.json");
    // Three tiles fit in the seven columns, so all stay in row 0, at x = -100, 0 and 100.
    json ui = {{"name", "root"},
               {"children",
                {{{"dailyTiles",
                   {{"columns", 7},
                    {"first", {-100, 0}},
                    {"spacing", {100, 0}},
                    {"tile", {{"name", "t[{i}]"}, {"text", {{"text", "Day {n}: {amount}"}}}}}}}}}}};
    // The prize with amount 0 still gets a tile; skipping it would shift the day numbers of those
    // after it.
    ExpandDailyTiles(ui, {{"TotalStars", 100}, {"TotalStars", 150}, {"", 0}}, report);
    const json expected = json::array({
        {{"name", "t[0]"}, {"text", {{"text", "Day 1: 100"}}}, {"rect", {{"anchoredPosition", {-100.0, 0.0}}}}},
        {{"name", "t[1]"}, {"text", {{"text", "Day 2: 150"}}}, {"rect", {{"anchoredPosition", {0.0, 0.0}}}}},
        {{"name", "t[2]"}, {"text", {{"text", "Day 3: 0"}}}, {"rect", {{"anchoredPosition", {100.0, 0.0}}}}},
    });
    EXPECT_EQ(ui["children"], expected);
    EXPECT_EQ(report.errorCount(), 0);

    engine::ScopedLogCapture log;
    json bad = {{"name", "root"}, {"children", {{{"dailyTiles", {{"columns", 7}, {"first", {0, 0}}, {"spacing", {1, 0}}}}}}}};
    ExpandDailyTiles(bad, {{"TotalStars", 100}}, report);
    EXPECT_EQ(log.Count("dailyTiles.tile: missing or not an object; no day tiles"), 1);
    // The children stay an array, now empty: the placeholder is removed although no tile could be
    // made.
    EXPECT_EQ(bad["children"], json::array());
}

TEST(DailyTiles, TheShippedMenuHasATileWithTickAndHighlightForEachDay) {
    engine::ScopedLogCapture log;
    engine::World w;
    UiBuilder ui(w, "MainMenu.json");
    std::optional<json> menu = LoadContent(std::filesystem::path(HR_SOURCE_DIR) / "assets" / "scenes" / "MainMenu.json");
    // Fatal on failure, because the optional is dereferenced below.
    ASSERT_TRUE(menu);
    const auto prizes = platform::daily_rewards::LoadDailyPrizes(std::filesystem::path(HR_SOURCE_DIR) / "assets" / "daily_rewards.json");
    ASSERT_EQ(prizes.size(), 7u);
    // The tiles are expanded in the JSON before Build turns that JSON into objects; the other way
    // round there would be no tiles to find.
    ExpandDailyTiles((*menu)["ui"], prizes, ui);
    ui.Build((*menu)["ui"]);
    for (std::size_t i = 0; i < prizes.size(); ++i) {
        const std::string index = "[" + std::to_string(i) + "]";
        EXPECT_NE(ui.Find("dailyTileTick" + index), nullptr);
        EXPECT_NE(ui.Find("dailyTileToday" + index), nullptr);
        engine::GameObject* amount = ui.Find("dailyTileAmount" + index);
        ASSERT_NE(amount, nullptr);
        // The shown amount is compared with the loaded prize and not with a fixed number, so
        // amounts in the content can change without touching this test.
        EXPECT_EQ(amount->GetComponent<engine::Text>()->text, std::to_string(prizes[i].amount));
    }
    EXPECT_EQ(ui.Find("dailyTileTick[7]"), nullptr) << "no eighth day";
}

// ---- the character screen's cards

TEST(HeroCards, OneCardPerHeroWithItsNameAndAPriceOnlyWhenItCostsSomething) {
    engine::World w;
    UiBuilder report(w, "Menu.json");
    // Cards have no grid, so no "rect" is added; they take the placeholder's place between its
    // neighbours. The card's {price} is replaced by the whole priceText, with the number filled in
    // there, or by nothing when the price is 0.
    json ui = {{"name", "root"},
               {"children",
                {{{"name", "before"}},
                 {{"heroCards",
                   {{"card", {{"name", "pages[{i}]"}, {"text", {{"text", "{n}. {name}{price}"}}}}},
                    {"priceText", " - {price} coins"}}}},
                 {{"name", "after"}}}}};
    ExpandHeroCards(ui, {{"Black Spider", 0}, {"Grey Robot", 800}, {"Blue Robot", 900}}, report);
    // 800 turns priceText into " - 800 coins" and the label into "2. Grey Robot - 800 coins". The
    // leading space belongs to priceText, so the free hero's label ends without one.
    const json expected = json::array({
        {{"name", "before"}},
        {{"name", "pages[0]"}, {"text", {{"text", "1. Black Spider"}}}},
        {{"name", "pages[1]"}, {"text", {{"text", "2. Grey Robot - 800 coins"}}}},
        {{"name", "pages[2]"}, {"text", {{"text", "3. Blue Robot - 900 coins"}}}},
        {{"name", "after"}},
    });
    EXPECT_EQ(ui["children"], expected);
    EXPECT_EQ(report.errorCount(), 0);
}

TEST(HeroCards, ABadDescriptionIsOneLineAndNoCards) {
    // A description that is not an object gives the same line as one without a card. In the last
    // case the card is good and the number 3 as priceText is still refused.
    const std::vector<std::pair<json, std::string>> cases = {
        {json::array(), "heroCards.card: missing or not an object"},
        {{{"priceText", "x"}}, "heroCards.card: missing or not an object"},
        {{{"card", {{"name", "c"}}}, {"priceText", 3}}, "heroCards.priceText: not a text"},
    };
    for (const auto& [layout, line] : cases) {
        SCOPED_TRACE(layout.dump());
        engine::ScopedLogCapture log;
        engine::World w;
        UiBuilder report(w, "Menu.json");
        json ui = {{"name", "root"}, {"children", {{{"heroCards", layout}}, {{"name", "after"}}}}};
        ExpandHeroCards(ui, {{"Hero", 0}}, report);
        EXPECT_EQ(log.Count(line), 1);
        EXPECT_EQ(report.errorCount(), 1);
        // A wrong priceText costs the cards as well, though the card itself was usable: none are
        // made and the placeholder is gone.
        EXPECT_EQ(ui["children"], json::array({{{"name", "after"}}}));
    }
}

TEST(HeroCards, TheShippedMenuShowsTheFiveHeroesCardsAsTheyWereWritten) {
    Menu menu(hrtest::ReadFile(kAssets / "scenes" / "MainMenu.json"), 20);
    // Compared letter for letter, including the two spaces on each side of the dash. The first
    // hero has no price part.
    const char* labels[] = {"Black Spider", "Grey Robot  -  800 coins", "Red Spider  -  1500 coins",
                            "Green Robot  -  2500 coins", "Red Robot  -  4000 coins"};
    for (int i = 0; i < 5; ++i) {
        const std::string name = "pages[" + std::to_string(i) + "]Label";
        const auto found = menu.w.FindAllByName(name, true);
        ASSERT_EQ(found.size(), 1u) << name;
        ASSERT_NE(found.front()->GetComponent<engine::Text>(), nullptr);
        EXPECT_EQ(found.front()->GetComponent<engine::Text>()->text, labels[i]);
    }
    // Searched in the world directly and not through Find, which would also give null for
    // duplicates; here there must be no sixth page at all.
    EXPECT_TRUE(menu.w.FindAllByName("pages[5]", true).empty());
}

}  // namespace
}  // namespace game
