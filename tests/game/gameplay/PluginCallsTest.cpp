// The game's seam into the plugin managers: analytics calls reach the manager when there is
// one and are recorded either way, in one list with the ad calls (which reach the ad manager:
// tests/game/plugins/ads/AdCallsTest.cpp).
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

TEST(PluginCalls, AdAndAnalyticsCallsShareOneListInCallOrder) {
    ClearPluginRequests();
    engine::World world;
    platform::analytics_service::ServiceSettings ready;
    ready.readiness = platform::analytics_service::ReadinessMode::AtOnce;
    world.AddSystem<platform::analytics_service::AnalyticsService>(world, ready);
    auto* manager = world.CreateObject("OrinAnalyticsManager").AddComponent<OrinAnalyticsManager>();
    manager->_AnalyticsEnabled = true;
    manager->IntializeNetworks();
    // An analytics manager and no ad manager: the ad calls are recorded as not delivered.
    ShowInterstitial(world, "Level_Complete");
    LogEvent(world, "GamePlay_Pause_clk");
    ShowBanner(world);
    EXPECT_EQ(PluginRequests(), (std::vector<PluginRequest>{{PluginRequest::Kind::Interstitial, "Level_Complete", false},
                                                           {PluginRequest::Kind::Event, "GamePlay_Pause_clk", true},
                                                           {PluginRequest::Kind::ShowBanner, "", false}}));
    EXPECT_EQ(RequestedInterstitials(), std::vector<std::string>{"Level_Complete"});
    EXPECT_EQ(LoggedEvents(), std::vector<std::string>{"GamePlay_Pause_clk"});
    ClearPluginRequests();
}

}  // namespace
}  // namespace game
