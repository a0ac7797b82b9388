/*
 * Tests a simulated Java side of an Android app, reached through JNI-style lookups, calls and
 * field accesses by name. Objects are passed around as handles, and each access leaves a record
 * that the tests compare as text. Work for the UI thread is queued and runs only when a step is
 * made, either directly or by a world's tick. Window attributes change only through a call made
 * during such a step. Failed accesses return a Java exception as text, write one error line and
 * leave the simulated state as it was.
 */
#include "platform/android/AndroidBridge.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace platform::android;

// This lookup is recorded like any other, so it appears as a getStatic entry ahead of the calls a
// test makes itself.
JObject Activity(AndroidBridge& bridge) { return bridge.GetStatic(kPlayerClass, "currentActivity").object(); }

TEST(AndroidBridgeTest, TheActivityGivesItsWindowAndApplicationContext) {
    AndroidBridge bridge;
    const JObject activity = Activity(bridge);
    ASSERT_FALSE(activity.isNull());
    EXPECT_EQ(bridge.ClassOf(activity), kActivityClass);
    const JResult window = bridge.Call(activity, "getWindow");
    const JResult context = bridge.Call(activity, "getApplicationContext");
    // The handles are used only when both calls worked; otherwise the class checks below would say
    // little.
    ASSERT_TRUE(window.ok() && context.ok());
    EXPECT_EQ(bridge.ClassOf(window.object()), kWindowClass);
    EXPECT_EQ(bridge.ClassOf(context.object()), kApplicationClass);
    // The same objects every time, as on a device.
    EXPECT_EQ(bridge.Call(activity, "getWindow").object(), window.object());
    EXPECT_EQ(bridge.GetStatic(kLayoutParamsClass, "LAYOUT_IN_DISPLAY_CUTOUT_MODE_NEVER").integer(), 2);
    // One line per access, in order, with the repeated getWindow listed again. ClassOf leaves no
    // entry.
    EXPECT_EQ(bridge.CallLines(), (std::vector<std::string>{
                                      "getStatic com/unity3d/player/UnityPlayer.currentActivity",
                                      "call com/unity3d/player/UnityPlayerActivity.getWindow()",
                                      "call com/unity3d/player/UnityPlayerActivity.getApplicationContext()",
                                      "call com/unity3d/player/UnityPlayerActivity.getWindow()",
                                      "getStatic android/view/WindowManager$LayoutParams.LAYOUT_IN_DISPLAY_CUTOUT_MODE_NEVER",
                                  }));
    // Index 0 is the currentActivity lookup, so index 1 is the first getWindow; its record holds
    // the returned handle as well.
    EXPECT_EQ(bridge.calls()[1].result, window.object());
}

TEST(AndroidBridgeTest, AttributesAreACopyAppliedOnlyBySetAttributesOnTheUiThread) {
    engine::ScopedLogCapture log;
    AndroidBridge bridge;
    const JObject window = bridge.Call(Activity(bridge), "getWindow").object();
    const JObject params = bridge.Call(window, "getAttributes").object();
    ASSERT_EQ(bridge.ClassOf(params), kLayoutParamsClass);
    EXPECT_EQ(bridge.GetField(params, "layoutInDisplayCutoutMode").integer(), kCutoutModeDefault);
    // This write goes to the params object alone. The same object is handed to setAttributes twice
    // below, first refused and then accepted.
    ASSERT_TRUE(bridge.SetField(params, "layoutInDisplayCutoutMode", kCutoutModeNever).ok());
    EXPECT_EQ(bridge.windowCutoutMode(), kCutoutModeDefault) << "a changed copy is not the window's";

    // Off the UI thread the window refuses, as a view hierarchy does.
    const JResult offThread = bridge.Call(window, "setAttributes", {params});
    EXPECT_FALSE(offThread.ok());
    EXPECT_NE(offThread.exception.find("CalledFromWrongThreadException"), std::string::npos);
    EXPECT_EQ(bridge.windowCutoutMode(), kCutoutModeDefault);
    // In a record, an object argument is written as @ and its class, and a trailing exclamation
    // mark stands for failure.
    EXPECT_EQ(log.Count("AndroidBridge: call android/view/Window.setAttributes(@android/view/WindowManager$LayoutParams) !"), 1);

    // Starts out as a failure, so a task that never ran cannot pass the check below.
    JResult onThread{{}, "not run"};
    // This only queues the task. The window's mode changes during the next step, which is when the
    // bridge counts the caller as the UI thread.
    ASSERT_TRUE(bridge.Call(Activity(bridge), "runOnUiThread",
                            {JRunnable([&] { onThread = bridge.Call(window, "setAttributes", {params}); })})
                    .ok());
    // The step returns how many tasks it ran.
    EXPECT_EQ(bridge.RunUiThreadStep(), 1);
    EXPECT_TRUE(onThread.ok()) << onThread.exception;
    EXPECT_EQ(bridge.windowCutoutMode(), kCutoutModeNever);
    // A fresh copy reads the applied mode back.
    EXPECT_EQ(bridge.GetField(bridge.Call(window, "getAttributes").object(), "layoutInDisplayCutoutMode").integer(),
              kCutoutModeNever);
}

