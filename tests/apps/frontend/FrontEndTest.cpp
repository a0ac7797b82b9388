/*
 * Feeds made-up SDL events to a FrontEnd laid over a small UI scene and checks what reaches the
 * overlay, the help screen, the laser's key hook and the scene's buttons. The fixture loads the
 * scene first, and each test then builds its own FrontEnd over that world. Events are handed in
 * between frames, and a frame is BeginFrame, world tick, EndFrame, in that order. An ImGui context
 * exists only in the tests that create one. The last test stands apart and checks the text made
 * from recorded plugin requests.
 */
#include "apps/frontend/FrontEnd.h"
#include "game/gameplay/laserMove.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/UI.h"
#include "game/gameplay/PluginCalls.h"
#include "platform/virtual_input/VirtualInput.h"
#include "tests/support/SdlEvents.h"

namespace app {
namespace {

using namespace hrtest;

constexpr double kFrame = 1.0 / 60;

class FrontEndTest : public ::testing::Test {
protected:
    FrontEndTest() {
        world.AddSystem<platform::virtual_input::VirtualInput>();
        world.AddSystem<engine::UISystem>(world).SetScreen({1920, 1080});
        // The builder is registered rather than run once, so loading "Level" again makes a new
        // panel and a new button.
        world.RegisterScene(0, "Level", [this](engine::World& w) {
            engine::GameObject& ui = w.CreateObject("UI");
            // Equal to the screen size set above, so canvas units and screen pixels coincide.
            ui.AddComponent<engine::Canvas>()->referenceResolution = {1920, 1080};
            engine::GameObject& panel = w.CreateObject("pausePanel", &ui.transform());
            auto* rect = panel.AddComponent<engine::RectTransform>();
            // Anchors at opposite corners with no extra size stretch the panel over its whole
            // parent.
            rect->anchorMin = {0, 0};
            rect->anchorMax = {1, 1};
            rect->sizeDelta = {0, 0};
            // Starts hidden, so lookups must pass true to FindAllByName until a test activates the
            // panel.
            panel.SetActive(false);
            engine::GameObject& other = w.CreateObject("other", &ui.transform());
            auto* otherRect = other.AddComponent<engine::RectTransform>();
            otherRect->anchoredPosition = {-600, 300};
            other.AddComponent<engine::Image>();
            other.AddComponent<engine::Button>()->onClick.AddListener([this] { ++otherClicks; });
        });
        world.LoadSceneNow("Level");
    }

    void Frame(FrontEnd& front) {
        front.BeginFrame(kFrame);
        world.Tick(kFrame);
        front.EndFrame();
    }
    // Down and up fall in separate frames, so the key is seen held for one frame and a second
    // Press of the same key counts as a new one.
    void Press(FrontEnd& front, SDL_Scancode key) {
        front.HandleEvent(KeyEvent(key, true));
        Frame(front);
        front.HandleEvent(KeyEvent(key, false));
        Frame(front);
    }
    // Includes inactive objects, because the button sits on a hidden panel, and skips any button
    // that has no parent.
    int ControlsButtons() {
        int n = 0;
        for (engine::GameObject* o : world.FindAllByName(FrontEnd::kControlsButtonName, true)) n += o->transform().parent() ? 1 : 0;
        return n;
    }

