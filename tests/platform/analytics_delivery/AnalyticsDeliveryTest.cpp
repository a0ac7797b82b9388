// Delivery against the stand-in server's collector (POST OrinAnalytics/collect), with its faults.
#include "platform/analytics_delivery/AnalyticsDelivery.h"

#include "engine/core/Log.h"
#include "tools/standin_server/StandInServer.h"
#include "tests/platform/analytics_delivery/QueueLock.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>

// POSIX leaves it to the program to declare this variable. Child hands it to posix_spawn so that
// the child process gets the environment of the test.
extern char** environ;

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using herorescue::server::ServerFaults;
using herorescue::server::StandInServer;
using platform::analytics_delivery::AnalyticsDelivery;
using platform::analytics_delivery::DeliveryOptions;
using platform::analytics_delivery::DeliveryStats;
using platform::analytics_delivery::EventQueue;

namespace {

// Holds 127.0.0.1:PORT while the collector is down: a socket bound there (SO_REUSEADDR, as the
// stand-in server binds) but not listening, so a connection to the port is refused as with no
// server, no other program's server or outgoing connection can take the port meanwhile (with
// many tests running at once one would, now and then), and the server can bind it again while
// the hold is still there.
class PortHold {
public:
    // A failure at any step leaves fd_ at -1, which held() reports. The test asserts on that,
    // because without the hold another program could answer on the port.
    explicit PortHold(int port) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        if (fd_ < 0) return;
        int yes = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        // Port and address go into the structure in network byte order.
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~PortHold() {
        if (fd_ >= 0) ::close(fd_);
    }
    // A copy would close the same descriptor twice, and by the second time the number could belong
    // to another open file.
    PortHold(const PortHold&) = delete;
    PortHold& operator=(const PortHold&) = delete;
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// Line(3) is {"name":"Level_3_Play","n":3}, so an event that arrives can be matched to the number
// it was queued under.
std::string Line(int i) { return "{\"name\":\"Level_" + std::to_string(i) + "_Play\",\"n\":" + std::to_string(i) + "}"; }

// Each test gets its own collector and its own folder, which holds both the queue file and the
// collected lines. dir_ is declared before server_, so the server is destroyed first and cannot
// write into a folder that has been removed.
class Delivery : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(StartServer(0)); }

    // Port 0 lets the system choose a free port, and port_ then records the real one. Passing that
    // number later brings the collector back at the same address, which the outage test relies on.
    // port_ changes only when the start succeeds.
    bool StartServer(int port) {
        herorescue::server::StandInServerOptions options;
        options.root = fs::path(HR_SOURCE_DIR) / "assets/server";
        options.port = port;
        options.collectFile = dir_ / "collected.ndjson";
        server_ = std::make_unique<StandInServer>(options);
        std::string error;
        const bool started = server_->Start(&error);
        EXPECT_TRUE(started) << error;
        if (started) port_ = server_->port();
        return started;
    }
    std::string CollectorUrl() const { return "http://127.0.0.1:" + std::to_string(port_) + "/OrinAnalytics/collect"; }

    // The URL is built from port_ at the time of the call, so the server must have started before.
    // Delays and back-off are a few milliseconds so that several retries fit into a short test; a
    // test that needs other timing changes its own copy.
    DeliveryOptions Options() const {
        DeliveryOptions o;
        o.queueFile = dir_ / "queue.sqlite";
        o.collectorUrl = CollectorUrl();
        o.sendDelay = 20ms;
        o.initialBackoff = 20ms;
        o.maxBackoff = 100ms;
        o.requestTimeoutSeconds = 5;
        return o;
    }

