// Play time in minutes as the quitting event reports it, counted in game time.
#include <gtest/gtest.h>

#include "tests/game/plugins/AnalyticsWorld.h"
#include "tests/support/TestSupport.h"

namespace {

using game::ApplicationTimeCounter;

TEST(ApplicationTimeCounter, MinutesOfASession) {
    const std::pair<float, const char*> cases[] = {{0, "0.5"},  {29, "0.5"}, {30, "0.5"}, {30.5f, "1"}, {45, "1"},
                                                   {60, "1"},   {61, "1"},   {90, "2"},   {150, "2"},   {210, "4"},
                                                   {420, "7"},  {449, "7"},  {451, "8"}};
    for (const auto& [seconds, minutes] : cases) EXPECT_EQ(ApplicationTimeCounter::MinutesText(seconds), minutes) << seconds;
}

// A launched world with analytics enabled and the service ready, so the quit event is accepted.
struct Session : hrtest::AnalyticsWorld {
    Session() {
        // No server is started for the URL below, so the launch falls back to this packaged copy,
        // which must be on disk before Launch.
        hrtest::WriteFile(resources / "AnalyticsData.json", R"({"AnalyticsEnabled": true, "AnalyticsIDs": {}})");
        Build(game::DomainName::DOMAIN_1, "http://127.0.0.1:1/", resources.path());
        Launch();
    }
    // Frames of 0.25 s: exact in binary, so the sum is exact too.
    void Play(double seconds, float timeScale) {
        world.time().timeScale = timeScale;
        // 29 s makes 116 frames; a remainder under a quarter second is dropped.
        for (int i = 0; i < static_cast<int>(seconds * 4); ++i) world.Tick(0.25);
    }
    std::string QuitEvent() {
        world.SendApplicationQuit();
        for (const auto& e : service->events())
            if (e.name.rfind("Session_Length_", 0) == 0) return e.name;
        // Reached when the service accepted no session length event.
        return "none";
    }
    hrtest::TempDir resources;
};

TEST(ApplicationTimeCounter, QuittingSendsTheSessionLength) {
    const std::pair<double, const char*> cases[] = {{29, "Session_Length_0.5_min"}, {45, "Session_Length_1_min"},
                                                    {60, "Session_Length_1_min"},   {61, "Session_Length_1_min"},
                                                    {90, "Session_Length_2_min"},   {150, "Session_Length_2_min"},
                                                    {210, "Session_Length_4_min"}};
    for (const auto& [seconds, event] : cases) {
        Session s;
        s.Play(seconds, 1);
        EXPECT_EQ(s.QuitEvent(), event) << seconds;
    }
}

TEST(ApplicationTimeCounter, CountsGameTimeOnly) {
    Session s;
    s.Play(100, 0);
    EXPECT_EQ(s.counter->sessionLength, 0.0f);
    s.Play(100, 0.01f);
    // 400 frames of 0.25 s at a scale of 0.01 add up to 1 s, but 0.01f is not exact in binary,
    // hence the tolerance.
    EXPECT_NEAR(s.counter->sessionLength, 1.0f, 1e-4f);
    s.Play(89, 1);
    EXPECT_EQ(s.QuitEvent(), "Session_Length_2_min");  // 90 s of play: 1.5 minutes go to 2
}

TEST(ApplicationTimeCounter, EngagementTimeUsesTheSameMinutes) {
    Session s;
    s.Play(150, 1);
    s.counter->EngagementTime();
    EXPECT_EQ(s.service->Count("Engagement_Length_2_mint"), 1);
}

TEST(ApplicationTimeCounter, ANewCounterReplacesTheEarlierOneAndStartsFromZero) {
    Session s;
    s.Play(40, 1);
    // Fetched before the replacement, because s.counter must not be used once its component is
    // gone.
    engine::GameObject& firstObject = s.counter->gameObject();
    auto& other = s.world.CreateObject("SecondCounter");
    auto* second = other.AddComponent<ApplicationTimeCounter>();
    EXPECT_EQ(ApplicationTimeCounter::Instance(s.world), second);
    // The earlier component is gone after this frame, while its object stays.
    s.world.Tick(0);
    EXPECT_EQ(firstObject.GetComponent<ApplicationTimeCounter>(), nullptr);
    s.Play(10, 1);
    EXPECT_EQ(second->sessionLength, 10.0f);
    // The new counter's 10 s give 0.5; the earlier 40 s, alone or added, would give 1.
    EXPECT_EQ(s.QuitEvent(), "Session_Length_0.5_min");
}

}  // namespace