TEST(AndroidBridgeTest, UiTasksRunInPostedOrderAtTheStepAndOnesPostedMeanwhileWaitForTheNext) {
    AndroidBridge bridge;
    const JObject activity = Activity(bridge);
    std::vector<std::string> ran;
    // A failed ASSERT inside a lambda leaves only the lambda, not the test.
    auto post = [&](JRunnable task) { ASSERT_TRUE(bridge.Call(activity, "runOnUiThread", {std::move(task)}).ok()); };
    post([&] {
        ran.push_back("a");
        EXPECT_TRUE(bridge.onUiThread());
        // Posting from inside a task queues as well, even though the caller is already on the UI
        // thread.
        post([&] { ran.push_back("c"); });
    });
    post([&] { ran.push_back("b"); });
    EXPECT_TRUE(ran.empty());
    EXPECT_FALSE(bridge.onUiThread());
    EXPECT_EQ(bridge.pendingUiTasks(), 2);
    // The step takes the two tasks waiting when it starts. Task a adds c while it runs, and c
    // stays behind as the one pending task, so a task that reposts itself cannot keep a step going
    // forever.
    EXPECT_EQ(bridge.RunUiThreadStep(), 2);
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(bridge.pendingUiTasks(), 1);
    EXPECT_EQ(bridge.RunUiThreadStep(), 1);
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(bridge.RunUiThreadStep(), 0);
}

TEST(AndroidBridgeTest, TheWorldRunsTheUiStepAtTheStartOfEveryFrame) {
    engine::World world;
    AndroidBridge& bridge = world.AddSystem<AndroidBridge>();
    // The bridge is found through its world, with no global instance involved.
    ASSERT_EQ(AndroidBridge::Of(world), &bridge);
    int ran = 0;
    bridge.Call(Activity(bridge), "runOnUiThread", {JRunnable([&] { ++ran; })});
    world.Tick(1.0 / 60);
    EXPECT_EQ(ran, 1);
    // The second tick shows that a finished task has left the queue.
    world.Tick(1.0 / 60);
    EXPECT_EQ(ran, 1);
    engine::World bare;
    // A world without the system gives null, so callers can tell that there is no bridge.
    EXPECT_EQ(AndroidBridge::Of(bare), nullptr);
}

