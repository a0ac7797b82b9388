// The host builds an Android world when the settings say "Android": the bridge is there and the
// ad manager's start lays the window out of the display cut-out; a desktop world has no bridge.
#include "apps/herorescue/GameHost.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/GameObject.h"
#include "game/scenes/AdsScreens.h"
#include "platform/android/AndroidBridge.h"

namespace {

void BuildAdHost(engine::World& world) {
    engine::GameObject& host = world.CreateObject("OrinAllPluginsDonotDestroy");
    game::AddAdsManager(world, host, game::AppSettings{}, std::string(HR_SOURCE_DIR) + "/assets");
}

TEST(AndroidHost, TheSettingsPlatformDecidesWhetherTheWorldHasTheBridge) {
    for (const char* platformName : {"Android", "Desktop"}) {
        SCOPED_TRACE(platformName);
        app::HostConfig config;
        config.seed = 1;
        config.settings.platform = platformName;
        config.startScene = "AdHost";
        config.extraScenes = [](engine::World& w) { w.RegisterScene("AdHost", BuildAdHost); };
        app::GameHost host(config);
        std::string error;
        ASSERT_TRUE(host.Launch(error)) << error;
        host.Frame(1.0 / 60);
        platform::android::AndroidBridge* android = platform::android::AndroidBridge::Of(host.world());
        if (std::string(platformName) == "Desktop") {
            EXPECT_EQ(host.world().application().platform, engine::RuntimePlatform::Desktop);
            EXPECT_EQ(android, nullptr);
            continue;
        }
        EXPECT_EQ(host.world().application().platform, engine::RuntimePlatform::Android);
        ASSERT_NE(android, nullptr);
        EXPECT_EQ(android->windowCutoutMode(), platform::android::kCutoutModeNever);
    }
}

}  // namespace
