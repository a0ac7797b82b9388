/*
 * Keeps events in order of arrival, each id once, in an SQLite file or, when the file cannot be
 * used, in memory. Open decides which: it tries the file, moves a damaged one aside and retries,
 * and otherwise returns a queue without a Disk. Every operation tries the Disk first; if that
 * fails, FallBackToMemory copies what is still readable and drops the Disk, and the same call
 * carries on in memory. That is why the methods test disk_ a second time instead of using else.
 * Nothing here locks, so one thread at a time may use a queue.
 */
#include "platform/analytics_delivery/EventQueue.h"

#include "engine/core/Log.h"
#include "engine/prefs/SqliteFiles.h"

#include <sqlite3.h>

#include <algorithm>
#include <optional>
#include <system_error>

namespace platform::analytics_delivery {

namespace fs = std::filesystem;

namespace {

using engine::sqlite_files::Exec;
using engine::sqlite_files::IsCorruption;
using engine::sqlite_files::MoveAside;

// seq is SQLite's row number and grows with each insert, so sorting by it gives the order of
// arrival. UNIQUE on id is what makes a repeated event detectable.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS events(seq INTEGER PRIMARY KEY, id TEXT NOT NULL UNIQUE, line TEXT NOT NULL)";
// A repeated id is skipped without an error, and the line stored first stays.
constexpr const char* kInsert = "INSERT OR IGNORE INTO events(id, line) VALUES(?1, ?2)";
constexpr const char* kOldest = "SELECT seq, id, line FROM events ORDER BY seq LIMIT ?1";
constexpr const char* kRemove = "DELETE FROM events WHERE seq BETWEEN ?1 AND ?2";
// Drops the oldest ?1 events.
constexpr const char* kTrim = "DELETE FROM events WHERE seq IN (SELECT seq FROM events ORDER BY seq LIMIT ?1)";
// How long a statement waits for another connection's lock before it fails as busy; the calling
// thread is blocked meanwhile.
constexpr int kBusyTimeoutMs = 1000;

// SQLITE_STATIC makes SQLite keep the pointer without copying, so text must stay alive and
// unchanged until the statement has run and its bindings are cleared.
int BindText(sqlite3_stmt* stmt, int index, const std::string& text) {
    return sqlite3_bind_text64(stmt, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

std::string ColumnText(sqlite3_stmt* stmt, int column) {
    // The text is fetched before its length because the fetch may convert the value. SQLite
    // returns null for NULL or when memory runs out, which becomes an empty string here.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return text ? std::string(text, std::size_t(sqlite3_column_bytes(stmt, column))) : std::string();
}

// Decides what happens to the file: only Corrupt lets Open move it away. Foreign and Unusable
// leave it in place, and the queue runs in memory.
enum class Outcome { Ok, Corrupt, Foreign, Unusable };

// detail is a copy of SQLite's message, so it can still be logged after the connection is closed.
struct Attempt {
    Outcome outcome;
    std::string detail;
};

}  // namespace

// An open connection with its prepared statements. count mirrors the number of rows so that size()
// needs no query; it changes only after a statement or transaction has succeeded.
struct EventQueue::Disk {
    sqlite3* db = nullptr;
    sqlite3_stmt* insert = nullptr;
    sqlite3_stmt* oldest = nullptr;
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* trim = nullptr;
    std::size_t count = 0;

    Disk() = default;
    Disk(const Disk&) = delete;
    Disk& operator=(const Disk&) = delete;
    ~Disk() {
        // Statements go first, since sqlite3_close refuses a connection that still has some. Both
        // calls accept null, so a half-finished Open is cleaned up too.
        for (sqlite3_stmt* stmt : {insert, oldest, remove, trim}) sqlite3_finalize(stmt);
        sqlite3_close(db);
    }

    Attempt Fail(int rc) const {
        return {IsCorruption(rc) ? Outcome::Corrupt : Outcome::Unusable, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)};
    }

    // The order matters: whose database it is gets settled before anything is written, because the
    // journal mode and the new table would change another program's file for good.
    Attempt Open(const fs::path& path) {
        int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                 nullptr);
        if (rc != SQLITE_OK) return Fail(rc);
        sqlite3_extended_result_codes(db, 1);
        // SQLite may open a file read-only although writing was asked for, and the first insert
        // would then fail.
        if (sqlite3_db_readonly(db, "main") == 1) return {Outcome::Unusable, "read-only file"};
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        std::vector<std::string> rows;
        if ((rc = Exec(db, "SELECT name FROM sqlite_master WHERE type IN ('table', 'view')", &rows)) != SQLITE_OK)
            return Fail(rc);
        // No tables at all means a new file, which is fine. A database with tables but none called
        // events belongs to something else.
        if (!rows.empty() && std::find(rows.begin(), rows.end(), "events") == rows.end()) {
            std::string names;
            for (const std::string& name : rows) names += (names.empty() ? "" : ", ") + name;
            return {Outcome::Foreign, "tables: " + names};
        }
        rows.clear();
        if ((rc = Exec(db, "PRAGMA quick_check", &rows)) != SQLITE_OK) return Fail(rc);
        // A sound database answers with the single row "ok"; anything else describes damage, and
        // the first row goes into the log.
        if (rows.size() != 1 || rows[0] != "ok")
            return {Outcome::Corrupt, "quick check: " + (rows.empty() ? std::string() : rows[0])};
        // WAL + NORMAL: a commit is with the OS once it returns, so it outlives the process.
        if ((rc = Exec(db, "PRAGMA journal_mode=WAL")) != SQLITE_OK) return Fail(rc);
        if ((rc = Exec(db, "PRAGMA synchronous=NORMAL")) != SQLITE_OK) return Fail(rc);
        if ((rc = Exec(db, kCreateTable)) != SQLITE_OK) return Fail(rc);
        // Preparing also checks the table's shape, because a statement that names a missing column
        // does not compile.
        for (auto [sql, stmt] : {std::pair{kInsert, &insert}, std::pair{kOldest, &oldest}, std::pair{kRemove, &remove},
                                 std::pair{kTrim, &trim}}) {
            // A table of that name but another shape is not a queue of ours.
            if ((rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr)) != SQLITE_OK)
                return {Outcome::Corrupt, sqlite3_errmsg(db)};
        }
        rows.clear();
        if ((rc = Exec(db, "SELECT count(*) FROM events", &rows)) != SQLITE_OK) return Fail(rc);
        count = rows.empty() ? 0 : std::size_t(std::stoull(rows[0]));
        return {Outcome::Ok, {}};
    }

