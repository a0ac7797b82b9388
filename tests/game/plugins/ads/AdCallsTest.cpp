// The game's ad calls (game/gameplay/PluginCalls) reach the ad manager when one exists, and
// are recorded either way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AdsTestWorld.h"
#include "game/gameplay/PluginCalls.h"

namespace {

using game::PluginRequest;

// The list of requests outlives a single world, so each test clears it before and after; leftovers
// would change the counts in the next one. Here the world has no ad manager.
TEST(AdCallsTest, WithoutAManagerEveryCallIsRecordedAsSkipped) {
    game::ClearPluginRequests();
    adstest::AdsWorld w(false);
    int rewards = 0;
    game::ShowInterstitial(w.world, "Level_Complete");
    game::ShowRewardedVideo(w.world, "MainMenuRewarded", [&](const std::string&, const std::string&) { ++rewards; });
    game::ShowBanner(w.world);
    game::HideBanner(w.world);
    // Three seconds of frames pass so that a late SDK call or reward would still be caught.
    w.Run(3);
    const std::vector<PluginRequest> expected{{PluginRequest::Kind::Interstitial, "Level_Complete", false},
                                              {PluginRequest::Kind::RewardedVideo, "MainMenuRewarded", false},
                                              {PluginRequest::Kind::ShowBanner, "", false},
                                              {PluginRequest::Kind::HideBanner, "", false}};
    EXPECT_EQ(game::PluginRequests(), expected);
    EXPECT_TRUE(w.sdk.calls().empty());
    EXPECT_EQ(rewards, 0);
    game::ClearPluginRequests();
}

TEST(AdCallsTest, WithAManagerTheCallsReachIt) {
    game::ClearPluginRequests();
    adstest::AdsWorld w;
    w.Frames(3);
    std::vector<std::string> rewards;
    game::ShowBanner(w.world);
    EXPECT_TRUE(w.sdk.bannerVisible());
    game::HideBanner(w.world);
    EXPECT_FALSE(w.sdk.bannerVisible());

    game::ShowInterstitial(w.world, "Game_Over");
    // At 60 frames a second this is 96 frames, enough for the interstitial to be shown. The viewer
    // is set to manual, so the ad stays open until CloseAd.
    w.Run(1.6);
    EXPECT_EQ(w.sdk.shownInterstitials(), std::vector<std::string>{"Game_Over"});
    w.sdk.CloseAd();

    game::ShowRewardedVideo(w.world, "MainMenuRewarded",
                            [&](const std::string& state, const std::string&) { rewards.push_back(state); });
    // The call only opens the panel; the test then presses the yes button, and the reward is
    // looked for once FinishAd and two more frames have run.
    EXPECT_TRUE(w.rewardedPanel->activeSelf());
    w.ads->YesBtnForRewardedVideo();
    w.sdk.FinishAd();
    w.Frames(2);
    EXPECT_EQ(rewards, std::vector<std::string>{"incentivized_result_complete"});
    for (const PluginRequest& r : game::PluginRequests()) EXPECT_TRUE(r.delivered) << r.name;
    EXPECT_EQ(game::PluginRequests().size(), 4u);
    game::ClearPluginRequests();
}

TEST(AdCallsTest, AnUnknownPlacementIsLoggedAndSkipped) {
    engine::ScopedLogCapture log;
    game::ClearPluginRequests();
    adstest::AdsWorld w;
    w.Frames(3);
    // Placement names are case-sensitive: Level_Complete exists, level_complete does not. The
    // request is still recorded, but as not delivered.
    game::ShowInterstitial(w.world, "level_complete");
    w.Run(2);
    EXPECT_TRUE(w.sdk.shownInterstitials().empty());
    EXPECT_EQ(log.Count("PluginCalls: no ad placement is named \"level_complete\""), 1);
    ASSERT_EQ(game::PluginRequests().size(), 1u);
    EXPECT_FALSE(game::PluginRequests()[0].delivered);
    game::ClearPluginRequests();
}

}  // namespace
