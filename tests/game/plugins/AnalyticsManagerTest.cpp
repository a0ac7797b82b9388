// The analytics manager's gateway rules: event names, refusal before the creation step, the
// disabled drop, events held until the service is ready, the debug echo, readiness from the service's worker, the
// frame-rate measurement and the quit events.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <thread>

#include "engine/core/Log.h"
#include "game/plugins/analytics/OrinAnalyticsServerController.h"
#include "tests/game/plugins/AnalyticsWorld.h"
#include "tests/support/TestSupport.h"

namespace {

using game::OrinAnalyticsEvent;
using game::OrinAnalyticsManager;
using platform::analytics_service::ReadinessMode;

// Prefix that the manager's own debug lines carry in the log. Messages written straight to the
// engine log come without it.
const std::string M = "OrinLogsManager: OrinAnalyticsManager: ";

// Members whose name has no number in it are given one here and there, such as 5 for DomainName
// and 9 for ShopOpen, to show that it is ignored. The two casts at the end lie outside the
// enumeration and must give a fixed name.
TEST(OrinAnalyticsEventNames, EveryMemberAndAValueOutsideTheTable) {
    struct Case {
        OrinAnalyticsEvent event;
        int number;
        const char* name;
    };
    const Case cases[] = {
        {OrinAnalyticsEvent::DomainName, 5, "DomainName"},
        {OrinAnalyticsEvent::VersionNo, 0, "VersionNo"},
        {OrinAnalyticsEvent::GameLaunch, 0, "GameLaunch"},
        {OrinAnalyticsEvent::PlayBtn, 0, "play_btn_click"},
        {OrinAnalyticsEvent::SettingsBtn, 0, "settings_btn_click"},
        {OrinAnalyticsEvent::RateUsBtn, 0, "rateus_btn_click"},
        {OrinAnalyticsEvent::RateUsInGame, 0, "rateus_in_game"},
        {OrinAnalyticsEvent::RateUsYes, 0, "rateus_yes"},
        {OrinAnalyticsEvent::RateUsNo, 0, "rateus_no"},
        {OrinAnalyticsEvent::MoreGamesBtn, 0, "moregames_btn_click"},
        {OrinAnalyticsEvent::ExitBtn, 0, "exit_btn_click"},
        {OrinAnalyticsEvent::HelpBtn, 0, "help_ban_click"},
        {OrinAnalyticsEvent::ShopOpen, 9, "shop_open"},
        {OrinAnalyticsEvent::WatchVideoUnlockLvl, 0, "watch_video_UnlockLVL"},
        {OrinAnalyticsEvent::WatchVideoEarnCoins, 0, "watch_video_EarnCoins"},
        {OrinAnalyticsEvent::PlayerPurchased, 2, "player_2_purchased"},
        {OrinAnalyticsEvent::PlayerSelect, 3, "player_3_selected"},
        {OrinAnalyticsEvent::VehiclePurchased, 4, "vehicle_4_purchased"},
        {OrinAnalyticsEvent::VehicleSelect, 5, "vehicle_5_selected"},
        {OrinAnalyticsEvent::WeaponPurchased, 6, "weapon_6_purchased"},
        {OrinAnalyticsEvent::WeaponSelect, 7, "weapon_7_selected"},
        {OrinAnalyticsEvent::ToolPurchased, 8, "tool_8_purchased"},
        {OrinAnalyticsEvent::ToolSelect, 9, "tool_9_selected"},
        {OrinAnalyticsEvent::ItemPurchased, 10, "item_10_purchased"},
        {OrinAnalyticsEvent::ItemSelect, 11, "item_11_selected"},
        {OrinAnalyticsEvent::LevelPlay, 12, "level_12_play"},
        {OrinAnalyticsEvent::LevelFailed, 13, "level_13_failed"},
        {OrinAnalyticsEvent::LevelComplete, 3, "level_3_complete"},
        {OrinAnalyticsEvent::GameModeSelected, 1, "gamemode_1_selected"},
        {OrinAnalyticsEvent::OnApplicationPause, 0, "OnApplicationPause"},
        {OrinAnalyticsEvent::OnApplicationResume, 0, "OnApplicationResume"},
        {OrinAnalyticsEvent::OnApplicationQuit, 0, "OnApplicationQuit"},
        {static_cast<OrinAnalyticsEvent>(32), 1, "unrecognized"},
        {static_cast<OrinAnalyticsEvent>(-1), 1, "unrecognized"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OrinAnalyticsManager::getStringFromEventType(c.event, c.number), c.name) << static_cast<int>(c.event);
}

// A half goes to the even neighbour: 58.5 gives 58 but 59.5 gives 60, and 0.5 gives 0. Ordinary
// rounding away from zero would fail on 58.5 and 0.5, while 60.49 and 60.51 check both sides of a
// half.
TEST(OrinAnalyticsEventNames, FrameRatesRoundHalvesToEven) {
    const std::pair<float, const char*> cases[] = {{58.5f, "FPS_58"}, {59.5f, "FPS_60"}, {60.49f, "FPS_60"},
                                                   {60.51f, "FPS_61"}, {0.5f, "FPS_0"},   {1.5f, "FPS_2"},
                                                   {30.0f, "FPS_30"}};
    for (const auto& [rate, name] : cases) EXPECT_EQ(OrinAnalyticsManager::FPSEventName(rate), name) << rate;
}

// A world whose configuration came from a document with analytics enabled.
struct Enabled : hrtest::AnalyticsWorld {
    // The order inside is fixed: the document must be on disk before Build() is given its folder,
    // and Launch() comes last. By the time the constructor returns, the launch has already
    // produced its own two events, which the tests have to count in.
    explicit Enabled(ReadinessMode readiness, bool debug = false, std::string status = "Available")
        : AnalyticsWorld(readiness, std::move(status)) {
        // The debug flag is spliced in as a bare true or false, so the document stays valid JSON
        // with a boolean rather than a string.
        hrtest::WriteFile(resources / "AnalyticsData.json",
                          std::string(R"({"AnalyticsEnabled": true, "DebugMode": )") + (debug ? "true" : "false") +
                              R"(, "AnalyticsIDs": {"FlurryID": "F", "OneSignalID": ""}})");
        // A server that is not there: the packaged copy applies.
        Build(game::DomainName::DOMAIN_1, "http://127.0.0.1:1/", resources.path());
        Launch();
    }
    // As a member it is created after the base class but before the constructor's body, so its
    // path is ready when the document is written.
    hrtest::TempDir resources;
};

TEST(OrinAnalyticsManager, NumberedEventsAreSentWithTheMagnitude) {
    Enabled a(ReadinessMode::AtOnce);
    ASSERT_TRUE(a.manager->_AnalyticsEnabled);
    a.manager->LogEvent(OrinAnalyticsEvent::LevelFailed, -4);
    a.manager->LogEvent(OrinAnalyticsEvent::LevelComplete, 3);
    a.manager->LogEvent(OrinAnalyticsEvent::ShopOpen, 9);
    a.manager->LogEvent(OrinAnalyticsEvent::WatchVideoEarnCoins);
    // The magnitude of INT_MIN is 2147483648, one more than an int can hold, so the name proves
    // that it is worked out in a wider type.
    a.manager->LogEvent(OrinAnalyticsEvent::LevelPlay, INT_MIN);
    a.manager->LogEvent(static_cast<OrinAnalyticsEvent>(99), 1);
    std::vector<std::string> names;
    // Compares the whole list and not single counts, so order, extra events and the two launch
    // events at its head are all checked.
    for (const auto& e : a.service->events()) names.push_back(e.name);
    EXPECT_EQ(names, (std::vector<std::string>{"GameLaunch_com.example.game", "VersionNo_1.0.3", "level_4_failed",
                                               "level_3_complete", "shop_open", "watch_video_EarnCoins",
                                               "level_2147483648_play", "unrecognized"}));
}

TEST(OrinAnalyticsManager, AManagerThatDidNotRunItsCreationStepRefusesEvents) {
    Enabled a(ReadinessMode::AtOnce);
    auto& sleeping = a.world.CreateObject("Inactive");
    // The object is switched off before the component is added, so the manager's creation step
    // does not run.
    sleeping.SetActive(false);
    auto* manager = sleeping.AddComponent<OrinAnalyticsManager>();
    // Analytics are switched on by hand, so the refusal can only come from the missing creation
    // step and not from the disabled check.
    manager->_AnalyticsEnabled = true;
    engine::ScopedLogCapture log;
    manager->LogEvent("Refused");
    manager->LogFPSEvent();
    // One line for each of the two calls: the frame-rate request is refused in the same way as a
    // named event, and no measurement starts.
    EXPECT_EQ(log.Count("OrinLogsManager: OrinAnalyticsManager: LOAD SPLASH SCREEN ANALYTICS NOT WORKING..."), 2);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "LOAD SPLASH SCREEN ANALYTICS NOT WORKING..."));
    EXPECT_EQ(a.service->Count("Refused"), 0);
    EXPECT_FALSE(manager->isCalculatingDeltaTime);
}