    // Runs a prepared statement once to its end.
    int Step(sqlite3_stmt* stmt) {
        int rc = sqlite3_step(stmt);
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }

    // All or nothing: either every event is stored or skipped as a repeat, or the file is
    // unchanged and the caller can put the whole list elsewhere. One transaction also spares a
    // commit per event.
    int Append(std::span<const NewEvent> events) {
        // IMMEDIATE takes the write lock at the start, so a busy file shows here and not halfway
        // through the inserts.
        int rc = Exec(db, "BEGIN IMMEDIATE");
        if (rc != SQLITE_OK) return rc;
        std::size_t added = 0;
        for (const NewEvent& e : events) {
            BindText(insert, 1, e.id);
            BindText(insert, 2, e.line);
            if ((rc = Step(insert)) != SQLITE_OK) break;
            // Counts 1 for a new row and 0 for a skipped repeat: three events of which one is
            // already queued add 2.
            added += std::size_t(sqlite3_changes(db));
        }
        if (rc == SQLITE_OK) rc = Exec(db, "COMMIT");
        if (rc != SQLITE_OK) {
            // Needed after a failed COMMIT as well, which can leave the transaction open and make
            // the next BEGIN fail.
            Exec(db, "ROLLBACK");
            return rc;
        }
        count += added;
        return SQLITE_OK;
    }