    // Every collected line as (id, event) in arrival order; a line of another shape fails the test.
    std::vector<std::pair<std::string, nlohmann::json>> Collected() const {
        std::vector<std::pair<std::string, nlohmann::json>> out;
        const fs::path file = dir_ / "collected.ndjson";
        // No file means that nothing has arrived yet, which is an ordinary result for tests that
        // expect an empty collector.
        if (!fs::exists(file)) return out;
        std::istringstream in(hrtest::ReadFile(file));
        for (std::string line; std::getline(in, line);) {
            // Parsing runs without exceptions: a broken line gives a discarded value, which is not
            // an object and so fails the check below with the line in the message.
            nlohmann::json doc = nlohmann::json::parse(line, nullptr, false);
            EXPECT_TRUE(doc.is_object() && doc.size() == 2 && doc.contains("id") && doc["id"].is_string() &&
                        doc.contains("event"))
                << line;
            // A line with extra fields has failed the test already but is still returned, so that
            // the later counts show what arrived.
            if (doc.is_object() && doc.contains("id") && doc["id"].is_string())
                out.emplace_back(doc["id"].get<std::string>(), doc.value("event", nlohmann::json()));
        }
        return out;
    }
    // How many times each id arrived.
    std::map<std::string, int> ArrivalsById() const {
        std::map<std::string, int> out;
        for (const auto& [id, event] : Collected()) ++out[id];
        return out;
    }
    // Once(0, 3) is {"0":1, "1":1, "2":1}. Comparing it with ArrivalsById catches a missing id, a
    // foreign one and a repeated one in a single check.
    static std::map<std::string, int> Once(int from, int to) {
        std::map<std::string, int> out;
        for (int i = from; i < to; ++i) out[std::to_string(i)] = 1;
        return out;
    }

    // ASSERT_TRUE here leaves only this helper. The test is marked as failed, but its caller goes
    // on to the next statement.
    static void EnqueueRange(AnalyticsDelivery& d, int from, int to) {
        for (int i = from; i < to; ++i) ASSERT_TRUE(d.Enqueue(std::to_string(i), Line(i)));
    }
    // The worker runs on its own thread, so tests poll its counters instead of sleeping. After 20
    // s this returns false, which callers wrap in ASSERT_TRUE to end the test there.
    static bool WaitFor(const AnalyticsDelivery& d, const std::function<bool(const DeliveryStats&)>& done) {
        return hrtest::SpinUntil([&] { return done(d.stats()); }, 20s);
    }

    hrtest::TempDir dir_;
    std::unique_ptr<StandInServer> server_;
    int port_ = 0;
};

}  // namespace

TEST_F(Delivery, SendsBatchesOfIdAndEventLinesOldestFirst) {
    // With a limit of 200 the five events go in one request; with a limit of 2 they go as 2, 2 and
    // 1, which is three. The same ids can be used in both passes because the first leaves the
    // queue empty.
    for (std::size_t batch : {std::size_t(200), std::size_t(2)}) {
        // Lines of the previous pass would otherwise be counted with those of this one.
        fs::remove(dir_ / "collected.ndjson");
        DeliveryOptions options = Options();
        options.maxBatchEvents = batch;
        AnalyticsDelivery delivery(options);
        EnqueueRange(delivery, 0, 5);  // all waiting before the worker starts
        delivery.Start();
        ASSERT_TRUE(WaitFor(delivery, [](const DeliveryStats& s) { return s.delivered == 5; })) << batch;
        const auto collected = Collected();
        ASSERT_EQ(collected.size(), 5u) << batch;
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(collected[i].first, std::to_string(i));
            EXPECT_EQ(collected[i].second, nlohmann::json::parse(Line(i)));
        }
        const DeliveryStats s = delivery.stats();
        EXPECT_EQ(s.attempts, batch == 2 ? 3u : 1u);
        EXPECT_EQ(s.failures, 0u);
        EXPECT_EQ(s.queued, 0u);
        EXPECT_TRUE(s.queueOnDisk);
    }
}

TEST_F(Delivery, AcrossACollectorOutageEverythingArrivesOncePerId) {
    // The port is copied first, because the collector must come back at the address that the
    // delivery was given.
    const int port = port_;
    server_.reset();  // the collector is down
    auto hold = std::make_unique<PortHold>(port);
    ASSERT_TRUE(hold->held()) << "port " << port << " was taken as the collector went down";
    AnalyticsDelivery delivery(Options());
    delivery.Start();
    EnqueueRange(delivery, 0, 30);
    // Both halves are needed: three failures show that the worker keeps retrying, and stored at 30
    // shows that it has taken over everything enqueued, so that the queued count below is settled.
    ASSERT_TRUE(WaitFor(delivery, [](const DeliveryStats& s) { return s.failures >= 3 && s.stored == 30; }));
    EXPECT_EQ(delivery.stats().queued, 30u);
    EXPECT_EQ(delivery.stats().delivered, 0u);
    // Events that come in during the outage join those already waiting, and 30 + 10 give the 40
    // expected below.
    EnqueueRange(delivery, 30, 40);
    ASSERT_TRUE(StartServer(port));  // and up again
    hold.reset();
    ASSERT_TRUE(WaitFor(delivery, [](const DeliveryStats& s) { return s.delivered == 40; }));
    EXPECT_EQ(ArrivalsById(), Once(0, 40));
    EXPECT_EQ(delivery.stats().queued, 0u);
}