TEST(OrinAnalyticsManager, EventsAreEchoedAndHeldNotSentBeforeTheServiceIsReady) {
    // With a service that does not become ready, everything stays held, so the list can be looked
    // at without racing a worker.
    Enabled a(ReadinessMode::Never, /*debug=*/true);
    engine::ScopedLogCapture log;
    a.manager->LogEvent("Level_1_Play");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, M + "OrinAnalytics EVENT: Level_1_Play"));
    EXPECT_FALSE(OrinAnalyticsManager::isFirebaseReady.load());
    EXPECT_FALSE(a.manager->ShouldProceedForFireBase());
    EXPECT_TRUE(a.service->events().empty());
    // Held, at most kHeldEventsMax, the first ones kept; one line when it fills.
    for (int i = 0; i < 100; ++i) a.manager->LogEvent("Tap_" + std::to_string(i));
    ASSERT_EQ(a.manager->heldEvents().size(), OrinAnalyticsManager::kHeldEventsMax);
    EXPECT_EQ(a.manager->heldEvents()[0], "GameLaunch_com.example.game");
    EXPECT_EQ(a.manager->heldEvents()[3], "Tap_0");
    // Many events are dropped, but the line is written once, when the list fills, and not for each
    // of them.
    EXPECT_EQ(log.Count("events are held for it; later ones are dropped"), 1);
}