    int Trim(std::size_t n) {
        sqlite3_bind_int64(trim, 1, sqlite3_int64(n));
        const int rc = Step(trim);
        // The min keeps the unsigned count from wrapping below zero if more rows went than it knew
        // of.
        if (rc == SQLITE_OK) count -= std::min(count, std::size_t(sqlite3_changes(db)));
        return rc;
    }

    // Rows read before an error stay in out. EventQueue::Oldest throws them away, while
    // FallBackToMemory keeps them as all that could be saved.
    int Oldest(std::size_t limit, std::vector<Event>& out) {
        sqlite3_bind_int64(oldest, 1, sqlite3_int64(limit));
        int rc;
        while ((rc = sqlite3_step(oldest)) == SQLITE_ROW)
            out.push_back({sqlite3_column_int64(oldest, 0), ColumnText(oldest, 1), ColumnText(oldest, 2)});
        sqlite3_reset(oldest);
        sqlite3_clear_bindings(oldest);
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }

    int Remove(std::int64_t first, std::int64_t last) {
        sqlite3_bind_int64(remove, 1, first);
        sqlite3_bind_int64(remove, 2, last);
        const int rc = Step(remove);
        if (rc == SQLITE_OK) count -= std::min(count, std::size_t(sqlite3_changes(db)));
        return rc;
    }
};

// With room for at least one event, trimming always leaves the newest one in place.
EventQueue::EventQueue(std::size_t capacity) : capacity_(std::max<std::size_t>(capacity, 1)) {}
EventQueue::~EventQueue() = default;

// Never returns null: every failure is logged and ends in a queue that works in memory.
std::unique_ptr<EventQueue> EventQueue::Open(const fs::path& requested, std::size_t capacity) {
    auto queue = std::make_unique<EventQueue>(capacity);
    std::error_code ec;
    fs::path path = fs::absolute(requested, ec);
    if (ec) path = requested;
    queue->path_ = path;
    // An error here is not checked, because opening the file in a missing folder fails just below
    // and is reported there.
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
    const std::string name = "Analytics queue " + path.native();

    auto disk = std::make_unique<Disk>();
    Attempt attempt = disk->Open(path);
    if (attempt.outcome == Outcome::Corrupt) {
        // Closes the connection before the file is moved. If the move fails, disk stays null,
        // which the last test in this function relies on.
        disk.reset();
        std::string error;
        if (auto aside = MoveAside(path, error)) {
            disk = std::make_unique<Disk>();
            Attempt fresh = disk->Open(path);
            engine::Log::Error(name + " is damaged (" + attempt.detail + "); moved to " + aside->native() +
                               (fresh.outcome == Outcome::Ok ? "; starting an empty queue"
                                                             : "; the new queue cannot be used (" + fresh.detail +
                                                                   "), events are kept in memory for this run"));
            attempt = fresh;
        } else {
            engine::Log::Error(name + " is damaged (" + attempt.detail + ") and cannot be moved aside (" + error +
                               "); events are kept in memory for this run");
        }
    } else if (attempt.outcome == Outcome::Foreign) {
        engine::Log::Error(name + " is a database of another program (" + attempt.detail +
                           "); left untouched, events are kept in memory for this run");
    } else if (attempt.outcome == Outcome::Unusable) {
        engine::Log::Error(name + " cannot be used (" + attempt.detail + "); events are kept in memory for this run");
    }
    // Reached with a Disk that failed to open as well; that one is destroyed on return, which
    // closes its connection.
    if (disk && attempt.outcome == Outcome::Ok) queue->disk_ = std::move(disk);
    return queue;
}