TEST(AndroidBridgeTest, TasksPostedFromAnotherThreadEachRunOnce) {
    AndroidBridge bridge;
    constexpr int kTasks = 2000;
    std::atomic<int> posted{0};
    // Needs no lock: tasks run only in steps made by the test's thread, and the worker just posts
    // them.
    std::vector<int> ran;
    // Calls are recorded on the world's thread; another thread posts through the queue alone.
    std::vector<JRunnable> tasks;
    // The list is complete before the worker starts and is not changed afterwards, so the worker
    // can read it freely.
    for (int i = 0; i < kTasks; ++i) tasks.push_back([&ran, i] { ran.push_back(i); });
    std::thread worker([&] {
        for (int i = 0; i < kTasks; ++i) {
            bridge.PostToUiThread(tasks[i]);
            // Raised after the post, so a count of 2000 means that all the tasks are already in
            // the queue.
            posted.fetch_add(1);
        }
    });
    // Steps run while the worker posts, so some tasks are taken while others are being queued.
    EXPECT_TRUE(hrtest::SpinUntil([&] {
        bridge.RunUiThreadStep();
        return posted.load() == kTasks;
    }));
    worker.join();
    // A last step is needed: the worker may post its final tasks after the loop's last step but
    // before the count is read.
    bridge.RunUiThreadStep();
    std::vector<int> expected(kTasks);
    for (int i = 0; i < kTasks; ++i) expected[i] = i;
    // With a single poster the order must hold too, so a lost, repeated or swapped task shows up
    // as a difference.
    EXPECT_EQ(ran, expected);
}

TEST(AndroidBridgeTest, TheMakersAlertPluginShowsItsMessage) {
    AndroidBridge bridge;
    const JObject context = bridge.Call(Activity(bridge), "getApplicationContext").object();
    const JResult popup = bridge.NewObject(kNativePopupClass);
    ASSERT_TRUE(popup.ok());
    ASSERT_TRUE(bridge.Call(popup.object(), "showAlertBox", {context, std::string("Rate \"us\"\n")}).ok());
    ASSERT_EQ(bridge.alerts().size(), 1u);
    EXPECT_EQ(bridge.alerts()[0].message, "Rate \"us\"\n");
    EXPECT_EQ(bridge.alerts()[0].context, context);
    // The alert keeps the raw message, while the record escapes it: a quote becomes \" and the
    // newline \x0A, which keeps each record on one line.
    EXPECT_EQ(bridge.CallLines().back(),
              "call com/orin/nativepopup/OrinNativePopup.showAlertBox(@android/app/Application, \"Rate \\\"us\\\"\\x0A\")");
}