// The readiness check takes about 0.25 s, so the launch events always come before it ends.
TEST(OrinAnalyticsManager, EventsSentBeforeReadinessAreHandedOverOnceItArrives) {
    struct Case {
        const char* status;
        bool handedOver;
    };
    for (const Case c : {Case{"Available", true}, Case{"UnavailableMissing", false}}) {
        // The capture starts before the world is built, so a failure logged at any point from the
        // launch onwards is counted.
        engine::ScopedLogCapture log;
        Enabled a(ReadinessMode::Delayed, /*debug=*/false, c.status);
        a.manager->LogEvent("Level_1_Play");
        EXPECT_TRUE(a.service->events().empty()) << c.status;
        // Frames go on until the check has ended and the manager has seen it.
        ASSERT_TRUE(hrtest::SpinUntil([&] {
            a.world.Tick(1.0 / 60);
            return a.manager->heldEvents().empty();
        })) << c.status;
        std::vector<std::string> names;
        for (const auto& e : a.service->events()) names.push_back(e.name);
        // The launch events were held first, so they must also arrive first, with the test's own
        // event behind them.
        const std::vector<std::string> launch = {"GameLaunch_com.example.game", "VersionNo_1.0.3", "Level_1_Play"};
        EXPECT_EQ(names, c.handedOver ? launch : std::vector<std::string>{}) << c.status;
        EXPECT_EQ(log.Count("Could not resolve all Firebase dependencies: "), c.handedOver ? 0 : 1) << c.status;
        // Later events go straight through (or are dropped) as before.
        a.manager->LogEvent("After");
        // Once the check has ended nothing is held any more: an event is sent at once when the
        // service is available and dropped when it is not.
        EXPECT_EQ(a.service->Count("After"), c.handedOver ? 1 : 0) << c.status;
        EXPECT_TRUE(a.manager->heldEvents().empty()) << c.status;
    }
}

