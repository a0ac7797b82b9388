// The plugin layer's native alert box and rate-us link, on Android (through the bridge) and on a
// desktop.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/plugins/crosspromo/CrossPromotionServerController.h"
#include "game/plugins/native/OrinNativeAlert.h"
#include "game/plugins/native/OrinNativeAlertAndroid.h"
#include "game/plugins/native/OrinNativePopup_Example.h"
#include "game/plugins/native/OrinNativeRateUs.h"
#include "platform/android/AndroidBridge.h"

namespace {

using game::OrinNativeAlertAndroid;
using platform::android::AndroidBridge;
using platform::android::BridgeCall;
using platform::android::JObject;
using platform::android::kNativePopupClass;

// The bridge lines one successful alert leaves, in order: fetch the activity, get its application
// context, create the plugin object, show the box. The message must come with its quotes already
// on, as the bridge logs string arguments quoted, while an object argument appears as @ and its
// class.
std::vector<std::string> AlertCalls(const std::string& quotedMessage) {
    return {
        "getStatic com/unity3d/player/UnityPlayer.currentActivity",
        "call com/unity3d/player/UnityPlayerActivity.getApplicationContext()",
        "new com/orin/nativepopup/OrinNativePopup()",
        "call com/orin/nativepopup/OrinNativePopup.showAlertBox(@android/app/Application, " + quotedMessage + ")",
    };
}

// A world with the bridge installed whatever the platform, so the desktop test can prove that the
// bridge is present and still gets no call. The member order matters: android is initialised from
// world and must be declared after it.
struct AndroidWorld {
    engine::World world;
    AndroidBridge& android = world.AddSystem<AndroidBridge>();
    explicit AndroidWorld(engine::RuntimePlatform platform = engine::RuntimePlatform::Android) {
        world.application().platform = platform;
        // The field is static and outlives each world, so an object left by an earlier test is
        // cleared here.
        OrinNativeAlertAndroid::nativePopup = {};
    }
};

std::vector<std::string> Messages(const AndroidBridge& android) {
    std::vector<std::string> out;
    for (const auto& alert : android.alerts()) out.push_back(alert.message);
    return out;
}

// Nothing is reused between alerts: two calls give two full sequences of four bridge lines and two
// distinct plugin objects, of which the static field keeps the later.
TEST(NativeAlert, OnAndroidEachCallCreatesAPluginObjectAndTheStaticHoldsTheLast) {
    AndroidWorld w;
    game::OrinNativeAlert::showAlertBox(w.world, "first");
    game::OrinNativeAlert::showAlertBox(w.world, "second");
    std::vector<std::string> expected = AlertCalls("\"first\"");
    for (const auto& line : AlertCalls("\"second\"")) expected.push_back(line);
    EXPECT_EQ(w.android.CallLines(), expected);

    // The results of the New calls, in call order, so created[0] belongs to the first message and
    // created[1] to the second.
    std::vector<JObject> created;
    for (const BridgeCall& call : w.android.calls())
        if (call.kind == BridgeCall::Kind::New) created.push_back(call.result);
    ASSERT_EQ(created.size(), 2u);
    EXPECT_NE(created[0], created[1]);
    EXPECT_EQ(w.android.ObjectCount(kNativePopupClass), 2);
    EXPECT_EQ(OrinNativeAlertAndroid::nativePopup, created[1]);
    // Each message was shown by the object created for it, with the application context.
    EXPECT_EQ(w.android.calls()[3].target, created[0]);
    // Each alert makes four calls and the showing one is the last of its four, hence indexes 3 and
    // 7.
    EXPECT_EQ(w.android.calls()[7].target, created[1]);
    EXPECT_EQ(Messages(w.android), (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(w.android.ClassOf(w.android.alerts()[0].context), platform::android::kApplicationClass);
}

// The line break in the message has to come out as the four characters \x0A, which keeps the
// message from spreading over two log lines.
TEST(NativeAlert, OnADesktopTheMessageIsOneLogLineAndNoBridgeCall) {
    engine::ScopedLogCapture log;
    AndroidWorld w(engine::RuntimePlatform::Desktop);
    game::OrinNativeAlert::showAlertBox(w.world, "Hello\nthere");
    EXPECT_TRUE(w.android.calls().empty());
    EXPECT_EQ(log.Count("OrinNativeAlert: Hello\\x0Athere (no device alert box on this platform)"), 1);
    EXPECT_EQ(log.lines().size(), 1u);
}

// Two separate failures, each giving one error and no exception to the caller: first a world on
// Android with no bridge system at all, then a bridge whose plugin class has been removed.
TEST(NativeAlert, AndroidWithoutTheBridgeOrThePluginIsOneErrorLine) {
    {
        engine::ScopedLogCapture log;
        engine::World world;
        world.application().platform = engine::RuntimePlatform::Android;
        game::OrinNativeAlert::showAlertBox(world, "x");
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].level, engine::LogLevel::Error);
        EXPECT_NE(log.lines()[0].text.find("no Android bridge"), std::string::npos);
    }
    {
        AndroidWorld w;
        w.android.RemoveNativePopupPlugin();
        // A non-null value planted beforehand. Without it the null check below would pass even if
        // the failed call never touched the field, because AndroidWorld has just cleared it.
        OrinNativeAlertAndroid::nativePopup = JObject{77};
        engine::ScopedLogCapture log;
        game::OrinNativeAlert::showAlertBox(w.world, "x");
        EXPECT_EQ(log.lines().size(), 1u);
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "java.lang.ClassNotFoundException: com/orin/nativepopup/OrinNativePopup"));
        EXPECT_TRUE(OrinNativeAlertAndroid::nativePopup.isNull()) << "the failed creation is what the field holds";
        // The bridge marks a failed call with a trailing exclamation mark. As this is the last
        // line, showAlertBox was not attempted on the null object.
        EXPECT_EQ(w.android.CallLines().back(), "new com/orin/nativepopup/OrinNativePopup() !");
        EXPECT_TRUE(w.android.alerts().empty());
    }
}

