/*
 * Drives AnalyticsService against a real engine::World and, for the file cases, real paths on
 * disk. One group starts the dependency check and waits for its callback, which arrives on another
 * thread, or proves that it never arrives. The other group logs events and compares what each one
 * leaves in memory, in the events file and in the sink. The event tests build the service with the
 * Never mode, so accepting an event depends on the collection switch and not on a finished check.
 * Where a file is used, it is set before collection is switched on, so the first accepted event
 * already reaches it.
 */
#include "platform/analytics_service/AnalyticsService.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <set>
#include <sstream>
#include <thread>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "tests/support/TestSupport.h"

namespace platform::analytics_service {
namespace {

// The short default delay keeps the delayed test quick; a test that must prove something about
// waiting passes its own, such as 30 or 3600 seconds.
ServiceSettings Readiness(ReadinessMode mode, std::string status = std::string(kStatusAvailable), double delay = 0.05) {
    ServiceSettings settings;
    settings.readiness = mode;
    settings.status = std::move(status);
    settings.delaySeconds = delay;
    return settings;
}

// A last line without its newline still counts, so "a\nb" and "a\nb\n" both give two lines. A test
// that cares whether the last line was ended has to look at the text itself.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(AnalyticsServiceReadiness, DelayedCheckCompletesOnAWorkerThreadWithTheConfiguredStatus) {
    // The second status shows that the callback passes on the configured string and not a fixed
    // "Available".
    for (const std::string status : {"Available", "UnavailableMissing"}) {
        engine::World world;
        AnalyticsService service(world, Readiness(ReadinessMode::Delayed, status));
        std::atomic<bool> done{false};
        std::string got;  // written by the worker before `done`, read after it
        std::thread::id completedOn;
        service.CheckAndFixDependenciesAsync([&](const std::string& s) {
            got = s;
            completedOn = std::this_thread::get_id();
            done.store(true);
        });
        // ASSERT ends the test on a timeout, because the plain variables may be read here only
        // once `done` has been seen true.
        ASSERT_TRUE(hrtest::SpinUntil([&] { return done.load(); })) << status;
        EXPECT_EQ(got, status);
        EXPECT_NE(completedOn, std::this_thread::get_id());
    }
}

TEST(AnalyticsServiceReadiness, AtOnceCompletesOnTheWorkerBeforeTheCallReturns) {
    engine::World world;
    // With a delay of 30 seconds, a service that honoured it in this mode would be plain to see.
    AnalyticsService service(world, Readiness(ReadinessMode::AtOnce, "UnavailableUpdating", 30));
    std::atomic<bool> done{false};
    std::thread::id completedOn;
    service.CheckAndFixDependenciesAsync([&](const std::string& s) {
        EXPECT_EQ(s, "UnavailableUpdating");
        completedOn = std::this_thread::get_id();
        done.store(true);
    });
    // There is no SpinUntil here on purpose: the callback must have finished by the time the call
    // returned, although it ran on a different thread.
    EXPECT_TRUE(done.load());
    EXPECT_NE(completedOn, std::this_thread::get_id());
}

TEST(AnalyticsServiceReadiness, NeverAndACancelledCheckDoNotComplete) {
    std::atomic<int> completions{0};
    {
        // The counter lives outside this block and both services inside it, so their destructors
        // have run, and the hour-long check has been dropped, before the count is read.
        engine::World world;
        AnalyticsService never(world, Readiness(ReadinessMode::Never));
        never.CheckAndFixDependenciesAsync([&](const std::string&) { ++completions; });
        // A check an hour away is cancelled by the service's end instead of completing.
        AnalyticsService pending(world, Readiness(ReadinessMode::Delayed, "Available", 3600));
        pending.CheckAndFixDependenciesAsync([&](const std::string&) { ++completions; });
    }
    EXPECT_EQ(completions.load(), 0);
}

TEST(AnalyticsServiceEvents, AcceptedOnlyWhileCollectingWithUniqueIdsAndTheWorldsTimes) {
    engine::World world;
    AnalyticsService service(world, Readiness(ReadinessMode::Never));
    EXPECT_FALSE(service.LogEvent("before"));
    service.SetAnalyticsCollectionEnabled(true);
    // Real time ignores the scale and game time follows it: two ticks of 0.2 give 0.4 real seconds
    // and 0.4 * 0.5 = 0.2 game seconds, the values expected below.
    world.time().timeScale = 0.5f;
    world.Tick(0.2);
    world.Tick(0.2);
    EXPECT_TRUE(service.LogEvent("a"));
    // The same name twice at the same moment leaves the id as the only thing that tells the two
    // events apart.
    EXPECT_TRUE(service.LogEvent("a"));
    service.SetAnalyticsCollectionEnabled(false);
    EXPECT_FALSE(service.LogEvent("after"));

    ASSERT_EQ(service.events().size(), 2u);
    EXPECT_EQ(service.Count("a"), 2);
    EXPECT_EQ(service.Count("before"), 0);
    EXPECT_NE(service.events()[0].id, service.events()[1].id);
    EXPECT_NEAR(service.events()[0].realTime, 0.4, 1e-9);
    EXPECT_NEAR(service.events()[0].gameTime, 0.2, 1e-6);

    // Another service (another launch) never repeats an id.
    AnalyticsService other(world, Readiness(ReadinessMode::Never));
    other.SetAnalyticsCollectionEnabled(true);
    other.LogEvent("a");
    // A set drops duplicates, so three entries mean that all three ids differ, across both
    // services.
    std::set<std::string> ids = {service.events()[0].id, service.events()[1].id, other.events()[0].id};
    EXPECT_EQ(ids.size(), 3u);
    service.ClearEvents();
    EXPECT_TRUE(service.events().empty());
}

TEST(AnalyticsServiceEvents, EachEventIsOneJsonLineInTheFileAndTheSinkAlike) {
    hrtest::TempDir dir;
    const auto path = (dir.path() / "events.ndjson").string();
    engine::World world;
    // Declared outside the block so that it outlives the service whose sink writes into it by
    // reference.
    std::vector<std::pair<std::string, std::string>> sunk;
    {
        AnalyticsService service(world, Readiness(ReadinessMode::Never));
        ASSERT_TRUE(service.SetEventsFile(path));
        service.SetAcceptedSink([&](const std::string& id, const std::string& line) { sunk.emplace_back(id, line); });
        service.SetAnalyticsCollectionEnabled(true);
        service.LogEvent("GameLaunch_com.example.game");
        // Written raw, the newline in this name would split the event over two lines and break the
        // count of three below.
        service.LogEvent("quote\"and\\back\nslash");
        // The byte 0xff never occurs in valid UTF-8, and the JSON parser throws on such input, so
        // the parse below also proves that the line was made valid. The name it ends up with is
        // not checked.
        service.LogEvent(std::string("bad\xff" "utf8"));
        service.Flush();
        const auto lines = Lines(hrtest::ReadFile(path));
        ASSERT_EQ(lines.size(), 3u);
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i], sunk[i].second);
            EXPECT_EQ(lines[i], AnalyticsService::Serialize(service.events()[i]));
            auto doc = nlohmann::json::parse(lines[i]);
            EXPECT_EQ(doc["id"], service.events()[i].id);
            EXPECT_EQ(sunk[i].first, service.events()[i].id);
            EXPECT_TRUE(doc["realTime"].is_number());
            EXPECT_TRUE(doc["gameTime"].is_number());
        }
        // Parsing undoes the escapes, so the name must come back exactly as it was logged.
        EXPECT_EQ(nlohmann::json::parse(lines[1])["name"], "quote\"and\\back\nslash");
    }
    // A second launch appends.
    AnalyticsService again(world, Readiness(ReadinessMode::Never));
    ASSERT_TRUE(again.SetEventsFile(path));
    again.SetAnalyticsCollectionEnabled(true);
    again.LogEvent("second");
    again.Flush();
    // Three lines from the first service and one from this one; a file truncated on opening would
    // hold just one.
    EXPECT_EQ(Lines(hrtest::ReadFile(path)).size(), 4u);
}

