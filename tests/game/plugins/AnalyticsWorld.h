// A world as the splash scene sets it up for the plugin layer: the analytics service, the
// persistent plugin host with its server choice, the analytics manager and the play-time
// counter. Tests pick the service's readiness and the server, then call Launch (the first frame:
// the manager's download and launch events).
#pragma once

#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "game/plugins/ads/OrinAllPluginsDonotDestroy.h"
#include "game/plugins/ads/OrinConstants.h"
#include "game/plugins/analytics/ApplicationTimeCounter.h"
#include "game/plugins/analytics/OrinAnalyticsManager.h"
#include "platform/analytics_service/AnalyticsService.h"

namespace hrtest {

struct AnalyticsWorld {
    explicit AnalyticsWorld(platform::analytics_service::ReadinessMode readiness =
                                platform::analytics_service::ReadinessMode::AtOnce,
                            std::string status = "Available") {
        platform::analytics_service::ServiceSettings settings;
        settings.readiness = readiness;
        settings.status = std::move(status);
        service = &world.AddSystem<platform::analytics_service::AnalyticsService>(world, settings);
        world.application().identifier = "com.example.game";
        world.application().version = "1.0.3";
    }

    // Builds the host (server `domain`, whose base URL is `baseURL`) and its managers.
    void Build(game::DomainName domain, const std::string& baseURL, const std::filesystem::path& resources) {
        game::OrinConstants::ConfigureDomainURLs({baseURL, "", "", ""});
        world.BeginBatch();
        auto& hostObject = world.CreateObject("OrinAllPluginsDonotDestroy");
        host = hostObject.AddComponent<game::OrinAllPluginsDonotDestroy>();
        host->_domianNameURL = domain;
        auto& managerObject = world.CreateObject("OrinAnalyticsManager");
        managerObject.transform().SetParent(&hostObject.transform());
        manager = managerObject.AddComponent<game::OrinAnalyticsManager>();
        manager->resourcesFolder = resources;
        manager->requestTimeoutSeconds = timeoutSeconds;
        auto& counterObject = world.CreateObject("ApplicationTimeCounter");
        counterObject.transform().SetParent(&hostObject.transform());
        counter = counterObject.AddComponent<game::ApplicationTimeCounter>();
        world.EndBatch();
    }

    // The first frame: Start of the manager (the download, the launch events).
    void Launch() { world.Tick(0); }

    int timeoutSeconds = 10;
    engine::World world;
    platform::analytics_service::AnalyticsService* service = nullptr;
    game::OrinAllPluginsDonotDestroy* host = nullptr;
    game::OrinAnalyticsManager* manager = nullptr;
    game::ApplicationTimeCounter* counter = nullptr;
};

}  // namespace hrtest
