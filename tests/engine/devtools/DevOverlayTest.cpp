/*
 * Drives the developer overlay and the help window through real ImGui frames without a renderer,
 * and checks the text, geometry and stored values that result. ImGuiFrames owns the context and
 * turns a draw callback into captured text; the DevOverlayTest fixture adds a world, a preference
 * store and a visible overlay on top. Input tests draw a frame first, look up a control's box by
 * its label in overlay.controls(), then click or type at that place over further frames. Input set
 * between frames takes effect only when the next one begins.
 */
#include "engine/devtools/DevOverlay.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/devtools/HelpWindow.h"
#include "engine/prefs/PreferenceStore.h"

namespace engine {
namespace {

// An ImGui context with a display and a built font atlas but no renderer: frames are built,
// their draw data checked, and the text they render captured through ImGui's log. Logging
// "to the clipboard" hands the text of the first window that ends to the clipboard hook.
class ImGuiFrames {
public:
    // Sets up the least that NewFrame needs: a display size, a time step and a built font atlas.
    // The clipboard hook keeps the address of captured_, so the object must stay where it was
    // constructed.
    ImGuiFrames() {
        context_ = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = {1280, 720};
        io.DeltaTime = 1.0f / 60;
        // Without a file name ImGui neither loads nor saves window layout, so no run depends on
        // the one before it.
        io.IniFilename = nullptr;
        // Key index 13 is what the typing test sets in KeysDown to press Enter; the two must
        // agree.
        io.KeyMap[ImGuiKey_Enter] = 13;
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        // Called for its side effect of building the atlas; the pixels themselves are not used.
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        io.ClipboardUserData = &captured_;
        // A lambda without captures converts to the plain function pointer ImGui wants, so the
        // target string travels through ClipboardUserData. It appends, which is why Frame clears
        // the string first.
        io.SetClipboardTextFn = [](void* captured, const char* text) { static_cast<std::string*>(captured)->append(text); };
    }
    ~ImGuiFrames() { ImGui::DestroyContext(context_); }

    // Runs one frame of `draw`; returns the text it rendered. Logging also opens tree nodes and
    // collapsed headers to its depth, so a frame that must see closed ones passes log = false.
    std::string Frame(const std::function<void()>& draw, bool log = true) {
        captured_.clear();
        ImGui::NewFrame();
        if (log) ImGui::LogToClipboard(8);
        draw();
        // Ends logging that no window's end has finished yet; otherwise it does nothing.
        if (log) ImGui::LogFinish();
        ImGui::Render();
        return captured_;
    }
    // Only records the state. ImGui works out clicks by comparing it with the previous frame, so a
    // press and its release need a frame each.
    void MouseAt(float x, float y, bool down) {
        ImGui::GetIO().MousePos = {x, y};
        ImGui::GetIO().MouseDown[0] = down;
    }
    // Valid after a Frame, until the next one starts; before the first there is no draw data to
    // refer to.
    ImDrawData& drawData() { return *ImGui::GetDrawData(); }

private:
    ImGuiContext* context_;
    std::string captured_;
};

constexpr double kFrameSeconds = 1.0 / 60;

class DevOverlayTest : public ::testing::Test {
protected:
    DevOverlayTest() : overlay(world, &store) {
        store.SetInt("Coins", 150);
        store.SetInt("Level", 3);
        overlay.visible = true;
    }
    // `dt` reaches only the overlay's own timing. ImGui's time step stays at the 1/60 s set in its
    // constructor.
    std::string Frame(double dt = 1.0 / 60) {
        return imgui.Frame([&] { overlay.Draw(dt); });
    }
    // Presses and releases the left button at (x, y) over three frames, as a hand would.
    void ClickAt(float x, float y) {
        // The pointer arrives with the button up, so the next frame sees a fresh press over a
        // control that is already under the mouse.
        imgui.MouseAt(x, y, false);
        Frame();
        imgui.MouseAt(x, y, true);
        Frame();
        imgui.MouseAt(x, y, false);
        Frame();
    }

    // Order matters: members are built from top to bottom and destroyed in reverse, so the
    // context, world and store exist for as long as the overlay that uses them.
    ImGuiFrames imgui;
    World world;
    PreferenceStore store;
    DevOverlay overlay;
};

TEST_F(DevOverlayTest, AVisibleOverlayBuildsItsWindowAndAHiddenOneDrawsNothing) {
    Frame();
    // ImGui keeps a window's record after it stops being drawn, so this pointer can still be read
    // once the overlay is hidden.
    ImGuiWindow* window = ImGui::FindWindowByName(DevOverlay::kWindowName);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->Active);
    EXPECT_GT(imgui.drawData().TotalVtxCount, 0);
    EXPECT_GT(imgui.drawData().CmdListsCount, 0);