TEST(AnalyticsServiceEvents, EachEventIsWholeInTheFileOnceAcceptedWithoutAFlush) {
    // What a kill -9 finds: no flush ever runs, so the file must already hold every line whole.
    hrtest::TempDir dir;
    const auto path = (dir.path() / "events.ndjson").string();
    engine::World world;
    AnalyticsService service(world, Readiness(ReadinessMode::Never));
    ASSERT_TRUE(service.SetEventsFile(path));
    service.SetAnalyticsCollectionEnabled(true);
    // Lines long enough that a 4096-byte buffer would have cut one of them.
    const std::string padding(700, 'p');
    for (int i = 1; i <= 12; ++i) {
        service.LogEvent("Event_" + std::to_string(i) + "_" + padding);
        // The file is read after each event while the service still has it in use, so a line held
        // back in a buffer shows up at the event that caused it.
        const std::string text = hrtest::ReadFile(path);
        ASSERT_FALSE(text.empty()) << i;
        // Checked on the raw text because Lines() would also accept a last line that was cut
        // short. The ASSERT above keeps back() off an empty string, where it is undefined.
        EXPECT_EQ(text.back(), '\n') << i;
        const auto lines = Lines(text);
        ASSERT_EQ(lines.size(), std::size_t(i));
        EXPECT_EQ(lines.back(), AnalyticsService::Serialize(service.events().back()));
    }
}

