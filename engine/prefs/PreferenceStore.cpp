#include "engine/prefs/PreferenceStore.h"

#include "engine/core/Log.h"
#include "engine/prefs/SqliteFiles.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cassert>
#include <ctime>
#include <limits>
#include <optional>
#include <system_error>
#include <utility>

namespace engine {

namespace fs = std::filesystem;

namespace {

using Values = std::map<std::string, std::int32_t, std::less<>>;
using sqlite_files::Exec;
using sqlite_files::IsCorruption;
using sqlite_files::MoveAside;

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL) "
    "WITHOUT ROWID";
constexpr const char* kUpsert = "INSERT OR REPLACE INTO prefs(key, value) VALUES(?1, ?2)";
constexpr const char* kDelete = "DELETE FROM prefs WHERE key = ?1";
constexpr const char* kDeleteAll = "DELETE FROM prefs";
constexpr const char* kSelectAll = "SELECT key, value FROM prefs";

// A lock held by another process is waited for this long before the write counts as failed.
constexpr int kBusyTimeoutMs = 1000;

std::string Describe(sqlite3* db, int rc) {
    return db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
}

// Binds a key as text of its exact length; an empty view may carry a null pointer, which
// SQLite would read as NULL.
int BindKey(sqlite3_stmt* stmt, std::string_view key) {
    return sqlite3_bind_text64(stmt, 1, key.empty() ? "" : key.data(), key.size(), SQLITE_STATIC,
                               SQLITE_UTF8);
}

// Reads every row into values. Rows whose value is not a 32-bit integer (the file was edited by
// hand or by something else) are left out and counted in skipped.
int LoadValues(sqlite3* db, Values& values, int& skipped) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, kSelectAll, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        const int length = sqlite3_column_bytes(stmt, 0);
        const sqlite3_int64 value = sqlite3_column_int64(stmt, 1);
        const bool isInt32 = sqlite3_column_type(stmt, 1) == SQLITE_INTEGER &&
                             value >= std::numeric_limits<std::int32_t>::min() &&
                             value <= std::numeric_limits<std::int32_t>::max();
        if (text && isInt32)
            values.insert_or_assign(std::string(text, static_cast<std::size_t>(length)),
                                    static_cast<std::int32_t>(value));
        else
            ++skipped;
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

std::string JoinNames(const std::vector<std::string>& names) {
    std::string joined;
    for (const auto& name : names) joined += (joined.empty() ? "" : ", ") + name;
    return joined;
}

// "file:" URI for path, every byte outside the unreserved set percent-encoded.
std::string FileUri(const fs::path& path, const char* query) {
    static const char* kHex = "0123456789ABCDEF";
    std::string uri = "file:";
    for (unsigned char c : path.native()) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '/' || c == '-' || c == '.' ||
                           c == '_' || c == '~';
        if (plain) {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 0xf];
        }
    }
    return uri + query;
}

enum class Outcome {
    Ok,
    Corrupt,     // not a database, or ours damaged: move it aside
    Foreign,     // a sound database of another program: leave it alone
    Unwritable,  // cannot be opened or written: try to read it
};

struct Attempt {
    Outcome outcome;
    std::string detail;
};

Attempt Fail(sqlite3* db, int rc, bool schemaMismatchIsCorrupt = false) {
    const bool corrupt = IsCorruption(rc) || (schemaMismatchIsCorrupt && rc == SQLITE_ERROR);
    return {corrupt ? Outcome::Corrupt : Outcome::Unwritable, Describe(db, rc)};
}

// Reads the values of a store that cannot be written. A WAL-mode file in a directory we may not
// write can only be read as immutable, so that is the second try.
Attempt LoadReadOnly(const fs::path& path, Values& values, int& skipped) {
    std::optional<Attempt> firstFailure;
    for (const char* query : {"?mode=ro", "?immutable=1"}) {
        sqlite3* db = nullptr;
        int rc = sqlite3_open_v2(FileUri(path, query).c_str(), &db,
                                 SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                                 nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_extended_result_codes(db, 1);
            values.clear();
            skipped = 0;
            rc = LoadValues(db, values, skipped);
        }
        if (rc == SQLITE_OK) {
            sqlite3_close(db);
            return {Outcome::Ok, {}};
        }
        // The first reason is the telling one; the immutable retry only repeats it or worse.
        if (!firstFailure) firstFailure = Fail(db, rc);
        sqlite3_close(db);
        values.clear();
        skipped = 0;
    }
    return *firstFailure;
}