// Needs disk_ to be set. The error text is copied first, because the read that follows would
// replace it, and the Disk is closed only after that read.
void EventQueue::FallBackToMemory(const std::string& what) {
    // What the file holds stays there for the next launch; what can still be read goes on from memory.
    const std::string why = sqlite3_errmsg(disk_->db);
    std::vector<Event> kept;
    disk_->Oldest(capacity_, kept);
    engine::Log::Error("Analytics queue " + path_.native() + ": " + what + " failed (" + why +
                       "); events are kept in memory for the rest of this run");
    disk_.reset();
    for (Event& e : kept) {
        // Events keep their numbers, so a batch read from the file can still be removed by its
        // range afterwards, and new events are numbered after them.
        nextSeq_ = std::max(nextSeq_, e.seq + 1);
        memoryIds_.insert(e.id);
        memory_.push_back(std::move(e));
    }
}

std::size_t EventQueue::Append(std::span<const NewEvent> events) {
    if (events.empty()) return 0;
    // A failed append was rolled back, so the whole list can go to memory below without being
    // stored in part.
    if (disk_ && disk_->Append(events) != SQLITE_OK) FallBackToMemory("a write");
    if (!disk_) {
        for (const NewEvent& e : events) {
            // The set does for memory what UNIQUE does for the file: a repeated id is skipped and
            // uses up no number.
            if (!memoryIds_.insert(e.id).second) continue;
            memory_.push_back({nextSeq_++, e.id, e.line});
        }
    }
    return TrimToCapacity();
}

std::size_t EventQueue::TrimToCapacity() {
    // Compared before subtracting because sizes are unsigned. With a cap of 10,000 and 10,003
    // events this gives 3.
    const std::size_t over = size() > capacity_ ? size() - capacity_ : 0;
    if (over == 0) return 0;
    if (disk_ && disk_->Trim(over) != SQLITE_OK) FallBackToMemory("dropping the oldest events");
    if (!disk_) {
        while (memory_.size() > capacity_) {
            // The id leaves with its event; otherwise the same id could never be queued again.
            memoryIds_.erase(memory_.front().id);
            memory_.pop_front();
        }
    }
    return over;
}

std::vector<EventQueue::Event> EventQueue::Oldest(std::size_t maxEvents, std::size_t maxBytes) {
    std::vector<Event> out;
    if (maxEvents == 0) return out;
    if (disk_ && disk_->Oldest(maxEvents, out) != SQLITE_OK) {
        // Rows read before the error would appear twice, since the fallback puts what it can read
        // into memory and the loop below starts from the front.
        out.clear();
        FallBackToMemory("a read");
    }
    if (!disk_) {
        for (std::size_t i = 0; i < memory_.size() && i < maxEvents; ++i) out.push_back(memory_[i]);
    }
    std::size_t bytes = 0, keep = 0;
    for (; keep < out.size(); ++keep) {
        bytes += out[keep].line.size();
        // The first event is kept whatever its size, or a line above maxBytes would block the
        // queue for good. With 256 KiB and lines of 16 KiB, 16 events fit exactly and the 17th
        // ends the batch; only the lines are counted, not the ids.
        if (keep > 0 && bytes > maxBytes) break;
    }
    out.resize(keep);
    return out;
}

// Both ends are included, and numbers that have already been trimmed are simply not found.
void EventQueue::Remove(std::int64_t first, std::int64_t last) {
    if (disk_ && disk_->Remove(first, last) != SQLITE_OK) FallBackToMemory("removing delivered events");
    if (!disk_) {
        std::erase_if(memory_, [&](const Event& e) {
            const bool gone = e.seq >= first && e.seq <= last;
            if (gone) memoryIds_.erase(e.id);
            return gone;
        });
    }
}

// In WAL mode with synchronous=NORMAL a commit is not yet forced to the storage device; the
// checkpoint does that, moves the log into the database file and empties it. A failure is ignored,
// as the committed events remain in the log. A queue in memory has nothing to do.
void EventQueue::Checkpoint() {
    if (disk_) Exec(disk_->db, "PRAGMA wal_checkpoint(TRUNCATE)");
}

std::size_t EventQueue::size() const { return disk_ ? disk_->count : memory_.size(); }

}  // namespace platform::analytics_delivery