TEST_F(Delivery, FailedAnswersKeepTheBatchUntilTheCollectorTakesIt) {
    struct Case {
        const char* name;
        ServerFaults faults;
        // The slow case uses 1 s against a delay of 2500 ms; the other cases have 5 s, so that
        // they fail by their answer and not by the clock.
        int requestTimeoutSeconds;
        bool collectorSeesEveryAttempt;  // lines reach the collector's file although the answer fails
    };
    const Case cases[] = {
        {"500 answer", {.status = 500}, 5, false},
        {"503 answer", {.status = 503}, 5, false},
        {"answer cut short mid-batch", {.truncate = true}, 5, true},
        // Answers 1.5 s after the 1 s time-out, so a loaded machine's late timer still times out.
        {"collector slower than the time-out", {.delayMs = 2500}, 1, true},
    };
    for (const Case& c : cases) {
        fs::remove(dir_ / "collected.ndjson");
        // Faults are set before the delivery starts, so that its very first attempt meets them.
        server_->SetFaults(c.faults);
        DeliveryOptions options = Options();
        // The cases all use the ids 0 to 9. With no queue file named, one case cannot pick up what
        // another left in the folder.
        options.queueFile.clear();
        options.requestTimeoutSeconds = c.requestTimeoutSeconds;
        AnalyticsDelivery delivery(options);
        delivery.Start();
        EnqueueRange(delivery, 0, 10);
        // Two failures, not one, show that a batch is tried again after it failed and is still
        // whole after the second try.
        ASSERT_TRUE(WaitFor(delivery, [](const DeliveryStats& s) { return s.failures >= 2; })) << c.name;
        EXPECT_EQ(delivery.stats().delivered, 0u) << c.name;
        EXPECT_EQ(delivery.stats().queued, 10u) << c.name;
        // The same delivery goes on running, so what arrives now comes from its own retry and not
        // from a new Enqueue.
        server_->SetFaults({});
        ASSERT_TRUE(WaitFor(delivery, [](const DeliveryStats& s) { return s.delivered == 10; })) << c.name;
        EXPECT_EQ(delivery.stats().queued, 0u) << c.name;
        // Every id arrived; where the collector kept lines of failed attempts, the same ids again
        // (a held answer's lines are kept when its hold ends, which may come after the delivery).
        if (c.collectorSeesEveryAttempt)
            hrtest::SpinUntil([&] {
                const auto seen = ArrivalsById();
                // The size is checked first because all_of is true for an empty map, which would
                // end the wait before anything had arrived.
                return seen.size() >= 10 && std::all_of(seen.begin(), seen.end(), [](const auto& a) { return a.second > 1; });
            }, 20s);
        const auto arrivals = ArrivalsById();
        ASSERT_EQ(arrivals.size(), 10u) << c.name;
        int repeated = 0;
        // The comparison adds 1 for each id that came more than once, so 10 means that every one
        // of them was repeated.
        for (const auto& [id, count] : arrivals) repeated += count > 1;
        // An answer that fails after the lines were taken leaves the sender unable to tell, so it
        // sends them again under the same ids. Delivery is at least once here, and the id is what
        // lets duplicates be recognised.
        if (c.collectorSeesEveryAttempt) {
            EXPECT_EQ(repeated, 10) << c.name;
        } else {
            EXPECT_EQ(arrivals, Once(0, 10)) << c.name;
        }
    }
}

TEST_F(Delivery, ASlowCollectorWithinTheTimeOutGetsEachBatchOnce) {
    // 300 ms is well within the 5 s time-out of Options(). Zero failures and single arrivals show
    // that waiting alone does not trigger a second send.
    server_->SetFaults({.delayMs = 300});
    AnalyticsDelivery delivery(Options());
    delivery.Start();
    EnqueueRange(delivery, 0, 10);
    ASSERT_TRUE(WaitFor(delivery, [](const DeliveryStats& s) { return s.delivered == 10; }));
    EXPECT_EQ(delivery.stats().failures, 0u);
    EXPECT_EQ(ArrivalsById(), Once(0, 10));
}

