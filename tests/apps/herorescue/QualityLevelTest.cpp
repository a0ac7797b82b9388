// The saved display quality holds from launch, before any menu is shown, and a quality button of
// the settings popup changes the application's level in the frame it is tapped.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "apps/herorescue/GameHost.h"
#include "apps/herorescue/ScenarioRunner.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/gameplay/Constant.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr double kFrame = 1.0 / 60;

// A parse failure is reported with EXPECT, since a function that returns a value cannot use
// ASSERT; the config then keeps its default settings and the test goes on, already failed.
app::HostConfig ConfigWithPrefs(const std::string& prefsPath) {
    std::ifstream in(app::FindAssetsDir() + "/settings.json");
    std::ostringstream text;
    text << in.rdbuf();
    std::string error;
    auto settings = game::AppSettings::Parse(text.str(), error);
    EXPECT_TRUE(settings) << error;
    app::HostConfig config;
    if (settings) config.settings = *settings;
    config.seed = 1;
    config.startScene = "MainMenu";
    config.prefsPath = prefsPath;
    return config;
}

TEST(QualityLevel, TheSavedLevelHoldsFromLaunch) {
    struct Case {
        std::optional<int> saved;
        int atLaunch;
    };
    // Nothing saved reads medium; a value out of range is clamped to the nearest level.
    for (const Case& c : std::vector<Case>{{std::nullopt, 1}, {0, 0}, {2, 2}, {9, 2}}) {
        SCOPED_TRACE(c.saved ? std::to_string(*c.saved) : "nothing saved");
        // Each case has a directory of its own, so no case reads a level stored by another.
        hrtest::TempDir dir;
        const std::string prefs = (dir / "prefs.json").string();
        if (c.saved) engine::PreferenceStore::Open(prefs)->SetInt(game::PrefKey::QualityLevel, *c.saved);
        app::GameHost host(ConfigWithPrefs(prefs));
        // Checked before Launch, so building the host must already have applied the saved level;
        // the second check shows that launching and one frame do not reset it.
        EXPECT_EQ(host.world().application().GetQualityLevel(), c.atLaunch);
        std::string error;
        ASSERT_TRUE(host.Launch(error)) << error;
        host.Frame(kFrame);
        EXPECT_EQ(host.world().application().GetQualityLevel(), c.atLaunch);
    }
}

TEST(QualityLevel, AQualityButtonChangesTheLevelAtOnceAndTheNextLaunchKeepsIt) {
    hrtest::TempDir dir;
    const std::string prefs = (dir / "prefs.json").string();
    // Level 2 differs both from the 1 read when nothing is saved and from the 0 tapped below, so
    // neither check can pass by default.
    engine::PreferenceStore::Open(prefs)->SetInt(game::PrefKey::QualityLevel, 2);
    {
        app::GameHost host(ConfigWithPrefs(prefs));
        std::string error;
        ASSERT_TRUE(host.Launch(error)) << error;
        // ASSERT returns only from this lambda, not from the test. Each call has a fresh runner,
        // while the host keeps its state between scripts.
        auto play = [&](const std::string& script) {
            std::ostringstream out, err;
            app::ScenarioRunner runner(out, err);
            std::vector<app::ScenarioRunner::Command> commands;
            ASSERT_TRUE(runner.Parse("quality.txt", script, commands, kFrame)) << err.str();
            ASSERT_EQ(runner.Run(host, kFrame, commands), 0) << err.str();
        };
        // Opening the popup must leave the level at 2.
        play("wait active Setting_Panel 15\ntap Setting_Panel\nwait active SetQualityButton(0) 5\n");
        EXPECT_EQ(host.world().application().GetQualityLevel(), 2);
        play("tap SetQualityButton(0)\n");
        EXPECT_EQ(host.world().application().GetQualityLevel(), 0);
        host.Quit();
    }
    // This host is never launched: its constructor alone must pick up the stored 0.
    app::GameHost next(ConfigWithPrefs(prefs));
    EXPECT_EQ(next.world().application().GetQualityLevel(), 0);
}

}  // namespace
