/*
 * Drives MediationSdk through a ticked world and checks what it reports, what it draws and which
 * state it exposes. The fixture writes SDK events into one list of strings, so a test sets the
 * outcome it wants in the settings, makes its calls, ticks, and then reads that list. Events
 * arrive on a tick after the call that caused them, which is why checks stand on both sides of a
 * tick. Ads and banners are found in the world by object name and operated through their buttons.
 * The last test needs no world and covers the event type by itself.
 */
#include "platform/mediation/MediationSdk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/ui/UI.h"

namespace {

using platform::mediation::MediationSdk;
using platform::mediation::SdkError;
using platform::mediation::SdkPlacement;
using platform::mediation::ViewerBehaviour;

constexpr double kFrame = 1.0 / 60.0;

// The world is declared before the SDK reference because members are initialised in order and the
// SDK is created inside that world. The UI system joins only in the constructor body, after the
// SDK already exists.
struct SdkFixture : ::testing::Test {
    engine::World world;
    MediationSdk& sdk = world.AddSystem<MediationSdk>(world);
    std::vector<std::string> seen;

    SdkFixture() {
        world.AddSystem<engine::UISystem>(world);
        auto& e = sdk.events;
        e.InterstitialAdReadyEvent.Subscribe([this] { seen.push_back("ready"); });
        // The load failure keeps its code so that a test can tell which failure came. The other
        // failure handlers record only that they ran.
        e.InterstitialAdLoadFailedEvent.Subscribe([this](const SdkError& err) { seen.push_back("loadFailed " + std::to_string(err.code)); });
        e.InterstitialAdOpenedEvent.Subscribe([this] { seen.push_back("opened"); });
        e.InterstitialAdShowSucceededEvent.Subscribe([this] { seen.push_back("showSucceeded"); });
        e.InterstitialAdShowFailedEvent.Subscribe([this](const SdkError&) { seen.push_back("showFailed"); });
        e.InterstitialAdClosedEvent.Subscribe([this] { seen.push_back("closed"); });
        e.RewardedVideoAdOpenedEvent.Subscribe([this] { seen.push_back("rvOpened"); });
        e.RewardedVideoAdEndedEvent.Subscribe([this] { seen.push_back("rvEnded"); });
        e.RewardedVideoAdRewardedEvent.Subscribe([this](const SdkPlacement& p) { seen.push_back("rvRewarded " + p.placementName); });
        e.RewardedVideoAdClosedEvent.Subscribe([this] { seen.push_back("rvClosed"); });
        e.RewardedVideoAdShowFailedEvent.Subscribe([this](const SdkError&) { seen.push_back("rvShowFailed"); });
        e.BannerAdLoadedEvent.Subscribe([this] { seen.push_back("bannerLoaded"); });
        e.BannerAdLoadFailedEvent.Subscribe([this](const SdkError&) { seen.push_back("bannerFailed"); });
    }
    // Adding 0.5 rounds to the nearest frame, so a quotient just under a whole number doesn't lose
    // one: 0.9 s gives 54 frames and 0.2 s gives 12.
    void Run(double seconds) {
        const int frames = static_cast<int>(seconds / kFrame + 0.5);
        for (int i = 0; i < frames; ++i) world.Tick(kFrame);
    }
    // Matches a whole entry, so a reward counts only with its placement name. It says nothing of
    // order or repeats; tests that care about those compare the full list.
    bool Saw(const std::string& what) const { return std::find(seen.begin(), seen.end(), what) != seen.end(); }
};

TEST_F(SdkFixture, EventsAreRaisedInALaterFrameNeverInsideTheCall) {
    // Without fill the load fails, with code 509 below.
    sdk.settings.interstitialFill = false;
    sdk.LoadInterstitial();
    sdk.LoadBanner(platform::mediation::BannerSize::Banner, platform::mediation::BannerPosition::Top, "Orin_Banner");
    EXPECT_TRUE(seen.empty());
    EXPECT_FALSE(sdk.bannerLoaded());
    world.Tick(kFrame);
    // Both results land in the same tick, in the order in which the calls were made.
    EXPECT_EQ(seen, (std::vector<std::string>{"loadFailed 509", "bannerLoaded"}));
    EXPECT_TRUE(sdk.bannerLoaded());
}

TEST_F(SdkFixture, InterstitialIsReadyAfterItsLoadLatencyAndShowsOnceUnderItsPlacement) {
    sdk.settings.interstitialLoadSeconds = 1;
    sdk.LoadInterstitial();
    // 54 frames stay short of the one-second latency; the next 12 bring the total to 66, or 1.1 s.
    Run(0.9);
    EXPECT_FALSE(sdk.IsInterstitialReady());
    Run(0.2);
    EXPECT_TRUE(sdk.IsInterstitialReady());
    world.Tick(kFrame);
    EXPECT_TRUE(Saw("ready"));

    // A manual viewer leaves the ad open until its button is clicked, so the steps below can look
    // at it for as long as they need.
    sdk.settings.viewer = {ViewerBehaviour::Kind::Manual, 0};
    sdk.ShowInterstitial("Level_Complete");
    // Showing uses up the loaded interstitial at once, without waiting for a tick.
    EXPECT_FALSE(sdk.IsInterstitialReady());
    EXPECT_EQ(sdk.shownPlacement(), "Level_Complete");
    ASSERT_FALSE(world.FindAllByName("MediationTestAd").empty());
    engine::GameObject* label = world.FindAllByName("placementTxt").at(0);
    EXPECT_EQ(label->GetComponent<engine::Text>()->text, "Level_Complete");
    world.Tick(kFrame);
    EXPECT_TRUE(Saw("opened"));
    EXPECT_TRUE(Saw("showSucceeded"));

    sdk.ShowInterstitial("Game_Over");  // none ready and one on screen
    world.Tick(kFrame);
    EXPECT_TRUE(Saw("showFailed"));
    // The refused show leaves no trace in the list of shown placements.
    EXPECT_EQ(sdk.shownInterstitials(), std::vector<std::string>{"Level_Complete"});

    engine::GameObject* close = world.FindAllByName("closeAdBtn").at(0);
    ASSERT_TRUE(close->GetComponent<engine::Button>()->Click());
    // The click is accepted immediately, but its closed event still waits for the next tick.
    EXPECT_FALSE(Saw("closed"));
    world.Tick(kFrame);
    EXPECT_TRUE(Saw("closed"));
    EXPECT_TRUE(world.FindAllByName("MediationTestAd").empty());
    EXPECT_EQ(sdk.shownPlacement(), "");
}

TEST_F(SdkFixture, ViewerBehaviourEndsTheShownAd) {
    struct Case {
        ViewerBehaviour viewer;
        double runFor;
        bool rewarded;
        bool closed;
    };
    // A finishing viewer earns the reward and closes at 2 s, so 1.9 s shows neither and 2.1 s
    // shows both. One who closes at 1 s gets no reward, and a manual one still has the ad open
    // after 30 s.
    const Case cases[] = {
        {{ViewerBehaviour::Kind::Finish, 2}, 1.9, false, false},
        {{ViewerBehaviour::Kind::Finish, 2}, 2.1, true, true},
        {{ViewerBehaviour::Kind::Close, 1}, 1.1, false, true},
        {{ViewerBehaviour::Kind::Manual, 0}, 30, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.viewer.kind) * 100 + c.runFor);
        seen.clear();
        // An earlier case can leave its ad open, as the 1.9 s one does. Closing it and ticking
        // lets its closed event out, and the second clear drops that event; otherwise it would
        // pass for this case's own.
        sdk.CloseAd();
        world.Tick(kFrame);
        seen.clear();
        sdk.settings.viewer = c.viewer;
        sdk.ShowRewardedVideo("MainMenuRewarded");
        Run(c.runFor);
        EXPECT_EQ(Saw("rvRewarded MainMenuRewarded"), c.rewarded);
        EXPECT_EQ(Saw("rvClosed"), c.closed);
        EXPECT_TRUE(Saw("rvOpened"));
    }
}