TEST_F(Delivery, RefusedBatchesAreHalvedAndASingleRefusedEventIsDropped) {
    // A 400 is handled unlike the 500 above: the batch is not kept for later but split, until the
    // event that is refused stands alone and can be dropped.
    server_->SetFaults({.status = 400});
    DeliveryOptions options = Options();
    // The limit of 4 is above the three events, so the first request carries them all.
    options.maxBatchEvents = 4;
    AnalyticsDelivery delivery(options);
    engine::ScopedLogCapture log;
    // All three are enqueued before Start, otherwise the worker could send the first one alone and
    // the number of attempts would vary.
    EnqueueRange(delivery, 0, 3);
    delivery.Start();
    ASSERT_TRUE(WaitFor(delivery, [](const DeliveryStats& s) { return s.rejected == 3; }));
    const DeliveryStats s = delivery.stats();
    EXPECT_EQ(s.delivered, 0u);
    EXPECT_EQ(s.queued, 0u);
    // 3 refused together, then one at a time.
    EXPECT_EQ(s.attempts, 4u);
    EXPECT_EQ(log.Count("the collector refused event"), 3);
    EXPECT_TRUE(Collected().empty());
}

TEST_F(Delivery, TheCapDropsTheOldestWithOneLogLine) {
    DeliveryOptions options = Options();
    options.collectorUrl.clear();  // nothing leaves but through the cap
    // 25 events against a capacity of 10 leave 15 dropped, and the ids 15 to 24 remain.
    options.capacity = 10;
    engine::ScopedLogCapture log;
    {
        AnalyticsDelivery delivery(options);
        delivery.Start();
        for (int i = 0; i < 25; ++i) {
            ASSERT_TRUE(delivery.Enqueue(std::to_string(i), Line(i)));
            // One at a time, so the cap is met again and again.
            ASSERT_TRUE(WaitFor(delivery, [i](const DeliveryStats& s) { return s.stored == std::uint64_t(i) + 1; }));
        }
        EXPECT_EQ(delivery.stats().dropped, 15u);
        EXPECT_EQ(delivery.stats().queued, 10u);
    }
    // The cap was passed 15 times in separate commits, yet one line is logged, so a long outage
    // does not flood the log.
    EXPECT_EQ(log.Count("the queue is full (10 events)"), 1);
    // The delivery went out of scope above, so the file is read back as the next launch would find
    // it.
    auto queue = EventQueue::Open(dir_ / "queue.sqlite");
    std::vector<std::string> ids;
    // Neither limit cuts anything off: ten short lines are far below 100 events and 1 MiB.
    for (const auto& e : queue->Oldest(100, 1 << 20)) ids.push_back(e.id);
    std::vector<std::string> newest;
    for (int i = 15; i < 25; ++i) newest.push_back(std::to_string(i));
    EXPECT_EQ(ids, newest);
}

TEST_F(Delivery, AnOfflineLaunchKeepsItsEventsForTheNextOne) {
    DeliveryOptions offline = Options();
    // The test counts on no server listening on port 1 of this machine, so each attempt fails at
    // the connection.
    offline.collectorUrl = "http://127.0.0.1:1/OrinAnalytics/collect";
    {
        AnalyticsDelivery delivery(offline);
        delivery.Start();
        EnqueueRange(delivery, 0, 12);
        // False means that the queue was not emptied; the twelve events stay in it.
        EXPECT_FALSE(delivery.Flush(1s));
        EXPECT_EQ(delivery.stats().queued, 12u);
    }
    // Options() names the same queue file, and the first delivery has been destroyed by now, so
    // these twelve can only have come from disk.
    AnalyticsDelivery next(Options());
    next.Start();
    ASSERT_TRUE(WaitFor(next, [](const DeliveryStats& s) { return s.delivered == 12; }));
    EXPECT_EQ(ArrivalsById(), Once(0, 12));
}