    engine::World world;
    int otherClicks = 0;
};

TEST_F(FrontEndTest, F3TogglesTheOverlayAndF1OrBackTheHelpScreen) {
    FrontEnd front(world, /*devOverlay=*/false, /*withSound=*/false);
    EXPECT_FALSE(front.overlay().visible);
    Press(front, SDL_SCANCODE_F3);
    EXPECT_TRUE(front.overlay().visible);
    Press(front, SDL_SCANCODE_F3);
    EXPECT_FALSE(front.overlay().visible);
    Press(front, SDL_SCANCODE_F1);
    EXPECT_TRUE(front.helpOpen());
    front.HandleEvent(PadButtonEvent(0, SDL_CONTROLLER_BUTTON_BACK, true));
    Frame(front);
    EXPECT_FALSE(front.helpOpen());

    // The flag sets only the starting state; F3 moved the first front end's overlay both ways from
    // hidden.
    FrontEnd shown(world, /*devOverlay=*/true, false);
    EXPECT_TRUE(shown.overlay().visible);
}

TEST_F(FrontEndTest, TheSpaceKeyFiresTheLaserOnTheFrameItGoesDownWhileAFrontEndLives) {
    {
        // The inner scope ends the front end's life before the last check, which expects the hook
        // to be empty again.
        FrontEnd front(world, false, false);
        // An assertion, since the lines below call the hook and an empty one could not be called.
        ASSERT_TRUE(game::laserMove::spaceKeyPressed);
        Frame(front);
        EXPECT_FALSE(game::laserMove::spaceKeyPressed());
        front.HandleEvent(KeyEvent(SDL_SCANCODE_SPACE, true));
        // Frame() is spelled out here because the key must be read between BeginFrame and the
        // tick, where game code would see it.
        front.BeginFrame(kFrame);
        EXPECT_TRUE(game::laserMove::spaceKeyPressed());
        world.Tick(kFrame);
        front.EndFrame();
        // Held, with the key's repeats: the next frame fires nothing.
        front.HandleEvent(KeyEvent(SDL_SCANCODE_SPACE, true, /*repeat=*/true));
        front.BeginFrame(kFrame);
        EXPECT_FALSE(game::laserMove::spaceKeyPressed());
        world.Tick(kFrame);
        front.EndFrame();
    }
    EXPECT_FALSE(game::laserMove::spaceKeyPressed);
}

TEST_F(FrontEndTest, ThePausePanelGetsOneControlsButtonThatOpensTheHelpScreen) {
    FrontEnd front(world, false, false);
    // Several frames, to show that the button is added once and not once per frame.
    for (int i = 0; i < 3; ++i) Frame(front);
    ASSERT_EQ(ControlsButtons(), 1);
    engine::GameObject* panel = world.FindAllByName("pausePanel", true).front();
    // The tap and the lookup without the inactive flag both need the panel shown.
    panel->SetActive(true);
    engine::GameObject* button = world.FindAllByName(FrontEnd::kControlsButtonName).front();
    EXPECT_EQ(&button->transform().parent()->gameObject(), panel);
    const engine::TapResult tap = engine::UISystem::Of(world).Tap(engine::ScreenCenter(*button));
    EXPECT_TRUE(tap.clicked);
    EXPECT_TRUE(front.helpOpen());
    engine::Text* label = engine::FindNearestText(*button);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, "Controls (F1)");