// Three frames pass first, to show that the component calls the bridge neither when it starts nor
// when it updates, but only when showPopup is called.
TEST(NativePopupExample, NothingAtStartAndShowPopupShowsTheTestMessage) {
    AndroidWorld w;
    auto* example = w.world.CreateObject("NativePopup").AddComponent<game::OrinNativePopup_Example>();
    for (int i = 0; i < 3; ++i) w.world.Tick(1.0 / 60);
    EXPECT_TRUE(w.android.calls().empty());
    example->showPopup();
    EXPECT_EQ(w.android.CallLines(), AlertCalls("\"This is testing message from unity\""));
    EXPECT_EQ(Messages(w.android), (std::vector<std::string>{"This is testing message from unity"}));
}

// On both platforms the market link is what gets opened and recorded. What differs is the address
// passed to the handler: Android gets the market link itself, a desktop gets the store prefix plus
// the identifier, and when no valid web address can be made the handler is not called and one
// error is logged.
TEST(NativeRateUs, OpensTheMarketPageAndHandsADesktopTheStoresWebPage) {
    const std::string play = "https://play.google.com/store/apps/details?id=";
    struct Case {
        const char* what;
        engine::RuntimePlatform platform;
        std::string identifier;
        std::optional<std::string> storePrefix;  // the cross-promotion store prefix; none: no controller
        std::optional<std::string> handed;       // what the front end's handler gets
        const char* errorText;                   // in the one error line; null: no error
    };
    // In the encoded case the identifier is escaped only for the web address: space becomes %20, /
    // becomes %2F, ? becomes %3F, & becomes %26 and # becomes %23, so none of them can end or
    // split the id parameter. The two cases with an unusable link differ in cause, one having a
    // prefix that is not http or https, the other an empty identifier.
    const std::vector<Case> cases = {
        {"android", engine::RuntimePlatform::Android, "com.example.game", std::nullopt,
         "market://details?id=com.example.game", nullptr},
        {"desktop", engine::RuntimePlatform::Desktop, "com.example.game", play, play + "com.example.game", nullptr},
        {"desktop, other store", engine::RuntimePlatform::Desktop, "com.example.game",
         std::string("http://127.0.0.1:8765/store/apps/details?id="),
         "http://127.0.0.1:8765/store/apps/details?id=com.example.game", nullptr},
        {"desktop, identifier encoded", engine::RuntimePlatform::Desktop, "com.x y/z?&#", play,
         play + "com.x%20y%2Fz%3F%26%23", nullptr},
        {"desktop, no store configured", engine::RuntimePlatform::Desktop, "com.example.game", std::nullopt,
         std::nullopt, "OrinNativeRateUs: no store address configured"},
        {"desktop, prefix not a web address", engine::RuntimePlatform::Desktop, "com.example.game",
         std::string("javascript:alert(1)//?id="), std::nullopt, "is not a store link of javascript:alert(1)//?id="},
        {"desktop, no identifier", engine::RuntimePlatform::Desktop, "", play, std::nullopt, "is not a store link of"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::World world;
        world.application().platform = c.platform;
        world.application().identifier = c.identifier;
        std::vector<std::string> handed;
        world.application().SetUrlHandler([&](const std::string& url) { handed.push_back(url); });
        if (c.storePrefix) {
            // The batch stays open until the prefix is set and the component is disabled, so the
            // controller is fully configured when the batch ends.
            world.BeginBatch();
            auto* links = world.CreateObject("CrossPromotionServerController").AddComponent<game::CrossPromotionServerController>();
            links->googleStoreBaseURL = *c.storePrefix;
            links->SetEnabled(false);  // its server requests are not this test's
            world.EndBatch();
        }
        // Capture starts after the setup, so the counts below cover only what openNativeRateUs
        // logs.
        engine::ScopedLogCapture log;
        game::OrinNativeRateUs::openNativeRateUs(world);
        // Holds for every case, including those that end in an error: the recorded link carries
        // the identifier unescaped, even when it is empty.
        EXPECT_EQ(world.application().openedUrls(), (std::vector<std::string>{"market://details?id=" + c.identifier}));
        EXPECT_EQ(handed, c.handed ? std::vector<std::string>{*c.handed} : std::vector<std::string>{});
        if (c.errorText) {
            ASSERT_EQ(log.lines().size(), 1u);
            EXPECT_EQ(log.lines()[0].level, engine::LogLevel::Error);
            EXPECT_NE(log.lines()[0].text.find(c.errorText), std::string::npos) << log.lines()[0].text;
        } else {
            EXPECT_TRUE(log.lines().empty());
        }
    }
}

}  // namespace