TEST_F(Delivery, FlushSendsAtOnceWhateverTheBackOffAndGivesUpAtItsBudget) {
    // A budget no answer from this machine's collector comes near, even on a loaded machine, yet
    // far below the hour of back-off: a Flush that returns true sent at once.
    constexpr auto kBudget = 60s;
    DeliveryOptions options = Options();
    // With the send delay and both back-off values at an hour, nothing leaves on the worker's own
    // schedule during the test. Whatever arrives was sent by a Flush.
    options.sendDelay = 1h;
    options.initialBackoff = 1h;
    options.maxBackoff = 1h;
    AnalyticsDelivery delivery(options);
    delivery.Start();
    EnqueueRange(delivery, 0, 3);
    EXPECT_TRUE(delivery.Flush(kBudget));
    EXPECT_EQ(ArrivalsById(), Once(0, 3));

    // A failed try puts the next one an hour away; Flush does not wait for it.
    server_->SetFaults({.status = 500});
    EnqueueRange(delivery, 3, 5);
    EXPECT_FALSE(delivery.Flush(kBudget));
    // Exactly one failure: Flush makes its try and comes back with false, rather than repeating it
    // until the minute is used up.
    EXPECT_EQ(delivery.stats().failures, 1u);
    server_->SetFaults({});
    // Events 3 and 4 were still queued after the failed try. This call sends them although the
    // next scheduled attempt is an hour off.
    EXPECT_TRUE(delivery.Flush(kBudget));
    EXPECT_EQ(ArrivalsById(), Once(0, 5));

    // A collector that holds its answer: Flush returns at its budget, the batch stays queued.
    server_->PauseAnswers();
    EnqueueRange(delivery, 5, 7);
    const auto start = std::chrono::steady_clock::now();
    // The answer is held back for longer than the 300 ms, so this return comes from the budget and
    // not from a failed request.
    EXPECT_FALSE(delivery.Flush(300ms));
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    std::printf("Flush(300ms) against a collector holding its answer returned after %lld ms\n",
                static_cast<long long>(took.count()));
    // Stop comes before ResumeAnswers. If the answers went out first, the two events could be
    // delivered and leave the queue before the count is read.
    delivery.Stop();
    EXPECT_EQ(delivery.stats().queued, 2u);
    server_->ResumeAnswers();
}

TEST_F(Delivery, EnqueueRefusesBadInputWithOneLineEach) {
    AnalyticsDelivery delivery(Options());
    struct Case {
        std::string id, line;
        bool accepted;
    };
    // Three of these are accepted: any single JSON value will do, even a bare string, and an id
    // may be exactly kMaxIdBytes long but not one byte more. Case d is valid JSON, since a
    // carriage return counts as white space there, yet it is refused because an event has to stay
    // on one line. The line of case h is 8 bytes over the limit, the wrapper around its
    // kMaxLineBytes letters.
    const Case cases[] = {
        {"a", "{\"name\":\"ok\"}", true},
        {"b", "\"just a string\"", true},
        {"", "{}", false},
        {std::string(AnalyticsDelivery::kMaxIdBytes, 'i'), "{}", true},
        {std::string(AnalyticsDelivery::kMaxIdBytes + 1, 'i'), "{}", false},
        {"c", "{\"a\":1}\n{\"b\":2}", false},
        {"d", "{\"a\":\r1}", false},
        {"e", "{\"a\":", false},
        {"f", "{} {}", false},
        {"g", "", false},
        {"h", "{\"p\":\"" + std::string(AnalyticsDelivery::kMaxLineBytes, 'p') + "\"}", false},
    };
    int refused = 0;
    for (const Case& c : cases) {
        // A fresh capture for each case ties the one expected line to the input that caused it.
        engine::ScopedLogCapture log;
        EXPECT_EQ(delivery.Enqueue(c.id, c.line), c.accepted) << c.id.substr(0, 10) << " " << c.line.substr(0, 20);
        EXPECT_EQ(log.lines().size(), c.accepted ? 0u : 1u) << c.line.substr(0, 20);
        refused += !c.accepted;
    }
    EXPECT_EQ(delivery.stats().refused, std::uint64_t(refused));
    delivery.Start();
    // The three accepted events were enqueued before Start and still go out, the id of the
    // greatest length included.
    ASSERT_TRUE(WaitFor(delivery, [](const DeliveryStats& s) { return s.delivered == 3; }));
    delivery.Stop();
    engine::ScopedLogCapture log;
    // After Stop no worker is left to store an event, so Enqueue returns false and the caller
    // learns that it was not kept.
    EXPECT_FALSE(delivery.Enqueue("late", "{}"));
    EXPECT_TRUE(log.Contains("delivery has stopped"));
}

