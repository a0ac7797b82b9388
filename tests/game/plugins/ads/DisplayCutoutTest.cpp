// The ad manager's start on Android: the window is laid out of the display cut-out by a task
// posted to the activity's UI thread; other platforms never reach the bridge.
#include "game/plugins/ads/OrinAdsManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AdsTestWorld.h"
#include "engine/core/Log.h"

namespace {

using adstest::AdsWorld;
using platform::android::AndroidBridge;
using platform::android::kCutoutModeDefault;
using platform::android::kCutoutModeNever;

// What the manager's start itself does on Android: it fetches the activity and hands it a task.
// Changes to the window belong to the list below, which the task runs later.
const std::vector<std::string> kPost = {
    "getStatic com/unity3d/player/UnityPlayer.currentActivity",
    "call com/unity3d/player/UnityPlayerActivity.runOnUiThread(<Runnable>)",
};
// The order matters: the attributes are fetched, changed and then handed back with setAttributes,
// which is the step that makes the window take the new mode. The 2 is the value of the constant
// read just before.
const std::vector<std::string> kDisableExtendedArea = {
    "getStatic com/unity3d/player/UnityPlayer.currentActivity",
    "call com/unity3d/player/UnityPlayerActivity.getWindow()",
    "call android/view/Window.getAttributes()",
    "getStatic android/view/WindowManager$LayoutParams.LAYOUT_IN_DISPLAY_CUTOUT_MODE_NEVER",
    "set android/view/WindowManager$LayoutParams.layoutInDisplayCutoutMode = 2",
    "call android/view/Window.setAttributes(@android/view/WindowManager$LayoutParams)",
};

// The first list is taken by value, so appending to it leaves kPost unchanged.
std::vector<std::string> Joined(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(DisplayCutout, OnAndroidTheStartPostsDisableExtendedAreaAndTheUiStepAppliesIt) {
    engine::ScopedLogCapture log;
    // The world starts without a manager so that the platform is Android before the manager is
    // added and started.
    AdsWorld w(false);
    w.MakeAndroid();
    w.AddManager();
    w.Frames(1);
    EXPECT_EQ(log.Count("unity-script: Screen SafeArea disable"), 1);
    EXPECT_TRUE(w.sdk.initialized());
    EXPECT_EQ(w.android->CallLines(), kPost);
    EXPECT_EQ(w.android->windowCutoutMode(), kCutoutModeDefault) << "nothing runs before the UI thread's step";
    ASSERT_EQ(w.android->pendingUiTasks(), 1);

    EXPECT_EQ(w.android->RunUiThreadStep(), 1);
    EXPECT_EQ(w.android->CallLines(), Joined(kPost, kDisableExtendedArea));
    EXPECT_EQ(w.android->windowCutoutMode(), kCutoutModeNever);
    // Set once at the start, for the whole run: later frames call nothing more.
    w.Frames(5);
    // The record of calls is cumulative, so two posted plus six applied calls, eight in all, must
    // still be the total after five more frames.
    EXPECT_EQ(w.android->calls().size(), kPost.size() + kDisableExtendedArea.size());
    for (const auto& line : log.lines()) EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
}

TEST(DisplayCutout, TheNextFrameRunsThePostedTaskEvenWhenTheManagerIsGoneByThen) {
    AdsWorld w(false);
    w.MakeAndroid();
    w.AddManager();
    // Queued now, the destroy lands at the end of the first frame, after the manager's start.
    w.world.Destroy(w.ads->gameObject());
    w.Frames(1);
    ASSERT_EQ(w.world.FindObjectOfType<game::OrinAdsManager>(), nullptr);
    // The task is still queued although its manager is destroyed, so it must not rely on the
    // manager when the next frame runs it.
    ASSERT_EQ(w.android->pendingUiTasks(), 1);
    w.Frames(1);
    EXPECT_EQ(w.android->pendingUiTasks(), 0);
    EXPECT_EQ(w.android->windowCutoutMode(), kCutoutModeNever);
}

TEST(DisplayCutout, OnADesktopNoBridgeCallAndNoSafeAreaLine) {
    engine::ScopedLogCapture log;
    AdsWorld w(false);
    // A bridge in the world, so that a call on the wrong platform would show.
    AndroidBridge& bridge = w.world.AddSystem<AndroidBridge>();
    w.AddManager();
    w.Frames(3);
    EXPECT_TRUE(w.sdk.initialized());
    EXPECT_EQ(w.world.application().targetFrameRate, 60);
    EXPECT_FALSE(log.Contains("SafeArea"));
    EXPECT_TRUE(bridge.calls().empty());
    EXPECT_EQ(bridge.windowCutoutMode(), kCutoutModeDefault);
}

TEST(DisplayCutout, AndroidWithoutABridgeIsOneErrorLineAndTheAdsStillStart) {
    engine::ScopedLogCapture log;
    AdsWorld w(false);
    w.MakeAndroid(false);
    w.AddManager();
    w.Frames(3);
    EXPECT_TRUE(log.Contains("unity-script: Screen SafeArea disable"));
    EXPECT_TRUE(w.sdk.initialized());
    // The missing bridge costs only the cut-out step: the SDK is initialised and the banner load
    // is requested as usual, and three frames log the error once.
    EXPECT_EQ(w.sdk.CallCount("loadBanner"), 1);
    EXPECT_EQ(log.Count("without an Android bridge"), 1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "OrinAdsManager: running on Android without an Android bridge"));
}

TEST(DisplayCutout, DisableExtendedAreaOffTheUiThreadLeavesTheWindowAsItWas) {
    engine::ScopedLogCapture log;
    AndroidBridge bridge;
    // Called straight from the test, outside the UI step, so the last call fails: it is still
    // recorded, with " !" at its end, the exception ends as one log line, and the mode stays at
    // its default.
    game::OrinAdsManager::DisableExtendedArea(bridge);
    EXPECT_EQ(bridge.CallLines().back(),
              "call android/view/Window.setAttributes(@android/view/WindowManager$LayoutParams) !");
    EXPECT_EQ(bridge.windowCutoutMode(), kCutoutModeDefault);
    EXPECT_EQ(log.Count("CalledFromWrongThreadException"), 1);
}

}  // namespace
