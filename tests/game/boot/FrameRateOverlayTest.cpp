// The frame-rate label and the immediate-mode frame-time line: the smoothing, the texts and the
// line's sizes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/ui/UI.h"
#include "game/boot/FPSDisplay.h"
#include "game/boot/FPS_Test_.h"
#include "game/boot/FrameRateLabel.h"
#include "game/boot/FrameTimeAverage.h"
#include "game/gameplay/SceneNames.h"
#include "game/scenes/GameScenes.h"

namespace game {
namespace {

using engine::GameObject;
using engine::World;

// Puts both frame-rate displays into one world: a canvas whose FPSDisplay writes into a child
// Text, and a separate object whose FPS_Test_ draws a line that is read back from the UI system's
// labels. The tests feed chosen frame times through Tick and compare the two deltaTime averages
// and the two texts. The world owns the objects behind the raw pointers, so the scene-load test
// takes handles before it loads.
struct Overlay {
    explicit Overlay(World& world) : ui(world.AddSystem<engine::UISystem>(world)) {
        world.BeginBatch();
        GameObject& canvas = world.CreateObject("Canvas");
        canvas.AddComponent<engine::Canvas>();
        label = world.CreateObject("fpsText", &canvas.transform()).AddComponent<engine::Text>();
        display = canvas.AddComponent<FPSDisplay>();
        display->fpsText = engine::HandleOf(label);
        line = world.CreateObject("FPS_Test_").AddComponent<FPS_Test_>();
        world.EndBatch();
    }
    // Calling back() on an empty list is undefined, so a world that drew nothing gives "(none)",
    // which also reads well in a failed comparison.
    std::string LineText() const { return ui.labels().empty() ? "(none)" : ui.labels().back().text; }
    engine::UISystem& ui;
    engine::Text* label;
    FPSDisplay* display;
    FPS_Test_* line;
};

TEST(FrameRateOverlay, SteadyFrameRatesSettleOnTheirRate) {
    struct Case {
        double fps;
        const char* label;
        const char* line;
    };
    const Case cases[] = {
        {30, "30", "33.3 ms (30 fps)"},
        {60, "60", "16.7 ms (60 fps)"},
        {50, "50", "20.0 ms (50 fps)"},
        {24, "24", "41.7 ms (24 fps)"},
        {144, "144", "6.9 ms (144 fps)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fps);
        World world;
        Overlay overlay(world);
        world.Tick(0);
        // Each frame leaves nine tenths of the gap to the true frame time. After 600 frames the
        // gap is 0.9^600, about 3e-28 of where it began, far below what a float can hold.
        for (int i = 0; i < 600; ++i) world.Tick(1 / c.fps);
        EXPECT_NEAR(overlay.display->deltaTime, 1 / c.fps, 1e-6);
        // Exact equality is meant: both components must do the same float steps on the same frame
        // times.
        EXPECT_EQ(overlay.display->deltaTime, overlay.line->deltaTime) << "the same average";
        EXPECT_EQ(overlay.label->text, c.label);
        EXPECT_EQ(overlay.LineText(), c.line);
    }
}

TEST(FrameRateOverlay, TheAverageMovesATenthOfTheWayEachFrame) {
    World world;
    Overlay overlay(world);
    world.Tick(0);
    EXPECT_EQ(overlay.display->deltaTime, 0);
    EXPECT_EQ(overlay.label->text, "Infinity") << "nothing averaged yet";
    EXPECT_EQ(overlay.LineText(), "0.0 ms (Infinity fps)");

    world.Tick(1.0 / 30);
    // From 0 the average takes a tenth of 1/30 s, which is 1/300 s: 3.3 ms and a rate of 300,
    // though the frame itself ran at 30.
    EXPECT_FLOAT_EQ(overlay.display->deltaTime, 1.0f / 300);
    EXPECT_EQ(overlay.label->text, "300") << "very large before the average builds up";
    EXPECT_EQ(overlay.LineText(), "3.3 ms (300 fps)");

    world.Tick(1.0 / 30);
    // The gap is now 1/30 - 1/300 = 0.03, and a tenth of it added to 0.0033333 gives 0.0063333.
    EXPECT_FLOAT_EQ(overlay.display->deltaTime, 1.0f / 300 + (1.0f / 30 - 1.0f / 300) * 0.1f);
    EXPECT_EQ(overlay.label->text, "158") << "1 / 0.0063333 = 157.9, rounded up";
    EXPECT_EQ(overlay.LineText(), "6.3 ms (158 fps)");

    // A slow frame pulls the average a tenth of the way.
    world.Tick(0.25);
    // The gap is 0.2436667, so the average goes to about 0.0307 s.
    const float expected = 0.0063333f + (0.25f - 0.0063333f) * 0.1f;
    EXPECT_NEAR(overlay.display->deltaTime, expected, 1e-6);
}

TEST(FrameRateOverlay, AtTimeScaleZeroTheAverageDecaysAndTheRatesGrow) {
    World world;
    Overlay overlay(world);
    world.Tick(0);
    // Long enough to settle on 1/30, the starting value that the decay formula below counts on.
    for (int i = 0; i < 300; ++i) world.Tick(1.0 / 30);
    // From here each frame adds a time of 0 to the average, so it shrinks to nine tenths of itself
    // while real frames go on.
    world.time().timeScale = 0;
    float last = overlay.display->deltaTime;
    double lastRate = RateOf(last);
    for (int i = 0; i < 200; ++i) {
        world.Tick(1.0 / 30);
        ASSERT_LT(overlay.display->deltaTime, last);
        ASSERT_GT(RateOf(overlay.display->deltaTime), lastRate);
        last = overlay.display->deltaTime;
        lastRate = RateOf(last);
    }
    // 0.9^200 is about 7.06e-10, which leaves an average near 2.35e-11 s. The tolerance has to be
    // far smaller than that, or an average of 0 would pass too.
    EXPECT_NEAR(last, 1.0 / 30 * std::pow(0.9, 200), 1e-12);
    // Long frozen: the average runs into the smallest floats; the texts stay readable.
    for (int i = 0; i < 2000; ++i) world.Tick(1.0 / 30);
    // The rate is now too extreme to name its exact text, so only the fixed parts are checked.
    EXPECT_FALSE(overlay.label->text.empty());
    EXPECT_NE(overlay.LineText().find(" fps)"), std::string::npos);
    // rfind with position 0 can match only at the start, which makes this a "begins with" check.
    EXPECT_EQ(overlay.LineText().rfind("0.0 ms (", 0), 0u) << overlay.LineText();
}

TEST(FrameRateOverlay, TheLineFollowsTheScreen) {
    struct Case {
        engine::Screen screen;
        engine::Rect rect;
        int fontSize;
    };
    // The line's height is 2% of the screen's and the font 4%, both cut to whole numbers: 720
    // gives 14.4, so 14, and 28.8, so 28. The font comes from the screen and not from the cut
    // height, since 1080 gives 43 and not 2 * 21. Tiny screens reach 0, and the label is still
    // expected in the list.
    const Case cases[] = {
        {{1920, 1080}, {400, 0, 1920, 21}, 43},
        {{1280, 720}, {400, 0, 1280, 14}, 28},
        {{2400, 1080}, {400, 0, 2400, 21}, 43},
        {{800, 49}, {400, 0, 800, 0}, 1},
        {{1, 1}, {400, 0, 1, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen.height);
        World world;
        Overlay overlay(world);
        overlay.ui.SetScreen(c.screen);
        world.Tick(1.0 / 60);
        ASSERT_EQ(overlay.ui.labels().size(), 1u);
        const engine::GUILabel& label = overlay.ui.labels()[0];
        EXPECT_EQ(label.rect, c.rect);
        EXPECT_EQ(label.style.fontSize, c.fontSize);
        EXPECT_EQ(label.style.alignment, engine::TextAnchor::MiddleLeft);
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        EXPECT_EQ(label.style.textColor, (engine::Color{0, 1, 0, 1}));
    }
}

TEST(FrameRateOverlay, TheLineSurvivesSceneLoadsAndTheLabelDoesNot) {
    World world;
    world.RegisterScene(1, "MainMenu", [](World& w) { w.CreateObject("Menu"); });
    Overlay overlay(world);
    world.Tick(1.0 / 60);
    // Handles are taken before the load because they can be tested after their object is gone; the
    // raw pointers in the overlay cannot.
    engine::Handle<FPS_Test_> line = engine::HandleOf(overlay.line);
    engine::Handle<FPSDisplay> display = engine::HandleOf(overlay.display);
    // The checks wait two ticks after LoadScene, unlike those after LoadSceneNow, which follow at
    // once.
    ASSERT_TRUE(world.LoadScene(1));
    world.Tick(1.0 / 60);
    world.Tick(1.0 / 60);
    EXPECT_TRUE(line);
    EXPECT_FALSE(display);
    EXPECT_EQ(overlay.ui.labels().size(), 1u) << "the line is still drawn";
}

// The run's line as the scenes place it: hidden unless the settings ask for it, shown and hidden
// again on request (the developer overlay's switch), and kept as left across scene loads.
TEST(FrameRateLine, TheSettingShowsItAtTheLaunchAndARequestTurnsItOnAndOff) {
    for (bool setting : {false, true}) {
        SCOPED_TRACE(setting);
        World world;
        auto& ui = world.AddSystem<engine::UISystem>(world);
        AppSettings settings;
        settings.showFrameRate = setting;
        RegisterGameScenes(world, settings, std::filesystem::path(HR_SOURCE_DIR) / "assets");
        ASSERT_TRUE(world.LoadSceneNow(kSceneNameEnding));
        // The shown state is readable before any tick, while the UI's labels are counted after
        // one.
        EXPECT_EQ(FrameRateLabelShown(world), setting);
        world.Tick(1.0 / 60);
        EXPECT_EQ(ui.labels().size(), setting ? 1u : 0u);

        ShowFrameRateLabel(world, !setting);
        world.Tick(1.0 / 60);
        EXPECT_EQ(FrameRateLabelShown(world), !setting);
        EXPECT_EQ(ui.labels().size(), setting ? 0u : 1u);

        // The next scene finds the line and leaves it as the developer set it; there is one.
        ASSERT_TRUE(world.LoadScene(kSceneNameEnding));
        world.Tick(1.0 / 60);
        world.Tick(1.0 / 60);
        EXPECT_EQ(FrameRateLabelShown(world), !setting);
        // When the setting is true the line is hidden by now, and the search must still find it. A
        // second line made by the reload would give 2.
        EXPECT_EQ(world.FindAllByName(kFrameRateLabelName, true).size(), 1u);
    }
}

// fpsText is left unset and the world gets no UI system, yet both averages must settle. The
// missing system is reported once over 101 ticks, not once a frame.
TEST(FrameRateOverlay, WithoutItsLabelOrUiTheAverageGoesOn) {
    engine::ScopedLogCapture log;
    World world;
    auto* display = world.CreateObject("fps").AddComponent<FPSDisplay>();
    auto* line = world.CreateObject("FPS_Test_").AddComponent<FPS_Test_>();
    world.Tick(0);
    for (int i = 0; i < 100; ++i) world.Tick(1.0 / 60);
    EXPECT_NEAR(display->deltaTime, 1.0 / 60, 1e-6);
    EXPECT_NEAR(line->deltaTime, 1.0 / 60, 1e-6);
    EXPECT_EQ(log.Count("FPS_Test_ on FPS_Test_: the world has no UI system"), 1);
}

TEST(FrameRateTexts, RatesRoundUpAndPrintAsSinglePrecisionNumbers) {
    struct Case {
        double rate;
        const char* text;
    };
    // A fraction goes up to the next whole number, so 0.4 gives 1, but a tiny excess such as
    // 0.0000153 over 60 is dropped. Seven digits are kept: 12345678 needs eight and turns into
    // 1.234568E+07. A rate of 7.1e44 is finite as a double but too large for a float, hence
    // "Infinity".
    const Case cases[] = {
        {60, "60"},
        {59.2, "60"},
        {60.0000153, "60"},  // the float average's residue above 60
        {60.001, "61"},
        {0.4, "1"},
        {1234567, "1234567"},
        {12345678, "1.234568E+07"},
        {3.0e38, "3E+38"},
        {7.1e44, "Infinity"},  // 1 / the smallest float: beyond the largest one
        {1e6 + 0.0005, "1000000"},
        {1e6 + 0.002, "1000001"},  // at most a thousandth counts as whole
        {std::numeric_limits<double>::infinity(), "Infinity"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatRoundedUpRate(c.rate), c.text) << c.rate;
}

TEST(FrameRateTexts, TheLineRoundsHalvesAwayFromZero) {
    struct Case {
        float average;
        const char* text;
    };
    // 1/32 and 2 are exact in binary, so these are true halves. Rounding halves to even would give
    // 31.2 and 0 instead of 31.3 and 1.
    const Case cases[] = {
        {1.0f / 30, "33.3 ms (30 fps)"},
        {1.0f / 64, "15.6 ms (64 fps)"},
        {1.0f / 32, "31.3 ms (32 fps)"},  // 31.25 ms: a half, away from zero
        {2.0f, "2000.0 ms (1 fps)"},      // 0.5 fps: a half, away from zero
        {0, "0.0 ms (Infinity fps)"},
    };
    for (const Case& c : cases) EXPECT_EQ(FPS_Test_::LabelText(c.average), c.text) << c.average;
}

}  // namespace
}  // namespace game