TEST(AnalyticsServiceEvents, AFileEndingMidLineIsEndedBeforeTheNextEvent) {
    struct Case {
        const char* name;
        std::string before;  // what an earlier run left
        std::string kept;    // what stays in front of the new line
        bool reported;
    };
    const std::string whole = "{\"id\":\"a-1\",\"name\":\"x\",\"realTime\":0,\"gameTime\":0}\n";
    // A torn fragment is not removed: the expected text keeps it and adds only a newline, so the
    // next event starts on a line of its own.
    const std::string torn = whole + std::string("{\"id\":\"a-2\",\"na");
    const Case cases[] = {
        {"no file", "", "", false},
        {"whole lines", whole, whole, false},
        {"a torn last line", torn, torn + "\n", true},
        {"only a torn line", "{\"id", "{\"id\n", true},
        {"cut at a 4096-byte boundary", std::string(4096, 'z'), std::string(4096, 'z') + "\n", true},
    };
    for (const Case& c : cases) {
        hrtest::TempDir dir;
        const auto path = (dir.path() / "events.ndjson").string();
        // An empty `before` stands for no file at all, so nothing is created for that case.
        if (!c.before.empty()) hrtest::WriteFile(path, c.before);
        engine::ScopedLogCapture log;
        engine::World world;
        AnalyticsService service(world, Readiness(ReadinessMode::Never));
        ASSERT_TRUE(service.SetEventsFile(path)) << c.name;
        service.SetAnalyticsCollectionEnabled(true);
        service.LogEvent("next");
        EXPECT_EQ(hrtest::ReadFile(path), c.kept + AnalyticsService::Serialize(service.events()[0]) + "\n") << c.name;
        EXPECT_EQ(log.Contains(engine::LogLevel::Error, "ended in the middle of a line"), c.reported) << c.name;
        // Counts lines of every level, so a file that needed no mending must log nothing
        // whatsoever.
        EXPECT_EQ(log.lines().size(), c.reported ? 1u : 0u) << c.name;
    }
}

TEST(AnalyticsServiceEvents, AnUnwritableFileIsOneErrorLineAndEventsStayInMemory) {
    hrtest::TempDir dir;
    // The three paths fail in different ways: a parent directory that does not exist, a directory
    // in place of a file, and a Linux device that can be opened but refuses each write as if the
    // disk were full.
    const std::string cases[] = {(dir.path() / "missing" / "events.ndjson").string(), dir.path().string(), "/dev/full"};
    for (const std::string& path : cases) {
        engine::ScopedLogCapture log;
        engine::World world;
        AnalyticsService service(world, Readiness(ReadinessMode::Never));
        // The result is not checked, since /dev/full can fail as late as the first write.
        service.SetEventsFile(path);
        service.SetAnalyticsCollectionEnabled(true);
        for (int i = 0; i < 3; ++i) {
            // Appended: "e" + std::to_string(i) trips g++ 12's -Wrestrict in Release.
            std::string name(1, 'e');
            name += std::to_string(i);
            EXPECT_TRUE(service.LogEvent(name));
        }
        service.Flush();
        // The second flush shows that a failure already reported is not reported again.
        service.Flush();
        EXPECT_EQ(service.events().size(), 3u) << path;
        int errors = 0;
        // The comparison adds 1 for an error line and 0 for any other.
        for (const auto& line : log.lines()) errors += line.level == engine::LogLevel::Error;
        EXPECT_EQ(errors, 1) << path;
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Analytics events file " + path)) << path;
        EXPECT_TRUE(log.Contains("events are kept in memory only")) << path;
    }
}

}  // namespace
}  // namespace platform::analytics_service
