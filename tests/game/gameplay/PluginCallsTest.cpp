// The game's seam into the plugin managers: analytics calls reach the manager when there is
// one and are recorded either way.
#include "game/gameplay/PluginCalls.h"

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "game/plugins/analytics/OrinAnalyticsManager.h"
#include "platform/analytics_service/AnalyticsService.h"

namespace game {
namespace {

TEST(PluginCalls, AnalyticsCallsReachTheManagerWhenThereIsOne) {
    ClearPluginRequests();
    engine::World world;
    LogEvent(world, "Skipped");
    LogFPSEvent(world);

    platform::analytics_service::ServiceSettings ready;
    ready.readiness = platform::analytics_service::ReadinessMode::AtOnce;
    auto& service = world.AddSystem<platform::analytics_service::AnalyticsService>(world, ready);
    auto* manager = world.CreateObject("OrinAnalyticsManager").AddComponent<OrinAnalyticsManager>();
    // As a configuration that enabled analytics leaves it.
    manager->_AnalyticsEnabled = true;
    manager->IntializeNetworks();
    LogEvent(world, "GamePlay_Pause_clk");
    LogFPSEvent(world);
    EXPECT_TRUE(manager->isCalculatingDeltaTime);

    EXPECT_EQ(PluginRequests(), (std::vector<PluginRequest>{{PluginRequest::Kind::Event, "Skipped", false},
                                                           {PluginRequest::Kind::FrameRateEvent, "", false},
                                                           {PluginRequest::Kind::Event, "GamePlay_Pause_clk", true},
                                                           {PluginRequest::Kind::FrameRateEvent, "", true}}));
    EXPECT_EQ(service.Count("GamePlay_Pause_clk"), 1);
    EXPECT_EQ(service.Count("Skipped"), 0);
    ClearPluginRequests();
}

}  // namespace
}  // namespace game