TEST_F(Delivery, RowsUnfitToSendAreSetAsideAndTheRestDelivered) {
    struct Row {
        const char* id;
        std::string line;
        const char* why;  // empty: a good row
    };
    // Good rows stand before, between and after the bad ones, so a bad row that blocked the queue
    // or took its batch along would show. Row 5 is valid JSON, 20000 spaces and a digit, and fails
    // on length alone: 20001 bytes against 16384.
    const Row rows[] = {
        {"0", Line(0), ""},
        {"1", "not json", "not one JSON value"},
        {"2", "{\"a\":\n1}", "line break"},
        {"3", Line(3), ""},
        {"", Line(4), "id is empty"},
        {"5", std::string(20000, ' ') + "1", "longer than 16 KiB"},
        {"6", Line(6), ""},
    };
    {
        // What an earlier run, a damaged file or a hand edit left in the queue.
        auto queue = EventQueue::Open(dir_ / "queue.sqlite", 100);
        std::vector<EventQueue::NewEvent> events;
        for (const Row& r : rows) events.push_back({r.id, r.line});
        // Appending straight to the queue goes round the checks of Enqueue, which would have
        // refused these rows. The worker therefore has to check again what it reads from the file.
        queue->Append(events);
    }
    engine::ScopedLogCapture log;
    AnalyticsDelivery delivery(Options());
    delivery.Start();
    // The seven rows split into three delivered and four set aside, and the wait needs both
    // counts, as they may be reached at different moments.
    ASSERT_TRUE(WaitFor(delivery, [](const DeliveryStats& s) { return s.delivered == 3 && s.setAside == 4; }));
    EXPECT_EQ(ArrivalsById(), (std::map<std::string, int>{{"0", 1}, {"3", 1}, {"6", 1}}));
    const DeliveryStats s = delivery.stats();
    EXPECT_EQ(s.failures, 0u);  // no batch the collector had to refuse
    EXPECT_EQ(s.queued, 0u);
    for (const Row& r : rows) {
        // Good rows have an empty reason and need no log line.
        if (*r.why == 0) continue;
        bool said = false;
        for (const auto& line : log.lines())
            said |= line.level == engine::LogLevel::Error && line.text.find("is set aside") != std::string::npos &&
                    line.text.find(r.why) != std::string::npos;
        EXPECT_TRUE(said) << r.why;
    }
    // The delivery is stopped before the test opens the file with a connection of its own.
    delivery.Stop();
    // Kept in the file, out of the queue.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir_ / "queue.sqlite").c_str(), &db), SQLITE_OK);
    std::vector<std::string> aside;
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT line FROM aside ORDER BY seq", -1, &stmt, nullptr);
    while (sqlite3_step(stmt) == SQLITE_ROW) aside.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    // The lines are kept unchanged and in queue order, so they can still be examined by hand.
    EXPECT_EQ(aside, (std::vector<std::string>{rows[1].line, rows[2].line, rows[4].line, rows[5].line}));
}

TEST_F(Delivery, AQueueFileLockedElsewhereIsWaitedForAndNothingIsSentTwice) {
    AnalyticsDelivery delivery(Options());
    delivery.Start();
    EnqueueRange(delivery, 0, 5);
    // The first five are through before the lock is taken, so the delivery has already worked with
    // the file and meets the lock in mid-run.
    ASSERT_TRUE(WaitFor(delivery, [](const DeliveryStats& s) { return s.delivered == 5; }));
    {
        hrtest::QueueLock lock(dir_ / "queue.sqlite");
        ASSERT_TRUE(lock.held());
        EnqueueRange(delivery, 5, 15);
        // Sent from memory meanwhile; the file is not given up.
        ASSERT_TRUE(WaitFor(delivery, [](const DeliveryStats& s) { return s.delivered == 15; }));
        // Delivery went on to 15 although the file could not be written. The flag tells that the
        // queue lives in memory for now.
        EXPECT_FALSE(delivery.stats().queueOnDisk);
        lock.Release();
        // The worker tries the file again by itself and stores what came since.
        ASSERT_TRUE(WaitFor(delivery, [](const DeliveryStats& s) { return s.queueOnDisk; }));
        // Once the file takes writes again it must not hold events 5 to 14, which were delivered
        // in the meantime; any left there would be sent again at the next launch.
        EXPECT_TRUE(lock.IdsInFile().empty());
    }
    EnqueueRange(delivery, 15, 20);
    ASSERT_TRUE(WaitFor(delivery, [](const DeliveryStats& s) { return s.delivered == 20; }));
    delivery.Stop();
    EXPECT_EQ(ArrivalsById(), Once(0, 20));
    // The next launch has nothing left to send again.
    EXPECT_EQ(EventQueue::Open(dir_ / "queue.sqlite", 100)->size(), 0u);
}

