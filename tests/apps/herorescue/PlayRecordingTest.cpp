// What --record writes of a player's play on the real clock: the desktop controls driven by
// key events, frames of another length than the recording's, a tap, and keys held across one
// another, mapped to frames of the recording's length.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "apps/herorescue/GameHost.h"
#include "apps/herorescue/InputRecorder.h"
#include "apps/herorescue/ScriptSession.h"
#include "apps/herorescue/UiProbe.h"
#include "platform/desktop_controls/DesktopControls.h"
#include "tests/support/SdlEvents.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(PlayRecording, KeysHeldOnTheRealClockBecomeFramesOfTheRecordingsLength) {
    hrtest::TempDir dir;
    app::HostConfig config;
    config.seed = 2;
    config.startScene = "GamePlay";
    config.level = 1;
    config.recordPath = (dir / "rec.txt").string();
    config.recordFrameSeconds = 1.0 / 60;
    config.recordHeader = "played by hand\nsecond line";
    {
        app::GameHost host(config);
        std::string error;
        ASSERT_TRUE(host.Launch(error)) << error;
        platform::desktop_controls::DesktopControls controls(host.world());
        // Real frames of 1/30 s: each is two frames of the recording.
        auto frames = [&](int n) {
            for (int i = 0; i < n; ++i) {
                controls.Update(1.0 / 30);
                host.Frame(1.0 / 30);
            }
        };
        std::string obstacle = "never looked";
        int waited = 0;
        for (; waited < 30 * 30 && !obstacle.empty(); ++waited) {
            auto found = app::FindByPath(host.world(), "okBtn");
            obstacle = found.size() == 1 ? app::TapAsPlayer(host.world(), *found[0]) : "no single okBtn";
            if (!obstacle.empty()) frames(1);
        }
        ASSERT_EQ(obstacle, "");
        auto key = [&](SDL_Scancode k, bool down) { controls.HandleEvent(hrtest::KeyEvent(k, down)); };
        key(SDL_SCANCODE_W, true);
        frames(30);
        key(SDL_SCANCODE_SPACE, true);
        frames(6);
        key(SDL_SCANCODE_SPACE, false);
        frames(9);
        key(SDL_SCANCODE_W, false);
        frames(15);
        key(SDL_SCANCODE_D, true);
        frames(3);
        key(SDL_SCANCODE_D, false);
        frames(1);
        key(SDL_SCANCODE_ESCAPE, true);  // the pause button, clicked as a tap would
        frames(1);
        key(SDL_SCANCODE_ESCAPE, false);
        frames(2);
        host.Quit();
        const std::string before = std::to_string(2 * (waited - 1));
        EXPECT_EQ(hrtest::ReadFile(dir / "rec.txt"),
                  "# played by hand\n# second line\n"
                  "frames " + before + "\ntap okBtn\n"
                  "set axis Vertical 1\nframes 60\nhold button Jump 0.2\nframes 18\nset axis Vertical 0\nframes 30\n"
                  "hold axis Horizontal 1 0.1\nframes 2\ntap pauseButton\nframes 6\nquit\n");
    }
}

TEST(PlayRecording, ValuesAndTimesAreWrittenAsTheRunnerReadsThemBack) {
    EXPECT_EQ(app::InputRecorder::ValueWord(0.3f), "0.3");
    EXPECT_EQ(app::InputRecorder::ValueWord(-1), "-1");
    EXPECT_EQ(app::InputRecorder::ValueWord(0.000123f), "0.000123");
    EXPECT_EQ(app::InputRecorder::ValueWord(-0.0f), "0");
    EXPECT_EQ(app::InputRecorder::SecondsWord(12, 1.0 / 60), "0.2");
    EXPECT_EQ(app::InputRecorder::SecondsWord(0, 1.0 / 60), "0");
    EXPECT_EQ(app::InputRecorder::SecondsWord(7, 0.1), "0.7");
    // Past the most frames one command may run there is no time to write.
    EXPECT_EQ(app::InputRecorder::SecondsWord(10'000'001, 0.001), std::nullopt);
    for (long long frames : {1LL, 59LL, 61LL, 1000LL, 123457LL, 5'000'000LL}) {
        auto word = app::InputRecorder::SecondsWord(frames, 1.0 / 60);
        ASSERT_TRUE(word) << frames;
        EXPECT_EQ(app::FramesCovering(std::stod(*word), 1.0 / 60), frames) << *word;
    }
}

}  // namespace