TEST_F(SdkFixture, RewardedTestAdCountsDownBeforeItCanBeFinished) {
    sdk.settings.viewer = {ViewerBehaviour::Kind::Manual, 0};
    sdk.settings.rewardedLengthSeconds = 3;
    sdk.ShowRewardedVideo("MainMenuRewarded");
    auto* finish = world.FindAllByName("finishAdBtn").at(0)->GetComponent<engine::Button>();
    auto* label = world.FindAllByName("finishAdTxt").at(0)->GetComponent<engine::Text>();
    EXPECT_EQ(label->text, "Reward in 3");
    EXPECT_FALSE(finish->Click());
    Run(1.5);
    // The label rounds the remaining time up: 3 - 1.5 leaves 1.5 s, shown as 2. A further 1.6 s
    // makes 3.1 s in all, past the end of the countdown.
    EXPECT_EQ(label->text, "Reward in 2");
    Run(1.6);
    EXPECT_EQ(label->text, "Finish");
    EXPECT_TRUE(finish->Click());
    world.Tick(kFrame);
    // The full list is compared because order matters here: the end and the reward are reported
    // before the close.
    EXPECT_EQ(seen, (std::vector<std::string>{"rvOpened", "rvEnded", "rvRewarded MainMenuRewarded", "rvClosed"}));
}