void SyncDirectory(const fs::path& directory) {
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

struct PreferenceStore::Disk {
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* removeAll = nullptr;
    // A freshly created file is only safe from power loss once its directory entry is synced.
    bool directorySynced = false;

    Disk() = default;
    Disk(const Disk&) = delete;
    Disk& operator=(const Disk&) = delete;
    ~Disk() {
        sqlite3_finalize(upsert);
        sqlite3_finalize(remove);
        sqlite3_finalize(removeAll);
        sqlite3_close(db);
    }

    // Opens path for writing and reads its values; on anything short of Ok, `disk`, `values` and
    // `skipped` are left as they were.
    static Attempt Open(const fs::path& path, std::unique_ptr<Disk>& disk, Values& values,
                        int& skipped) {
        auto d = std::make_unique<Disk>();
        std::error_code ec;
        const bool walFound = fs::exists(path.native() + "-wal", ec);
        int rc = sqlite3_open_v2(path.c_str(), &d->db,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                 nullptr);
        if (rc != SQLITE_OK) return Fail(d->db, rc);
        sqlite3_extended_result_codes(d->db, 1);
        // SQLite quietly opens a file it may not write read-only.
        if (sqlite3_db_readonly(d->db, "main") == 1) return {Outcome::Unwritable, "read-only file"};
        sqlite3_busy_timeout(d->db, kBusyTimeoutMs);

        // Everything that can reject the file reads only, so a file that is not ours is left
        // (or moved aside) exactly as it was found. A write-ahead log found beside it stays
        // unapplied: closing the last connection would otherwise copy it into the file.
        if (walFound) sqlite3_db_config(d->db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        std::vector<std::string> tables;
        rc = Exec(d->db, "SELECT name FROM sqlite_master WHERE type IN ('table', 'view')", &tables);
        if (rc != SQLITE_OK) return Fail(d->db, rc);
        if (!tables.empty()) {
            std::vector<std::string> columns;
            if ((rc = Exec(d->db, "SELECT name FROM pragma_table_info('prefs') ORDER BY cid",
                           &columns)) != SQLITE_OK)
                return Fail(d->db, rc);
            if (columns != std::vector<std::string>{"key", "value"})
                return {Outcome::Foreign, "tables: " + JoinNames(tables)};
        }
        std::vector<std::string> rows;
        if ((rc = Exec(d->db, "PRAGMA quick_check", &rows)) != SQLITE_OK) return Fail(d->db, rc);
        if (rows.size() != 1 || rows[0] != "ok")
            return {Outcome::Corrupt, "integrity check: " + (rows.empty() ? "" : rows[0])};
        rows.clear();
        if ((rc = Exec(d->db, "PRAGMA page_count", &rows)) != SQLITE_OK) return Fail(d->db, rc);
        const bool fresh = rows.size() == 1 && rows[0] == "0";
        sqlite3_db_config(d->db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);

        // WAL + NORMAL: a commit is in the OS once the write returns, so it survives a crash of
        // the process; only a checkpoint (Flush) syncs it to the medium.
        if (fresh) {
            // Turning WAL on writes the first page of the file. A file of no pages holds nothing
            // a journal could protect, so that page goes straight in, unsynced: the first Flush
            // syncs the whole file, and a crash before it leaves an empty file or that page.
            if ((rc = Exec(d->db, "PRAGMA synchronous=OFF")) != SQLITE_OK) return Fail(d->db, rc);
            if ((rc = Exec(d->db, "PRAGMA journal_mode=OFF")) != SQLITE_OK) return Fail(d->db, rc);
        }
        rows.clear();
        if ((rc = Exec(d->db, "PRAGMA journal_mode=WAL", &rows)) != SQLITE_OK)
            return Fail(d->db, rc);
        // Where WAL cannot be had (no shared memory on this file system), a rollback journal
        // keeps commits atomic; never go on without one.
        if (rows.size() != 1 || rows[0] != "wal") {
            rows.clear();
            if ((rc = Exec(d->db, "PRAGMA journal_mode=DELETE", &rows)) != SQLITE_OK)
                return Fail(d->db, rc);
            if (rows.size() != 1 || rows[0] != "delete")
                return {Outcome::Unwritable, "no journal mode available"};
        }
        if ((rc = Exec(d->db, "PRAGMA synchronous=NORMAL")) != SQLITE_OK) return Fail(d->db, rc);
        if ((rc = Exec(d->db, kCreateTable)) != SQLITE_OK) return Fail(d->db, rc);

        // The table's shape was checked above; a failure here still means the file is not ours.
        for (auto [sql, stmt] : {std::pair{kUpsert, &d->upsert}, std::pair{kDelete, &d->remove},
                                 std::pair{kDeleteAll, &d->removeAll}}) {
            rc = sqlite3_prepare_v3(d->db, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr);
            if (rc != SQLITE_OK) return Fail(d->db, rc, /*schemaMismatchIsCorrupt=*/true);
        }
        Values loaded;
        int loadSkipped = 0;
        if ((rc = LoadValues(d->db, loaded, loadSkipped)) != SQLITE_OK)
            return Fail(d->db, rc, /*schemaMismatchIsCorrupt=*/true);

        values = std::move(loaded);
        skipped = loadSkipped;
        disk = std::move(d);
        return {Outcome::Ok, {}};
    }
};

PreferenceStore::PreferenceStore() = default;
PreferenceStore::~PreferenceStore() = default;

std::unique_ptr<PreferenceStore> PreferenceStore::Open(const fs::path& requested) {
    auto store = std::make_unique<PreferenceStore>();
    std::error_code ec;
    // Absolute, so a name that happens to start with "file:" is never read as a URI.
    fs::path path = fs::absolute(requested, ec);
    if (ec) path = requested;
    store->path_ = path;
    // A failure here shows up as a failure to open, which is reported below.
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);

    const std::string name = "Preferences: " + path.native();
    std::string problem;  // the one error line, when there is one
    int skipped = 0;

    Attempt attempt = Disk::Open(path, store->disk_, store->values_, skipped);
    if (attempt.outcome == Outcome::Unwritable) {
        const std::string why = attempt.detail;
        attempt = LoadReadOnly(path, store->values_, skipped);
        if (attempt.outcome == Outcome::Ok)
            problem = name + " cannot be written (" + why + "); its " +
                      std::to_string(store->values_.size()) +
                      " values are loaded and changes are kept in memory for this run only";
        else if (attempt.outcome == Outcome::Unwritable)
            problem = name + " cannot be opened (" + why +
                      "); preferences are kept in memory for this run only";
    }
    if (attempt.outcome == Outcome::Foreign) {
        problem = name + " is another program's database (" + attempt.detail +
                  "); it is left untouched and preferences are kept in memory for this run only";
    }
    if (attempt.outcome == Outcome::Corrupt) {
        std::string error;
        if (auto aside = MoveAside(path, error)) {
            problem = name + " is damaged (" + attempt.detail + ") and was moved to " +
                      aside->native();
            const Attempt fresh = Disk::Open(path, store->disk_, store->values_, skipped);
            if (fresh.outcome == Outcome::Ok)
                problem += "; starting with fresh preferences";
            else
                problem += "; a fresh store could not be created (" + fresh.detail +
                           "), preferences are kept in memory for this run only";
        } else {
            problem = name + " is damaged (" + attempt.detail + ") and could not be moved aside (" +
                      error + "); preferences are kept in memory for this run only";
        }
    }
    if (skipped > 0) {
        problem += (problem.empty() ? name + ": " : "; ") + std::to_string(skipped) +
                   " entries that are not 32-bit integers were ignored";
    }
    if (!problem.empty()) Log::Error(problem);
    return store;
}

std::int32_t PreferenceStore::GetInt(std::string_view key, std::int32_t defaultValue) const {
    const auto it = values_.find(key);
    return it == values_.end() ? defaultValue : it->second;
}

bool PreferenceStore::HasKey(std::string_view key) const { return values_.contains(key); }

void PreferenceStore::SetInt(std::string_view key, std::int32_t value) {
    assert(key.find('\0') == std::string_view::npos && "preference keys cannot hold a NUL byte");
    if (auto it = values_.find(key); it != values_.end())
        it->second = value;
    else
        values_.emplace(std::string(key), value);
    if (!disk_) return;
    sqlite3_stmt* stmt = disk_->upsert;
    BindKey(stmt, key);
    sqlite3_bind_int(stmt, 2, value);
    const int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    if (rc != SQLITE_DONE) FallBackToMemory("saving a value to");
}

void PreferenceStore::DeleteKey(std::string_view key) {
    if (auto it = values_.find(key); it != values_.end()) values_.erase(it);
    if (!disk_) return;
    // Run even when the key is not in memory: a row that was ignored at load may still be there.
    sqlite3_stmt* stmt = disk_->remove;
    BindKey(stmt, key);
    const int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    if (rc != SQLITE_DONE) FallBackToMemory("deleting a value from");
}

void PreferenceStore::DeleteAll() {
    values_.clear();
    if (!disk_) return;
    const int rc = sqlite3_step(disk_->removeAll);
    sqlite3_reset(disk_->removeAll);
    if (rc != SQLITE_DONE) FallBackToMemory("deleting every value from");
}

void PreferenceStore::Flush() {
    ++flushCount_;
    if (!disk_) return;
    // FULL waits for other connections, syncs the WAL, copies it into the file and syncs that.
    const int rc =
        sqlite3_wal_checkpoint_v2(disk_->db, "main", SQLITE_CHECKPOINT_FULL, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        FallBackToMemory("flushing");
        return;
    }
    if (!disk_->directorySynced) {
        SyncDirectory(path_.parent_path());
        disk_->directorySynced = true;
    }
}

std::vector<std::string> PreferenceStore::Keys() const {
    std::vector<std::string> keys;
    keys.reserve(values_.size());
    for (const auto& entry : values_) keys.push_back(entry.first);
    return keys;
}

void PreferenceStore::FallBackToMemory(std::string_view what) {
    const std::string line = "Preferences: " + std::string(what) + " " + path_.native() +
                             " failed (" + sqlite3_errmsg(disk_->db) +
                             "); changes are kept in memory for the rest of this run";
    disk_.reset();
    Log::Error(line);
}

}  // namespace engine
