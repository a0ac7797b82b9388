// A world with the mediation SDK simulator and an ad manager on a host object, its countdown
// overlay (label on the first child) and its rewarded-video panel, for the ad tests.
// AndroidWorld() gives one running on Android with the Android bridge, as an Android build has.
#pragma once

#include <string>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/ui/UI.h"
#include "game/plugins/ads/OrinAdsManager.h"
#include "platform/android/AndroidBridge.h"
#include "platform/mediation/MediationSdk.h"

namespace adstest {

inline constexpr double kFrame = 1.0 / 60.0;

struct AdsWorld {
    engine::World world;
    platform::mediation::MediationSdk& sdk = world.AddSystem<platform::mediation::MediationSdk>(world);
    engine::GameObject* host = nullptr;
    engine::GameObject* overlay = nullptr;
    engine::Text* countdown = nullptr;
    engine::GameObject* rewardedPanel = nullptr;
    game::OrinAdsManager* ads = nullptr;

    explicit AdsWorld(bool withManager = true) {
        world.AddSystem<engine::UISystem>(world);
        sdk.settings.interstitialLoadSeconds = 0;
        sdk.settings.viewer = {platform::mediation::ViewerBehaviour::Kind::Manual, 0};
        if (withManager) AddManager();
    }
    void AddManager() {
        host = &world.CreateObject("OrinAllPluginsDonotDestroy");
        world.DontDestroyOnLoad(*host);
        engine::GameObject& canvas = world.CreateObject("AdsCanvas", &host->transform());
        canvas.AddComponent<engine::Canvas>();
        overlay = &world.CreateObject("adsLoadingPanel", &canvas.transform());
        engine::GameObject& label = world.CreateObject("adsLoadingTxt", &overlay->transform());
        countdown = label.AddComponent<engine::Text>();
        overlay->SetActive(false);
        rewardedPanel = &world.CreateObject("rewardedVideoPanel", &canvas.transform());
        rewardedPanel->SetActive(false);
        ads = world.CreateObject("OrinAdsManager", &host->transform()).AddComponent<game::OrinAdsManager>();
        ads->_appKey = "test-app-key";
        ads->adsLoadingPanel = engine::HandleOf(overlay);
        ads->rewardedVideoPanel = engine::HandleOf(rewardedPanel);
    }
    // Runs on Android, with the bridge unless `withBridge` is false; the manager, when wanted,
    // is added after that.
    void MakeAndroid(bool withBridge = true) {
        world.application().platform = engine::RuntimePlatform::Android;
        if (withBridge) android = &world.AddSystem<platform::android::AndroidBridge>();
    }
    platform::android::AndroidBridge* android = nullptr;

    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Tick(kFrame);
    }
    // Runs whole frames covering `seconds` of real time.
    void Run(double seconds) { Frames(static_cast<int>(seconds / kFrame + 0.5)); }
};

}  // namespace adstest