TEST_F(SdkFixture, UnavailableRewardedAndFailingBannerReportThroughEvents) {
    sdk.settings.rewardedAvailable = false;
    sdk.settings.bannerLoads = false;
    EXPECT_FALSE(sdk.IsRewardedVideoAvailable());
    sdk.ShowRewardedVideo("MainMenuRewarded");
    sdk.LoadBanner(platform::mediation::BannerSize::Banner, platform::mediation::BannerPosition::Top, "Orin_Banner");
    // Asking for display doesn't make a failed load visible.
    sdk.DisplayBanner();
    world.Tick(kFrame);
    EXPECT_EQ(seen, (std::vector<std::string>{"rvShowFailed", "bannerFailed"}));
    EXPECT_FALSE(sdk.bannerVisible());
    EXPECT_TRUE(world.FindAllByName("MediationTestAd").empty());
}

// The test banner's strip, or null when none is drawn.
engine::GameObject* BannerStrip(engine::World& world) {
    // An object that is inactive, itself or through a parent, counts as not drawn, so a hidden
    // banner may keep its strip object.
    for (engine::GameObject* o : world.FindAllByName("bannerStrip"))
        if (o->activeInHierarchy()) return o;
    return nullptr;
}

TEST_F(SdkFixture, ADisplayedLoadedBannerIsDrawnAtItsPositionUntilHiddenOrDestroyed) {
    using platform::mediation::BannerPosition;
    const engine::Screen screen = world.GetSystem<engine::UISystem>()->screen();
    // An empty scene to switch to further down, where the banner has to survive the load.
    world.RegisterScene(0, "Empty", [](engine::World&) {});
    for (const BannerPosition position : {BannerPosition::Top, BannerPosition::Bottom}) {
        SCOPED_TRACE(position == BannerPosition::Top ? "top" : "bottom");
        sdk.LoadBanner(platform::mediation::BannerSize::Banner, position, "Orin_Banner");
        sdk.DisplayBanner();  // asked before the load lands: drawn once it does
        EXPECT_TRUE(sdk.bannerLoading());
        world.Tick(kFrame);
        engine::GameObject* strip = BannerStrip(world);
        ASSERT_NE(strip, nullptr);
        EXPECT_FALSE(sdk.bannerLoading());
        EXPECT_EQ(world.FindAllByName("bannerTxt").at(0)->GetComponent<engine::Text>()->text, "Test banner: Orin_Banner");
        const engine::Rect r = engine::GetScreenRect(*strip);
        EXPECT_NEAR(r.center().x, screen.width / 2.0f, 1);
        // Screen y grows upwards, so a top banner's upper edge lies at the screen height and a
        // bottom banner's lower edge at 0.
        if (position == BannerPosition::Top) EXPECT_NEAR(r.max().y, static_cast<float>(screen.height), 1);
        else EXPECT_NEAR(r.y, 0, 1);
        // Under a full-screen ad, over the game's screens; taps go through it.
        const engine::Vec2 centre = r.center();
        EXPECT_EQ(world.GetSystem<engine::UISystem>()->Raycast(centre), nullptr);

        sdk.HideBanner();
        world.Tick(kFrame);
        EXPECT_EQ(BannerStrip(world), nullptr);
        EXPECT_TRUE(sdk.bannerHidden());
        // A hidden banner comes back without another load.
        sdk.DisplayBanner();
        world.Tick(kFrame);
        EXPECT_NE(BannerStrip(world), nullptr);
        ASSERT_TRUE(world.LoadSceneNow("Empty"));  // kept across scene loads
        EXPECT_NE(BannerStrip(world), nullptr);
        // The second round of the loop loads again after this, so a destroyed banner must also be
        // loadable anew.
        sdk.DestroyBanner();
        world.Tick(kFrame);
        EXPECT_EQ(BannerStrip(world), nullptr);
        EXPECT_TRUE(sdk.bannerDestroyed());
    }
}