TEST(OrinAnalyticsManager, AFailedReadinessCheckIsLoggedOnceAndLaterEventsAreDropped) {
    // The check ends at once, during the launch, so the capture has to be there before the world
    // is built or it would miss the line.
    engine::ScopedLogCapture log;
    Enabled a(ReadinessMode::AtOnce, /*debug=*/false, "UnavailableMissing");
    a.manager->LogEvent("Later");
    EXPECT_EQ(log.Count("Could not resolve all Firebase dependencies: UnavailableMissing"), 1);
    // Straight to the engine log, not through the debug logger.
    EXPECT_FALSE(log.Contains("OrinLogsManager: OrinAnalyticsManager: Could not resolve"));
    // The two launch events must be missing as well, not just the later one.
    EXPECT_TRUE(a.service->events().empty());
    EXPECT_FALSE(a.service->collectionEnabled());
}

TEST(OrinAnalyticsManager, DisabledAnalyticsDropEveryEventWithTheDisabledMessage) {
    hrtest::AnalyticsWorld a;
    a.Build(game::DomainName::NONE, "", "");
    a.Launch();
    // Starts after the launch, so disabled messages from the launch's own events are not counted
    // among the two expected.
    engine::ScopedLogCapture log;
    a.manager->LogEvent("Dropped");
    a.manager->LogFPSEvent();
    EXPECT_EQ(log.Count(M + "Analytics are disabled From Server"), 2);
    EXPECT_FALSE(a.manager->isCalculatingDeltaTime);
    // 700 frames of 0.02 s are 14 s, well past the ten seconds of a measurement, so one that had
    // started would have sent its result by now.
    for (int i = 0; i < 700; ++i) a.world.Tick(0.02);
    EXPECT_TRUE(a.service->events().empty());
    // Still at its starting value, which shows that no frame was sampled.
    EXPECT_EQ(a.manager->deltaTime, 0.0f);
}

// The service reports readiness from its worker while the main thread keeps sending: events
// before the flag turns are held and handed over in order, events after it go straight to the
// service; none is lost or sent twice. Run under ThreadSanitizer too.
TEST(OrinAnalyticsManager, ReadinessArrivesFromTheWorkerWhileTheMainThreadSends) {
    Enabled a(ReadinessMode::Delayed);
    // 20 sends over about 0.3 s of real time: they straddle the check's 0.25 s.
    constexpr int kSends = 20;
    int sent = 0;
    ASSERT_TRUE(hrtest::SpinUntil([&] {
        // At most one event per round, numbered in sending order, so a lost, repeated or swapped
        // one shows up in the comparison at the end.
        if (sent < kSends) a.manager->LogEvent("Tick_" + std::to_string(sent++));
        a.world.Tick(1.0 / 60);
        // The service's check runs on real time, not on the world's clock, so ticking alone would
        // send all twenty events before it ended.
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
        // The two launch events and the twenty ticks make 22. Waiting for the full number also
        // covers events still held when the last one was sent.
        return a.service->events().size() >= 2u + kSends;
    }));
    EXPECT_TRUE(OrinAnalyticsManager::isFirebaseReady.load());
    EXPECT_TRUE(a.service->collectionEnabled());
    std::vector<std::string> names, expected = {"GameLaunch_com.example.game", "VersionNo_1.0.3"};
    for (const auto& e : a.service->events()) names.push_back(e.name);
    for (int i = 0; i < sent; ++i) expected.push_back("Tick_" + std::to_string(i));
    EXPECT_EQ(names, expected);
}

