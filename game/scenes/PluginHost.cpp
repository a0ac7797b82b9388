/*
 * Each part is created on its own child object and parented to the host before the next one is
 * made, so the host's transform carries them all. The splash document and the settings are read
 * here once and copied into the components. The ad and cross-promotion parts come last, because
 * the final call joins them.
 */
#include "game/scenes/PluginHost.h"

#include "engine/core/GameObject.h"
#include "game/plugins/ads/OrinAllPluginsDonotDestroy.h"
#include "game/plugins/ads/OrinConstants.h"
#include "game/plugins/analytics/ApplicationTimeCounter.h"
#include "game/plugins/analytics/OrinAnalyticsManager.h"
#include "game/plugins/crosspromo/CrossPromoAdLink.h"
#include "game/scenes/AdsScreens.h"
#include "game/scenes/CrossPromoScene.h"

namespace game {

void BuildPluginHost(engine::World& world, const AppSettings& settings, const std::filesystem::path& contentDir,
                     const nlohmann::json* splashContent, UiBuilder& ui) {
    // This test must stay ahead of the first CreateObject, or a later scene would add a second
    // host.
    if (OrinAllPluginsDonotDestroy::instance(world)) return;
    auto& hostObject = world.CreateObject("OrinAllPluginsDonotDestroy");
    auto* host = hostObject.AddComponent<OrinAllPluginsDonotDestroy>();
    host->_domianNameURL = DomainNameFromString(settings.domain).value_or(DomainName::NONE);

    auto& managerObject = world.CreateObject("OrinAnalyticsManager");
    managerObject.transform().SetParent(&hostObject.transform());
    auto* manager = managerObject.AddComponent<OrinAnalyticsManager>();
    manager->resourcesFolder = contentDir;
    if (splashContent)
        if (auto it = splashContent->find("pluginHost"); it != splashContent->end() && it->is_object())
            manager->requestTimeoutSeconds = static_cast<int>(ui.ReadNumber(
                *it, "pluginHost", "analyticsTimeoutSeconds", manager->requestTimeoutSeconds, 1, 60));

    auto& counterObject = world.CreateObject("ApplicationTimeCounter");
    counterObject.transform().SetParent(&hostObject.transform());
    counterObject.AddComponent<ApplicationTimeCounter>();

    AddAdsManager(world, hostObject, settings, contentDir);
    BuildCrossPromotion(world, settings, contentDir, hostObject.transform());
    // Gets only the world, so what it joins must already be in it.
    LinkCrossPromoToAds(world);
}

}  // namespace game