// Each bad call: an error result with the Java exception, one error line, a failed record, no
// change to the window or the alerts.
TEST(AndroidBridgeTest, BadLookupsAndArgumentsFailAsJniDoesWithOneLine) {
    struct Case {
        const char* what;
        std::function<JResult(AndroidBridge&)> call;
        const char* exception;  // how the exception starts
        // The exact text of the last record, ending in the failure mark.
        const char* recorded;
    };
    // The cases cover wrong names, wrong argument types, null or unknown handles and a missing
    // plugin. A null or unknown handle has no class to print, so its record has nothing before the
    // dot: "call .getWindow() !". Arguments that fit no signature count as a missing method,
    // whereas null for a parameter of the right kind gives a NullPointerException.
    const std::vector<Case> cases = {
        {"unknown class", [](AndroidBridge& b) { return b.GetStatic("com/unity3d/player/UnityPlayr", "currentActivity"); },
         "java.lang.ClassNotFoundException: com/unity3d/player/UnityPlayr",
         "getStatic com/unity3d/player/UnityPlayr.currentActivity !"},
        {"unknown static field", [](AndroidBridge& b) { return b.GetStatic(kLayoutParamsClass, "LAYOUT_IN_DISPLAY_CUTOUT_MODE_NEVR"); },
         "java.lang.NoSuchFieldError", "getStatic android/view/WindowManager$LayoutParams.LAYOUT_IN_DISPLAY_CUTOUT_MODE_NEVR !"},
        {"unknown method", [](AndroidBridge& b) { return b.Call(Activity(b), "getWindows"); },
         "java.lang.NoSuchMethodError", "call com/unity3d/player/UnityPlayerActivity.getWindows() !"},
        {"arguments of no signature",
         [](AndroidBridge& b) { return b.Call(b.NewObject(kNativePopupClass).object(), "showAlertBox", {std::string("hi")}); },
         "java.lang.NoSuchMethodError", "call com/orin/nativepopup/OrinNativePopup.showAlertBox(\"hi\") !"},
        {"a window for attributes",
         [](AndroidBridge& b) {
             // The handle itself is valid, but it is a window where layout parameters are
             // expected.
             const JObject w = b.Call(Activity(b), "getWindow").object();
             return b.Call(w, "setAttributes", {w});
         },
         "java.lang.NoSuchMethodError", "call android/view/Window.setAttributes(@android/view/Window) !"},
        {"a constructor with arguments", [](AndroidBridge& b) { return b.NewObject(kNativePopupClass, {1}); },
         "java.lang.NoSuchMethodError", "new com/orin/nativepopup/OrinNativePopup(1) !"},
        {"no constructor", [](AndroidBridge& b) { return b.NewObject(kPlayerClass); }, "java.lang.NoSuchMethodError",
         "new com/unity3d/player/UnityPlayer() !"},
        {"call on null", [](AndroidBridge& b) { return b.Call(JObject{}, "getWindow"); }, "java.lang.NullPointerException",
         "call .getWindow() !"},
        {"stale object", [](AndroidBridge& b) { return b.Call(JObject{4242}, "getWindow"); },
         "java.lang.IllegalArgumentException", "call .getWindow() !"},
        {"unknown field", [](AndroidBridge& b) { return b.GetField(Activity(b), "layoutInDisplayCutoutMode"); },
         "java.lang.NoSuchFieldError", "get com/unity3d/player/UnityPlayerActivity.layoutInDisplayCutoutMode !"},
        {"field of the wrong type",
         [](AndroidBridge& b) {
             // These set-up calls succeed and are recorded first; only the final SetField may
             // fail.
             const JObject p = b.Call(b.Call(Activity(b), "getWindow").object(), "getAttributes").object();
             return b.SetField(p, "layoutInDisplayCutoutMode", std::string("2"));
         },
         "java.lang.IllegalArgumentException", "set android/view/WindowManager$LayoutParams.layoutInDisplayCutoutMode = \"2\" !"},
        {"a null Runnable", [](AndroidBridge& b) { return b.Call(Activity(b), "runOnUiThread", {JRunnable{}}); },
         "java.lang.NullPointerException", "call com/unity3d/player/UnityPlayerActivity.runOnUiThread(null) !"},
        {"alert without context",
         [](AndroidBridge& b) { return b.Call(b.NewObject(kNativePopupClass).object(), "showAlertBox", {JObject{}, std::string("x")}); },
         "java.lang.NullPointerException", "call com/orin/nativepopup/OrinNativePopup.showAlertBox(null, \"x\") !"},
        {"plugin left out",
         [](AndroidBridge& b) {
             b.RemoveNativePopupPlugin();
             return b.NewObject(kNativePopupClass);
         },
         "java.lang.ClassNotFoundException: com/orin/nativepopup/OrinNativePopup", "new com/orin/nativepopup/OrinNativePopup() !"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new bridge for each case, so that the removed plugin and earlier records do not carry
        // over.
        AndroidBridge bridge;
        engine::ScopedLogCapture log;
        const JResult result = c.call(bridge);
        EXPECT_FALSE(result.ok());
        // Finding the text at position 0 means the exception starts with it; what follows is left
        // open.
        EXPECT_EQ(result.exception.rfind(c.exception, 0), 0u) << result.exception;
        // A failed result can still be asked for its object and gives the null handle.
        EXPECT_TRUE(result.object().isNull());
        ASSERT_FALSE(bridge.calls().empty());
        // Looks at the last record because several cases make successful calls before the failing
        // one.
        EXPECT_EQ(bridge.calls().back().ToString(), c.recorded);
        EXPECT_TRUE(bridge.calls().back().failed);
        int errors = 0;
        for (const auto& line : log.lines()) errors += line.level == engine::LogLevel::Error;
        // Exactly one error line also shows that the set-up calls logged no errors.
        EXPECT_EQ(errors, 1);
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "AndroidBridge: " + std::string(c.recorded) + " threw " + result.exception));
        EXPECT_EQ(bridge.windowCutoutMode(), kCutoutModeDefault);
        EXPECT_TRUE(bridge.alerts().empty());
        // The null Runnable in particular must be rejected when posted, not queued to fail in a
        // later step.
        EXPECT_EQ(bridge.pendingUiTasks(), 0);
    }
}

}  // namespace