TEST(OrinAnalyticsManager, FrameRateIsMeasuredOverTenSecondsOfGameTime) {
    Enabled a(ReadinessMode::AtOnce);
    a.manager->LogFPSEvent();
    EXPECT_TRUE(a.manager->isCalculatingDeltaTime);
    // 9.9 s of 50-fps frames: not yet.
    for (int i = 0; i < 495; ++i) a.world.Tick(0.02);
    EXPECT_EQ(a.service->Count("FPS_50"), 0);
    // Frozen: the wait stands still while the sampler goes on.
    a.world.time().timeScale = 0;
    // These frames would add 2 s and end the measurement if the wait ran on unscaled time.
    for (int i = 0; i < 100; ++i) a.world.Tick(0.02);
    EXPECT_TRUE(a.manager->isCalculatingDeltaTime);
    a.world.time().timeScale = 1;
    // Another 0.2 s brings the scaled time to 10.1 s, just past the end. The margin keeps rounding
    // in the summed steps from deciding the result.
    for (int i = 0; i < 10; ++i) a.world.Tick(0.02);
    EXPECT_FALSE(a.manager->isCalculatingDeltaTime);
    EXPECT_EQ(a.service->Count("FPS_50"), 1);
    // The sampled frame time, whose inverse gives the rate in the event name: 1 / 0.02 is 50.
    EXPECT_NEAR(a.manager->deltaTime, 0.02f, 1e-5f);
    // Kept between measurements: a second one at 25 fps starts from 0.02.
    a.manager->LogFPSEvent();
    EXPECT_NEAR(a.manager->deltaTime, 0.02f, 1e-5f);
    // 260 frames of 0.04 s are 10.4 s. The value has to move from 0.02 close to 0.04 in that time,
    // since only a rate that rounds to 25 gives this name.
    for (int i = 0; i < 260; ++i) a.world.Tick(0.04);
    EXPECT_EQ(a.service->Count("FPS_25"), 1);
}

TEST(OrinAnalyticsManager, QuittingFromTheMenuButtonSendsOnApplicationQuitTwice) {
    Enabled a(ReadinessMode::AtOnce);
    // The menu's quit button: the event through the enumeration, then the application quits.
    a.manager->LogEvent(OrinAnalyticsEvent::OnApplicationQuit);
    // Asking to quit and telling the components about it are separate steps here. The event sent
    // by hand and the manager's own answer to the quit make the two expected.
    a.world.application().Quit();
    a.world.SendApplicationQuit();
    EXPECT_EQ(a.service->Count("OnApplicationQuit"), 2);
}

TEST(OrinAnalyticsManager, InstanceIsTheLiveManagerOfThatWorld) {
    Enabled a(ReadinessMode::AtOnce);
    EXPECT_EQ(OrinAnalyticsManager::Instance(a.world), a.manager);
    engine::World other;
    EXPECT_EQ(OrinAnalyticsManager::Instance(other), nullptr);
    // Asked again after the other world, so a lookup that finds nothing there must not disturb the
    // answer for the first one.
    EXPECT_EQ(OrinAnalyticsManager::Instance(a.world), a.manager);
    a.world.Destroy(a.manager->gameObject());
    // The frame completes the destruction, after which the lookup must give null and not the old
    // pointer.
    a.world.Tick(0);
    EXPECT_EQ(OrinAnalyticsManager::Instance(a.world), nullptr);
}

TEST(OrinAnalyticsManager, SubscribesWhileEnabledOnly) {
    // The count is shared by the whole process, so the test compares with what it finds at the
    // start instead of expecting zero.
    const int before = game::OrinAnalyticsServerController::onPopulateOrinAdsParmsCallbackCount();
    {
        Enabled a(ReadinessMode::Never);
        EXPECT_EQ(game::OrinAnalyticsServerController::onPopulateOrinAdsParmsCallbackCount(), before + 1);
        a.manager->SetEnabled(false);
        EXPECT_EQ(game::OrinAnalyticsServerController::onPopulateOrinAdsParmsCallbackCount(), before);
        // Subscribed again on purpose, so that the end of the scope has a subscription to remove
        // and the last check tests the destruction of the world.
        a.manager->SetEnabled(true);
    }
    EXPECT_EQ(game::OrinAnalyticsServerController::onPopulateOrinAdsParmsCallbackCount(), before);
}

}  // namespace