    overlay.Toggle();
    Frame();
    EXPECT_FALSE(window->Active);
    EXPECT_EQ(imgui.drawData().TotalVtxCount, 0);
}

TEST_F(DevOverlayTest, ItShowsTimingSceneObjectsPreferencesAndRequests) {
    // Covers both ways to be off: "child" is switched off itself, while "grandchild" is on but
    // sits under a parent that is off, and the overlay words the two differently.
    world.RegisterScene(0, "Arena", [](World& w) {
        GameObject& root = w.CreateObject("root");
        w.CreateObject("child", &root.transform()).SetActive(false);
        GameObject& hiddenParent = w.CreateObject("hiddenParent");
        w.CreateObject("grandchild", &hiddenParent.transform());
        hiddenParent.SetActive(false);
    });
    ASSERT_TRUE(world.LoadSceneNow("Arena"));
    world.time().timeScale = 0.5f;
    overlay.SetRequestSource([] { return std::vector<std::string>{"Interstitial \"Level_Complete\" (skipped)", "Event \"Level_3\""}; });
    // With the logged frame below this makes eleven frames of 0.02 s, so the average equals the
    // latest, 20.00 ms, and the rate is 1 / 0.02 = 50.0.
    for (int i = 0; i < 10; ++i) Frame(0.02);
    const std::string text = Frame(0.02);
    for (const char* expected : {"Frame 20.00 ms (average 20.00 ms), 50.0 fps", "Time scale 0.500", "Scene 0 \"Arena\"",
                                 "root", "child (inactive)", "hiddenParent (inactive)", "grandchild (hidden by a parent)",
                                 "Coins", "Level", "2 requests", "Interstitial \"Level_Complete\" (skipped)", "Event \"Level_3\""})
        EXPECT_NE(text.find(expected), std::string::npos) << "missing: " << expected << "\nin:\n" << text;
}

// The line of `text` holding `needle` ("" when none).
std::string LineWith(const std::string& text, const std::string& needle) {
    const std::size_t at = text.find(needle);
    if (at == std::string::npos) return "";
    const std::size_t begin = text.rfind('\n', at);
    const std::size_t end = text.find('\n', at);
    // In "ab\ncd\nef" with needle "d", at is 4, begin 2 and end 5, which gives substr(3, 2) =
    // "cd". On the first line begin is npos, and the unsigned subtraction wraps to the right
    // length: for needle "a", end is 2 and the length 2 - npos - 1 = 2.
    return text.substr(begin == std::string::npos ? 0 : begin + 1, end == std::string::npos ? std::string::npos : end - begin - 1);
}

TEST_F(DevOverlayTest, HostSectionsShowTheirRowsAndLinesAboveTheObjectTree) {
    int adsAsked = 0;
    overlay.AddSection("Ads", [&] {
        ++adsAsked;
        DevSection s;
        // The last row changes on the third call. Two frames are drawn before the first checks, so
        // they see "none", and the third frame at the end sees "Level_Complete". This counts on
        // one call per frame.
        s.rows = {{"SDK", "initialised"}, {"interstitial", "loading"}, {"ad on screen", adsAsked > 2 ? "Level_Complete" : "none"}};
        s.lines = {"0.52 s  load interstitial", "3.10 s  show interstitial Level_Complete"};
        return s;
    });
    overlay.AddSection("Analytics events", [] {
        DevSection s;
        s.empty = "(no events yet)";
        return s;
    });
    EXPECT_EQ(overlay.sectionCount(), 2);
    Frame();
    const std::string text = Frame();
    // Each value sits on its name's row; the list keeps its order; the empty list says so.
    EXPECT_NE(LineWith(text, "SDK").find("initialised"), std::string::npos) << text;
    // The bar after the name picks out the table row, since "interstitial" also occurs in the list
    // lines.
    EXPECT_NE(LineWith(text, "interstitial |").find("loading"), std::string::npos) << text;
    EXPECT_NE(LineWith(text, "ad on screen").find("none"), std::string::npos) << text;
    const std::size_t load = text.find("0.52 s  load interstitial"), show = text.find("3.10 s  show interstitial Level_Complete");
    ASSERT_NE(load, std::string::npos) << text;
    ASSERT_NE(show, std::string::npos) << text;
    EXPECT_LT(load, show);
    EXPECT_NE(text.find("(no events yet)"), std::string::npos) << text;
    // After the timing lines, before the object tree, in the order added.
    const std::size_t scene = text.find("Scene "), ads = text.find("Ads"), analytics = text.find("Analytics events"),
                      objects = text.find("Objects");
    ASSERT_NE(scene, std::string::npos);
    ASSERT_NE(objects, std::string::npos);
    EXPECT_LT(scene, ads);
    EXPECT_LT(ads, analytics);
    EXPECT_LT(analytics, objects);
    // Asked each frame: a change shows at the next one.
    EXPECT_NE(LineWith(Frame(), "ad on screen").find("Level_Complete"), std::string::npos);
}

TEST_F(DevOverlayTest, AClosedOrHiddenSectionIsNotAskedAndATitleAddedAgainReplacesItsSource) {
    int openAsked = 0, closedAsked = 0, replacedAsked = 0;
    overlay.AddSection("Open", [&] { ++openAsked; return DevSection{{{"a", "1"}}, {}, "", {}}; });
    overlay.AddSection("Closed", [&] { ++closedAsked; return DevSection{}; }, false);
    // Drawn without logging, because logging would open the closed header and its source would
    // then be asked.
    imgui.Frame([&] { overlay.Draw(kFrameSeconds); }, false);
    imgui.Frame([&] { overlay.Draw(kFrameSeconds); }, false);
    EXPECT_EQ(openAsked, 2);
    EXPECT_EQ(closedAsked, 0);

    overlay.visible = false;
    imgui.Frame([&] { overlay.Draw(kFrameSeconds); }, false);
    EXPECT_EQ(openAsked, 2);

    overlay.visible = true;
    overlay.AddSection("Open", [&] { ++replacedAsked; return DevSection{{{"b", "2"}}, {}, "", {}}; });
    EXPECT_EQ(overlay.sectionCount(), 2);
    // A logged frame opens closed headers as well, so closedAsked is not checked after this point.
    const std::string text = Frame();
    EXPECT_EQ(openAsked, 2);
    EXPECT_EQ(replacedAsked, 1);
    EXPECT_NE(LineWith(text, "b |").find("2"), std::string::npos) << text;
}

TEST_F(DevOverlayTest, ASectionsSwitchShowsItsStateAndAClickAsksForTheOther) {
    bool on = false;
    std::vector<bool> asked;
    overlay.AddSection("Frame rate", [&] {
        DevSection section;
        // The overlay holds no state of its own for the switch: the callback changes `on`, and the
        // next call of the section's source reports it back.
        section.toggles.push_back({"line", on, [&](bool value) {
                                       asked.push_back(value);
                                       on = value;
                                   }});
        return section;
    });
    Frame();
    ASSERT_EQ(overlay.controls().count("toggle line"), 1u);
    DevOverlay::Box box = overlay.controls().at("toggle line");
    ClickAt(box.x0 + 6, (box.y0 + box.y1) / 2);
    EXPECT_EQ(asked, std::vector<bool>{true});
    // Looked up again so that the second click uses the box from the latest frame.
    box = overlay.controls().at("toggle line");
    ClickAt(box.x0 + 6, (box.y0 + box.y1) / 2);
    EXPECT_EQ(asked, (std::vector<bool>{true, false}));
    EXPECT_FALSE(on);
}

TEST_F(DevOverlayTest, ALongListIsScrolledToItsNewestLine) {
    std::vector<std::string> lines;
    for (int i = 0; i < 60; ++i) lines.push_back("request " + std::to_string(i));
    overlay.AddSection("Ads", [&] { return DevSection{{}, lines, "", {}}; });
    // ImGui learns the height of a window's content only by drawing it, so the scroll range, and
    // with it the jump to the end, settles a frame or more later.
    for (int i = 0; i < 3; ++i) imgui.Frame([&] { overlay.Draw(kFrameSeconds); }, false);
    ImGuiWindow* list = nullptr;
    // The list is a child window, whose full name ImGui builds from the parent's name, its own and
    // an id, so it is found by a part of the name.
    for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
        if (std::string(w->Name).find("##lines") != std::string::npos) list = w;
    ASSERT_NE(list, nullptr);
    EXPECT_GT(list->ScrollMax.y, 0);  // taller than its box
    EXPECT_FLOAT_EQ(list->Scroll.y, list->ScrollMax.y);
}

TEST_F(DevOverlayTest, TypingIntoAPreferenceFieldStoresTheValue) {
    Frame();
    ASSERT_EQ(overlay.controls().count("value Coins"), 1u);
    const DevOverlay::Box box = overlay.controls().at("value Coins");
    ClickAt(box.x0 + 10, (box.y0 + box.y1) / 2);  // into the number: its text is selected
    // The typed digits replace the selected 150; without the selection they would be mixed into
    // it.
    ImGui::GetIO().AddInputCharacter('4');
    ImGui::GetIO().AddInputCharacter('2');
    Frame();
    // Enter is held for one frame and released for the next, giving ImGui a distinct key press
    // that commits the text.
    ImGui::GetIO().KeysDown[13] = true;
    Frame();
    ImGui::GetIO().KeysDown[13] = false;
    Frame();
    EXPECT_EQ(store.GetInt("Coins"), 42);
    EXPECT_EQ(store.GetInt("Level"), 3);
}

TEST_F(DevOverlayTest, ThePlusButtonOfAPreferenceAddsOne) {
    Frame();
    const DevOverlay::Box box = overlay.controls().at("value Level");
    ClickAt(box.x1 - 4, (box.y0 + box.y1) / 2);  // the rightmost of the field's step buttons
    EXPECT_EQ(store.GetInt("Level"), 4);
    EXPECT_EQ(store.GetInt("Coins"), 150);
}

TEST_F(DevOverlayTest, AKeyIsDeletedAndAddedFromTheOverlay) {
    Frame();
    DevOverlay::Box box = overlay.controls().at("delete Coins");
    ClickAt((box.x0 + box.x1) / 2, (box.y0 + box.y1) / 2);
    EXPECT_FALSE(store.HasKey("Coins"));
    EXPECT_TRUE(store.HasKey("Level"));
    // Deleting the row moves what lies below it, so the box of "new key" is read only after this
    // frame.
    Frame();  // laid out again without the row

    box = overlay.controls().at("new key");
    ClickAt(box.x0 + 10, (box.y0 + box.y1) / 2);
    for (char c : std::string("Gems")) ImGui::GetIO().AddInputCharacter(static_cast<unsigned>(c));
    Frame();
    EXPECT_FALSE(store.HasKey("Gems"));  // nothing until the button
    box = overlay.controls().at("add key");
    ClickAt((box.x0 + box.x1) / 2, (box.y0 + box.y1) / 2);
    EXPECT_TRUE(store.HasKey("Gems"));
    // The default of -1 tells a stored 0 from a key that is absent.
    EXPECT_EQ(store.GetInt("Gems", -1), 0);
    Frame();
    EXPECT_EQ(overlay.controls().count("value Gems"), 1u);
}

TEST_F(DevOverlayTest, AnObjectsActiveBoxSwitchesIt) {
    GameObject& door = world.CreateObject("door");
    Frame();
    // One lookup serves both clicks: switching the object changes its label but must leave the box
    // in place.
    const DevOverlay::Box box = overlay.controls().at("active door");
    ClickAt((box.x0 + box.x1) / 2, (box.y0 + box.y1) / 2);
    EXPECT_FALSE(door.activeSelf());
    ClickAt((box.x0 + box.x1) / 2, (box.y0 + box.y1) / 2);
    EXPECT_TRUE(door.activeSelf());
}

TEST_F(DevOverlayTest, TheFrameRateIsTheAverageOfTheLastFrames) {
    // With no frame recorded the rate is 0, not a division by a zero time.
    EXPECT_EQ(overlay.framesPerSecond(), 0);
    overlay.visible = false;  // kept while hidden
    // Fills the whole history with 0.01 s, hence 100 frames per second, while Draw has nothing to
    // show.
    for (int i = 0; i < DevOverlay::kFrameHistory; ++i) Frame(0.01);
    EXPECT_NEAR(overlay.framesPerSecond(), 100, 1e-3);
    // Half the history is now 0.03 s and half 0.01 s, which averages 0.02 s. This needs an even
    // kFrameHistory. The second half-run below pushes out the last of the short frames.
    for (int i = 0; i < DevOverlay::kFrameHistory / 2; ++i) Frame(0.03);
    EXPECT_NEAR(overlay.averageFrameTime(), 0.02, 1e-6);
    for (int i = 0; i < DevOverlay::kFrameHistory / 2; ++i) Frame(0.03);
    EXPECT_NEAR(overlay.framesPerSecond(), 1 / 0.03, 1e-3);
}

TEST(HelpWindow, ListsEveryRowWhileOpenAndNothingWhenClosed) {
    ImGuiFrames imgui;
    const std::vector<HelpRow> rows = {{"Move forward", "W, Up", "left stick"}, {"Pause / resume", "Escape", "Start"}};
    bool open = true;
    imgui.Frame([&] { DrawHelpWindow(rows, open); });  // an auto-sized window measures itself unseen first
    const std::string text = imgui.Frame([&] { DrawHelpWindow(rows, open); });
    // "Gamepad" is in none of the rows, so it has to come from the window itself.
    for (const char* expected : {"Move forward", "W, Up", "left stick", "Pause / resume", "Escape", "Start", "Gamepad"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\nin:\n" << text;
    EXPECT_GT(imgui.drawData().TotalVtxCount, 0);
    open = false;
    EXPECT_EQ(imgui.Frame([&] { DrawHelpWindow(rows, open); }).find("Move forward"), std::string::npos);
    EXPECT_EQ(imgui.drawData().TotalVtxCount, 0);
}

}  // namespace
}  // namespace engine