    world.LoadScene("Level");  // a reload builds a new panel, which gets its own
    Frame(front);
    Frame(front);
    // Still one, so the old panel's button went away with its scene.
    EXPECT_EQ(ControlsButtons(), 1);
}

TEST_F(FrontEndTest, ClicksAndKeysImGuiWantsDoNotReachTheGame) {
    FrontEnd front(world, false, false);
    Frame(front);
    engine::GameObject* other = world.FindAllByName("other").front();
    const engine::Vec2 c = engine::ScreenCenter(*other);
    // SDL counts y down from the top of the window and the UI counts it up from the bottom, hence
    // the flip by the screen height.
    const int x = static_cast<int>(c.x), y = static_cast<int>(1080 - c.y);

    ImGuiContext* context = ImGui::CreateContext();
    // ImGui normally works these flags out itself; setting them by hand stands for one of its
    // windows having the mouse and the keyboard.
    ImGui::GetIO().WantCaptureMouse = true;
    ImGui::GetIO().WantCaptureKeyboard = true;
    front.HandleEvent(MouseButtonEvent(SDL_BUTTON_LEFT, true, x, y));
    front.HandleEvent(MouseButtonEvent(SDL_BUTTON_LEFT, false, x, y));
    front.HandleEvent(KeyEvent(SDL_SCANCODE_F1, true));
    Frame(front);
    EXPECT_EQ(otherClicks, 0);
    EXPECT_FALSE(front.helpOpen());

    ImGui::GetIO().WantCaptureMouse = false;
    ImGui::GetIO().WantCaptureKeyboard = false;
    // The release comes first so that the next F1 down is a new press.
    front.HandleEvent(KeyEvent(SDL_SCANCODE_F1, false));
    front.HandleEvent(MouseButtonEvent(SDL_BUTTON_LEFT, true, x, y));
    front.HandleEvent(MouseButtonEvent(SDL_BUTTON_LEFT, false, x, y));
    front.HandleEvent(KeyEvent(SDL_SCANCODE_F1, true));
    Frame(front);
    EXPECT_EQ(otherClicks, 1);
    EXPECT_TRUE(front.helpOpen());
    ImGui::DestroyContext(context);
}

TEST_F(FrontEndTest, AClickInAWindowOfOtherSizeThanTheScreenReachesWhatIsDrawnThere) {
    FrontEnd front(world, false, false);
    front.SetWindowSize(960, 540);  // the UI screen is 1920 x 1080: two pixels a window unit
    Frame(front);
    const engine::Vec2 c = engine::ScreenCenter(*world.FindAllByName("other").front());
    // Halved for the half-size window and flipped: a UI point (360, 840) becomes window point
    // (180, 120).
    const int x = static_cast<int>(c.x / 2), y = static_cast<int>((1080 - c.y) / 2);
    front.HandleEvent(MouseButtonEvent(SDL_BUTTON_LEFT, true, x, y));
    front.HandleEvent(MouseButtonEvent(SDL_BUTTON_LEFT, false, x, y));
    EXPECT_EQ(otherClicks, 1);
    front.HandleEvent(MouseButtonEvent(SDL_BUTTON_LEFT, true, static_cast<int>(c.x), static_cast<int>(1080 - c.y)));
    front.HandleEvent(MouseButtonEvent(SDL_BUTTON_LEFT, false, static_cast<int>(c.x), static_cast<int>(1080 - c.y)));
    EXPECT_EQ(otherClicks, 1);  // the unscaled point is elsewhere
}

TEST_F(FrontEndTest, TheImGuiFrameHoldsTheOverlayAndTheHelpScreenWhenOpen) {
    FrontEnd front(world, true, false);
    ImGuiContext* context = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // NewFrame needs a display size and a built font atlas, which a backend would otherwise
    // supply. A null IniFilename keeps ImGui from writing its settings file.
    io.DisplaySize = {1280, 720};
    io.IniFilename = nullptr;
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    front.ToggleHelp();
    // ImGui can keep a new self-sizing window hidden for its first frame while measuring it, so
    // the result is read after a second one.
    for (int i = 0; i < 2; ++i) {
        ImGui::NewFrame();
        front.DrawImGui(kFrame);
        ImGui::Render();
    }
    ImGuiWindow* overlay = ImGui::FindWindowByName(engine::DevOverlay::kWindowName);
    ImGuiWindow* help = ImGui::FindWindowByName(engine::kHelpWindowName);
    ASSERT_NE(overlay, nullptr);
    ASSERT_NE(help, nullptr);
    // ImGui remembers closed windows too, so finding one by name is not enough; Active says it was
    // submitted in the latest frame.
    EXPECT_TRUE(overlay->Active);
    EXPECT_TRUE(help->Active);
    EXPECT_GT(ImGui::GetDrawData()->TotalVtxCount, 0);
    ImGui::DestroyContext(context);
}

TEST(PluginRequestLines, EachRequestAsOneLineOldestFirst) {
    engine::World world;
    // The request record outlives a single test, so it is emptied before and after.
    game::ClearPluginRequests();
    game::LogEvent(world, "Level_3");
    game::ShowInterstitial(world, "Level_Complete");
    game::ShowBanner(world);
    EXPECT_EQ(PluginRequestLines(), (std::vector<std::string>{"Event \"Level_3\" (skipped)",
                                                             "Interstitial \"Level_Complete\" (skipped)",
                                                             "Show banner (skipped)"}));
    game::ClearPluginRequests();
    EXPECT_TRUE(PluginRequestLines().empty());
}

}  // namespace
}  // namespace app