TEST_F(SdkFixture, TheShownBannerIsReportedAsTheReservedStripAndMovesWhenLoadedAtTheOtherEdge) {
    using platform::mediation::BannerPosition;
    using Edge = engine::ReservedStrip::Edge;
    engine::UISystem& ui = *world.GetSystem<engine::UISystem>();
    for (const engine::Screen screen : {engine::Screen{800, 600}, engine::Screen{2560, 1080}}) {
        SCOPED_TRACE(std::to_string(screen.width) + "x" + std::to_string(screen.height));
        ui.SetScreen(screen);
        // A default strip means nothing is reserved. On the second screen this also shows that the
        // first round left nothing behind.
        EXPECT_EQ(ui.reservedStrip(), engine::ReservedStrip{});
        sdk.LoadBanner(platform::mediation::BannerSize::Banner, BannerPosition::Top, "Orin_Banner");
        sdk.DisplayBanner();
        world.Tick(kFrame);
        ASSERT_NE(BannerStrip(world), nullptr);
        const engine::Rect top = engine::GetScreenRect(*BannerStrip(world));
        EXPECT_EQ(sdk.bannerStrip(), (engine::ReservedStrip{Edge::Top, top.height}));
        EXPECT_EQ(ui.reservedStrip(), sdk.bannerStrip());
        // As high against the window's shorter side on every shape: 60 units of 720.
        EXPECT_NEAR(top.height, 60.0f * std::min(screen.width / 1280.0f, screen.height / 720.0f), 0.01f);

        // Loaded again at the bottom while shown: drawn and reported there from the next frame.
        sdk.LoadBanner(platform::mediation::BannerSize::Banner, BannerPosition::Bottom, "Orin_Banner");
        world.Tick(kFrame);
        world.Tick(kFrame);
        ASSERT_NE(BannerStrip(world), nullptr);
        EXPECT_NEAR(engine::GetScreenRect(*BannerStrip(world)).y, 0, 0.01f);
        EXPECT_EQ(ui.reservedStrip(), (engine::ReservedStrip{Edge::Bottom, top.height}));
        // The old strip must not linger beside the new one.
        EXPECT_EQ(world.FindAllByName("bannerStrip").size(), 1u);

        // Loaded again at the top and hidden before that load lands: nothing is drawn or kept.
        sdk.LoadBanner(platform::mediation::BannerSize::Banner, BannerPosition::Top, "Orin_Banner");
        // Hiding withdraws the earlier display request, so the load that lands afterwards must not
        // bring the strip back.
        sdk.HideBanner();
        world.Tick(kFrame);
        world.Tick(kFrame);
        EXPECT_EQ(BannerStrip(world), nullptr);
        EXPECT_EQ(sdk.bannerStrip(), engine::ReservedStrip{});
        EXPECT_EQ(ui.reservedStrip(), engine::ReservedStrip{});
    }
}

