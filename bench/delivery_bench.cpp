// What handing an analytics event to AnalyticsDelivery costs the frame thread, while its worker
// commits the events to the queue file; beside it what the frame thread would pay to write each
// event to SQLite itself (the same table, WAL, synchronous=NORMAL) and the JSON check alone.
#include "platform/analytics_delivery/AnalyticsDelivery.h"

#include "bench/BenchFile.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using platform::analytics_delivery::AnalyticsDelivery;
using platform::analytics_delivery::DeliveryOptions;

// A typical event line as the analytics service writes it.
const std::string kLine =
    R"({"name":"Level_3_Complete","id":"7f3a9c2e-4b1d-4e8a-9c11-2b6f0e5d7a31","realTime":1234.567,"gameTime":1180.25})";


void BM_Enqueue(benchmark::State& state) {
    BenchFile file("hr-bench-delivery.sqlite");
    DeliveryOptions options;
    options.queueFile = file.path();
    options.capacity = 100000;  // no collector: events stay, the cap keeps the file bounded
    AnalyticsDelivery delivery(options);
    delivery.Start();
    std::uint64_t n = 0;
    for (auto _ : state) benchmark::DoNotOptimize(delivery.Enqueue(std::to_string(n++), kLine));
    delivery.Stop();
    state.counters["stored"] = double(delivery.stats().stored);
}
BENCHMARK(BM_Enqueue);

// The worker's read of the next batch: the 200 oldest of 10,000 queued events.
void BM_QueueOldestBatch(benchmark::State& state) {
    BenchFile file("hr-bench-delivery-oldest.sqlite");
    auto queue = platform::analytics_delivery::EventQueue::Open(file.path(), 100000);
    std::vector<platform::analytics_delivery::EventQueue::NewEvent> events;
    for (int i = 0; i < 10000; ++i) events.push_back({std::to_string(i), kLine});
    queue->Append(events);
    for (auto _ : state) benchmark::DoNotOptimize(queue->Oldest(200, 256 * 1024));
}
BENCHMARK(BM_QueueOldestBatch);

void BM_JsonCheckOnly(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::accept(kLine));
}
BENCHMARK(BM_JsonCheckOnly);

void BM_SqliteInsertOnTheFrameThread(benchmark::State& state) {
    BenchFile file("hr-bench-delivery-raw.sqlite");
    sqlite3* db = nullptr;
    sqlite3_open(file.path().c_str(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; CREATE TABLE events(seq INTEGER PRIMARY KEY, "
                     "id TEXT NOT NULL UNIQUE, line TEXT NOT NULL)",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT OR IGNORE INTO events(id, line) VALUES(?1, ?2)", -1, &insert, nullptr);
    std::uint64_t n = 0;
    for (auto _ : state) {
        const std::string id = std::to_string(n++);
        sqlite3_bind_text(insert, 1, id.data(), int(id.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, kLine.data(), int(kLine.size()), SQLITE_STATIC);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_close(db);
}
BENCHMARK(BM_SqliteInsertOnTheFrameThread);

}  // namespace

BENCHMARK_MAIN();
