// PreferenceStore against the bare SQLite statements it is built on: the same file flags,
// pragmas, table and prepared INSERT OR REPLACE, and the same FULL checkpoint for a flush.
// The store should stay within 1.5x of the bare statements.
#include "engine/prefs/PreferenceStore.h"

#include "bench/BenchFile.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Both loops pick a key by i % kKeyCount, so iteration 64 is back at BenchKey_0 and writes from
// there on target keys already written.
constexpr int kKeyCount = 64;

std::vector<std::string> MakeKeys() {
    std::vector<std::string> keys;
    for (int i = 0; i < kKeyCount; ++i) keys.push_back("BenchKey_" + std::to_string(i));
    return keys;
}


class RawStore {
public:
    explicit RawStore(const fs::path& path) {
        Check(sqlite3_open_v2(path.c_str(), &db_,
                              SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                              nullptr));
        sqlite3_busy_timeout(db_, 1000);
        Check(sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr));
        // In WAL mode NORMAL leaves the log unsynced at a commit and syncs it at a checkpoint, so
        // the wait for the disk falls in Flush rather than in SetInt.
        Check(sqlite3_exec(db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr));
        Check(sqlite3_exec(db_,
                           "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, "
                           "value INTEGER NOT NULL) WITHOUT ROWID",
                           nullptr, nullptr, nullptr));
        // Has to follow CREATE TABLE, because preparing compiles against the schema and fails if
        // prefs does not exist.
        Check(sqlite3_prepare_v3(db_, "INSERT OR REPLACE INTO prefs(key, value) VALUES(?1, ?2)",
                                 -1, SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr));
    }
    ~RawStore() {
        // The statement goes first: sqlite3_close refuses with SQLITE_BUSY while one is still
        // open.
        sqlite3_finalize(upsert_);
        sqlite3_close(db_);
    }
    void SetInt(const std::string& key, std::int32_t value) {
        // SQLITE_STATIC makes SQLite read the key in place without copying it, so the string must
        // stay alive and unchanged until the step is done.
        sqlite3_bind_text64(upsert_, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
        sqlite3_bind_int(upsert_, 2, value);
        if (sqlite3_step(upsert_) != SQLITE_DONE) std::abort();
        // Without the reset, the next call's binds would fail with SQLITE_MISUSE.
        sqlite3_reset(upsert_);
    }
    void Flush() {
        Check(sqlite3_wal_checkpoint_v2(db_, "main", SQLITE_CHECKPOINT_FULL, nullptr, nullptr));
    }

private:
    static void Check(int rc) {
        if (rc != SQLITE_OK) std::abort();
    }
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
};

template <bool kFlush>
void BM_StoreSetInt(benchmark::State& state) {
    // Declared before the store, so it is destroyed after the store on either way out.
    BenchFile file(kFlush ? "hr_prefs_bench_store_flush.db" : "hr_prefs_bench_store.db");
    const auto keys = MakeKeys();
    auto store = engine::PreferenceStore::Open(file.path());
    if (store->mode() != engine::PreferenceStore::Mode::Disk) {
        state.SkipWithError("the store fell back to memory");
        return;
    }
    std::int32_t i = 0;
    for (auto _ : state) {
        store->SetInt(keys[i % kKeyCount], i);
        if constexpr (kFlush) store->Flush();
        ++i;
    }
    // Checked again after the loop, since a fallback part-way would mix memory writes into the
    // disk timing.
    if (store->mode() != engine::PreferenceStore::Mode::Disk)
        state.SkipWithError("the store fell back to memory during the run");
}

template <bool kFlush>
void BM_RawSqliteSetInt(benchmark::State& state) {
    BenchFile file(kFlush ? "hr_prefs_bench_raw_flush.db" : "hr_prefs_bench_raw.db");
    const auto keys = MakeKeys();
    RawStore raw(file.path());
    std::int32_t i = 0;
    for (auto _ : state) {
        raw.SetInt(keys[i % kKeyCount], i);
        if constexpr (kFlush) raw.Flush();
        ++i;
    }
}

BENCHMARK(BM_StoreSetInt<false>)->Name("SetInt/Store");
BENCHMARK(BM_RawSqliteSetInt<false>)->Name("SetInt/RawSqlite");
BENCHMARK(BM_StoreSetInt<true>)->Name("SetIntFlush/Store");
BENCHMARK(BM_RawSqliteSetInt<true>)->Name("SetIntFlush/RawSqlite");

}  // namespace

BENCHMARK_MAIN();