TEST_F(SdkFixture, ABannerDestroyedBeforeItsLoadLandsStaysUnloaded) {
    sdk.LoadBanner(platform::mediation::BannerSize::Banner, platform::mediation::BannerPosition::Top, "Orin_Banner");
    // Destroying cancels the pending load, and the display request after it has nothing to show.
    // Two ticks give a load that wasn't cancelled time to land and be noticed.
    sdk.DestroyBanner();
    sdk.DisplayBanner();
    world.Tick(kFrame);
    world.Tick(kFrame);
    EXPECT_FALSE(sdk.bannerLoaded());
    EXPECT_FALSE(Saw("bannerLoaded"));
    EXPECT_EQ(BannerStrip(world), nullptr);

    sdk.settings.bannerLoads = false;
    sdk.LoadBanner(platform::mediation::BannerSize::Banner, platform::mediation::BannerPosition::Top, "Orin_Banner");
    // Starting a new load clears the destroyed state straight away, even though this load is going
    // to fail.
    EXPECT_FALSE(sdk.bannerDestroyed());
    world.Tick(kFrame);
    EXPECT_TRUE(sdk.bannerLoadFailed());
    EXPECT_FALSE(sdk.bannerLoading());
    EXPECT_EQ(BannerStrip(world), nullptr);
}

TEST_F(SdkFixture, AppKeyIsNeverLoggedNorRecorded) {
    // Has to exist before Init so that it captures whatever Init logs.
    engine::ScopedLogCapture log;
    sdk.Init("SECRET-KEY-123");
    sdk.ValidateIntegration();
    sdk.OnApplicationPause(true);
    world.Tick(kFrame);
    EXPECT_TRUE(sdk.initialized());
    EXPECT_EQ(log.Count("SECRET-KEY-123"), 0);
    EXPECT_TRUE(log.Contains("integration check"));
    // Searching for the first part of the key also catches a shortened copy of it.
    for (const auto& call : sdk.calls()) EXPECT_EQ(call.argument.find("SECRET"), std::string::npos);
    EXPECT_EQ(sdk.calls().back(), (platform::mediation::SdkCall{"pause", "True"}));
}

TEST_F(SdkFixture, AvailabilityChangeIsAnnounced) {
    bool last = false;
    int count = 0;
    sdk.events.RewardedVideoAvailabilityChangedEvent.Subscribe([&](bool v) { last = v, ++count; });
    sdk.Init("k");
    world.Tick(kFrame);
    // The initial availability is announced once after Init, although the setting was not touched.
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(last);
    sdk.settings.rewardedAvailable = false;
    // The setting is changed directly, with no call to the SDK, so ticking has to pick it up. The
    // count of 2 also shows that an unchanged value isn't announced again.
    world.Tick(kFrame);
    world.Tick(kFrame);
    EXPECT_EQ(count, 2);
    EXPECT_FALSE(last);
}

TEST(SdkEventTest, UnsubscribedHandlersAreNotCalled) {
    platform::mediation::SdkEvent<int> event;
    int a = 0, b = 0;
    const auto ia = event.Subscribe([&](int v) { a += v; });
    event.Subscribe([&](int v) { b += v; });
    event.Raise(2);
    event.Unsubscribe(ia);
    event.Raise(3);
    // The first handler got only the 2; the second got 2 + 3 = 5.
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 5);
    EXPECT_EQ(event.subscriberCount(), 1);
}

}  // namespace