TEST_F(Delivery, StopCommitsWhatWasHandedOverEvenBeforeStart) {
    {
        DeliveryOptions options = Options();
        options.collectorUrl.clear();
        AnalyticsDelivery delivery(options);
        EnqueueRange(delivery, 0, 4);
        // Start was never called, so no running worker has stored these four. Stop has to commit
        // them itself, or a game that quits early would lose them.
        delivery.Stop();
        EXPECT_EQ(delivery.stats().stored, 4u);
    }
    EXPECT_EQ(EventQueue::Open(dir_ / "queue.sqlite")->size(), 4u);
}

namespace {

// The child program, its stdout on a pipe.
struct Child {
    // Above 0 there is a child still to be killed and reaped. The test sets it back to -1 after
    // its own waitpid, so that the destructor does not signal a process that has since been given
    // the same number.
    pid_t pid = -1;
    FILE* out = nullptr;
    Child(const std::string& queue, const std::string& url) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child's standard output becomes the write end of the pipe, and its copy of the read
        // end is closed. The child then holds no reader of its own pipe.
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        std::string program = HR_DELIVERY_CHILD;
        std::vector<std::string> args{program, queue, url};
        std::vector<char*> argv;
        // These pointers lead into the strings of args, which must stay unchanged until
        // posix_spawn has returned. The null at the end marks the end of the list.
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        // posix_spawn returns an error number directly. pid is set to -1 on failure, as its value
        // is not defined then.
        if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        // The parent has closed its write end just before. If it kept that open, fgets would never
        // see the end of the stream after the child dies.
        out = ::fdopen(fds[0], "r");
    }
    // This covers a test that leaves early through a failed ASSERT: the child would otherwise run
    // on without end.
    ~Child() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        if (out) std::fclose(out);
    }
};

}  // namespace

TEST_F(Delivery, AKilledProcessLosesNothingStoredAndALaterLaunchDeliversIt) {
    const std::string queue = (dir_ / "queue.sqlite").string();
    std::uint64_t lastStored = 0;
    {
        // Nothing can be delivered at this address, so every event the child commits stays in the
        // file for the later launch.
        Child child(queue, "http://127.0.0.1:1/OrinAnalytics/collect");
        ASSERT_GT(child.pid, 0);
        char line[64];
        // The child prints as its worker commits; it blocks on a full pipe, never ends on its own.
        while (lastStored < 300 && std::fgets(line, sizeof line, child.out)) {
            unsigned long long n = 0;
            // The count moves only on a line that matches, and it is the last total the child
            // reported before the kill.
            if (std::sscanf(line, "stored %llu", &n) == 1) lastStored = n;
        }
        // The loop also ends when the pipe closes, so a child that failed early is caught here.
        ASSERT_GE(lastStored, 300u);
        ASSERT_EQ(::kill(child.pid, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child.pid, &status, 0), child.pid);
        // The child must have died from the signal. Had it ended by itself, it could have closed
        // the queue in good order and the test would prove nothing about a kill.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        child.pid = -1;
    }
    AnalyticsDelivery later(Options());
    later.Start();
    // An empty queue is not enough to wait for, since the counters may still be at zero before the
    // worker has begun; delivered above 0 rules that out.
    ASSERT_TRUE(WaitFor(later, [](const DeliveryStats& s) { return s.queued == 0 && s.delivered > 0; }));
    // Every event reported stored arrived, once; what arrived is the events from the first on,
    // without a gap (the child may have committed more after its last line).
    const auto arrivals = ArrivalsById();
    ASSERT_GE(arrivals.size(), lastStored);
    // If 312 events arrived, their ids must be exactly "0" to "311", each once. A hole anywhere
    // would put a higher id in the map and break the comparison.
    EXPECT_EQ(arrivals, Once(0, int(arrivals.size())));
}
