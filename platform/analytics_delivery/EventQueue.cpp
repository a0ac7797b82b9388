/*
 * Keeps events in order of seq, in an SQLite file when one is usable and otherwise in pending_.
 * While the file takes writes, changes go straight to it; the first failure calls Stall, after
 * which new events collect in pending_ and removals are noted in unremoved_ and asidePending_.
 * Append, Oldest, Remove and SetAside start by giving Recover a chance to replay those notes in
 * one transaction and return to direct writes. Hidden and hiddenOnDisk_ keep reads and size()
 * right in between, so both must change together with the two lists.
 */
#include "platform/analytics_delivery/EventQueue.h"

#include "engine/core/Log.h"
#include "engine/prefs/SqliteFiles.h"

#include <sqlite3.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <system_error>

namespace platform::analytics_delivery {

namespace fs = std::filesystem;

namespace {

using engine::sqlite_files::Exec;
using engine::sqlite_files::IsCorruption;
using engine::sqlite_files::MoveAside;

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS events(seq INTEGER PRIMARY KEY, id TEXT NOT NULL UNIQUE, line TEXT NOT NULL)";
// Rows that cannot be sent as they are, kept for whoever looks into the file.
constexpr const char* kCreateAside = "CREATE TABLE IF NOT EXISTS aside(seq INTEGER, id TEXT, line TEXT)";
// The conflict clause covers id alone. A seq that is already taken still fails the insert, so
// nextSeq_ has to stay above every seq in the file.
constexpr const char* kInsert = "INSERT INTO events(seq, id, line) VALUES(?1, ?2, ?3) ON CONFLICT(id) DO NOTHING";
constexpr const char* kScan = "SELECT seq, id, line FROM events ORDER BY seq";
constexpr const char* kInRange = "SELECT seq FROM events WHERE seq BETWEEN ?1 AND ?2";
constexpr const char* kRemove = "DELETE FROM events WHERE seq BETWEEN ?1 AND ?2";
constexpr const char* kCopyAside = "INSERT INTO aside(seq, id, line) SELECT seq, id, line FROM events WHERE seq = ?1";
// Drops the oldest ?1 events.
constexpr const char* kTrim = "DELETE FROM events WHERE seq IN (SELECT seq FROM events ORDER BY seq LIMIT ?1)";
// Each statement that meets a lock waits up to this long before it fails, and the calling thread
// waits with it.
constexpr int kBusyTimeoutMs = 1000;
// After a failed write the file is tried again after these waits, doubled from the first.
constexpr std::chrono::milliseconds kFirstRetry{250};
// The waits run 250, 500, 1000, 2000, 4000 and 8000 ms, then stay at 8000.
constexpr std::chrono::milliseconds kLastRetry{8000};

// SQLITE_STATIC makes SQLite keep the pointer without copying, so text must outlive the step that
// uses it. Step clears the bindings afterwards, which leaves no dangling pointer in the statement.
int BindText(sqlite3_stmt* stmt, int index, const std::string& text) {
    return sqlite3_bind_text64(stmt, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

// The text is fetched before its size because sqlite3_column_bytes then reports the length of that
// UTF-8 form. Using the length keeps embedded zero bytes, and a NULL column becomes an empty
// string.
std::string ColumnText(sqlite3_stmt* stmt, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return text ? std::string(text, std::size_t(sqlite3_column_bytes(stmt, column))) : std::string();
}

// Decides what EventQueue::Open does with the file: Corrupt has it moved aside and a fresh one
// tried, while Foreign and Unusable leave it in place and the queue in memory.
enum class Outcome { Ok, Corrupt, Foreign, Unusable };

struct Attempt {
    Outcome outcome;
    std::string detail;
};

}  // namespace

// Owns the connection and its prepared statements. Its methods return SQLite codes and neither log
// nor retry; EventQueue opens the transactions and reacts to failures. The connection is opened
// with NOMUTEX, so two threads must not use it at once.
struct EventQueue::Disk {
    sqlite3* db = nullptr;
    sqlite3_stmt* insert = nullptr;
    sqlite3_stmt* scan = nullptr;
    sqlite3_stmt* inRange = nullptr;
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* copyAside = nullptr;
    sqlite3_stmt* trim = nullptr;
    // Rows in the events table, including those EventQueue hides. It is cached so that size()
    // needs no query, and a rollback does not restore it: call Recount after one that may have
    // undone a deletion.
    std::size_t count = 0;
    std::int64_t maxSeq = 0;  // the largest seq in the file at Open

    Disk() = default;
    Disk(const Disk&) = delete;
    Disk& operator=(const Disk&) = delete;
    // Statements go first, since sqlite3_close refuses a connection that still has some. Null
    // handles are accepted, so a Disk whose Open stopped halfway is released the same way.
    ~Disk() {
        for (sqlite3_stmt* stmt : {insert, scan, inRange, remove, copyAside, trim}) sqlite3_finalize(stmt);
        sqlite3_close(db);
    }

    // The message is copied into the Attempt, so it can still be logged after this Disk and its
    // connection are gone.
    Attempt Fail(int rc) const {
        return {IsCorruption(rc) ? Outcome::Corrupt : Outcome::Unusable, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)};
    }

    Attempt Open(const fs::path& path) {
        // NOFOLLOW: a link in the file's place is refused (Open checks first; this closes the race).
        int rc = sqlite3_open_v2(path.c_str(), &db,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW,
                                 nullptr);
        if (rc != SQLITE_OK) return Fail(rc);
        sqlite3_extended_result_codes(db, 1);
        // SQLite may open a write-protected file read-only even though READWRITE was asked for, so
        // success of the open call does not prove that writes will work.
        if (sqlite3_db_readonly(db, "main") == 1) return {Outcome::Unusable, "read-only file"};
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        std::vector<std::string> rows;
        if ((rc = Exec(db, "SELECT name FROM sqlite_master WHERE type IN ('table', 'view')", &rows)) != SQLITE_OK)
            return Fail(rc);
        // This comes before the first statement that changes the file, so another program's
        // database keeps its journal mode and tables. No tables at all means a new file and
        // passes.
        if (!rows.empty() && std::find(rows.begin(), rows.end(), "events") == rows.end()) {
            std::string names;
            for (const std::string& name : rows) names += (names.empty() ? "" : ", ") + name;
            return {Outcome::Foreign, "tables: " + names};
        }
        rows.clear();
        if ((rc = Exec(db, "PRAGMA quick_check", &rows)) != SQLITE_OK) return Fail(rc);
        // A sound database answers with the single row "ok"; anything else describes damage.
        if (rows.size() != 1 || rows[0] != "ok")
            return {Outcome::Corrupt, "quick check: " + (rows.empty() ? std::string() : rows[0])};
        // WAL + NORMAL: a commit is with the OS once it returns, so it outlives the process.
        if ((rc = Exec(db, "PRAGMA journal_mode=WAL")) != SQLITE_OK) return Fail(rc);
        if ((rc = Exec(db, "PRAGMA synchronous=NORMAL")) != SQLITE_OK) return Fail(rc);
        if ((rc = Exec(db, kCreateTable)) != SQLITE_OK) return Fail(rc);
        if ((rc = Exec(db, kCreateAside)) != SQLITE_OK) return Fail(rc);
        // The tables must exist by now, because preparing a statement checks the table and column
        // names it uses.
        for (auto [sql, stmt] : {std::pair{kInsert, &insert}, std::pair{kScan, &scan}, std::pair{kInRange, &inRange},
                                 std::pair{kRemove, &remove}, std::pair{kCopyAside, &copyAside},
                                 std::pair{kTrim, &trim}}) {
            // A table of that name but another shape is not a queue of ours.
            if ((rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr)) != SQLITE_OK)
                return {Outcome::Corrupt, sqlite3_errmsg(db)};
        }
        if ((rc = Recount()) != SQLITE_OK) return Fail(rc);
        rows.clear();
        // An empty table gives 0, so numbering starts at 1; a largest seq of 41 makes the next
        // event 42.
        if ((rc = Exec(db, "SELECT coalesce(max(seq), 0) FROM events", &rows)) != SQLITE_OK) return Fail(rc);
        maxSeq = rows.empty() ? 0 : std::stoll(rows[0]);
        return {Outcome::Ok, {}};
    }

    // On failure the earlier count stays as it was.
    int Recount() {
        std::vector<std::string> rows;
        const int rc = Exec(db, "SELECT count(*) FROM events", &rows);
        if (rc == SQLITE_OK) count = rows.empty() ? 0 : std::size_t(std::stoull(rows[0]));
        return rc;
    }

    // Runs a prepared statement once to its end.
    int Step(sqlite3_stmt* stmt) {
        // Reset makes the statement reusable and ends its hold on the file. The code returned is
        // the one from the step, with DONE turned into OK; a statement that yields rows would be
        // reported as a failure here.
        int rc = sqlite3_step(stmt);
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }

    // Inserts each event with its seq; an id already in the file is skipped. Adds to `added`.
    int Insert(const Event& e, std::size_t& added) {
        sqlite3_bind_int64(insert, 1, e.seq);
        BindText(insert, 2, e.id);
        BindText(insert, 3, e.line);
        const int rc = Step(insert);
        // One for a new row, zero for an id already present. The count is left to the caller, as
        // the surrounding transaction may still be rolled back.
        if (rc == SQLITE_OK) added += std::size_t(sqlite3_changes(db));
        return rc;
    }

    int Trim(std::size_t n) {
        sqlite3_bind_int64(trim, 1, sqlite3_int64(n));
        const int rc = Step(trim);
        // The minimum keeps the unsigned count from wrapping below zero.
        if (rc == SQLITE_OK) count -= std::min(count, std::size_t(sqlite3_changes(db)));
        return rc;
    }

    // The oldest rows for which hidden(seq) is false, at most limit of them.
    template <class Hidden>
    int Scan(std::size_t limit, const Hidden& hidden, std::vector<Event>& out) {
        int rc = SQLITE_DONE;
        // The limit is tested before stepping, so hidden rows are passed over without using it up.
        // With limit 2 and rows 1, 2, 3 where 1 is hidden, the result is 2 and 3.
        while (out.size() < limit && (rc = sqlite3_step(scan)) == SQLITE_ROW) {
            const std::int64_t seq = sqlite3_column_int64(scan, 0);
            if (!hidden(seq)) out.push_back({seq, ColumnText(scan, 1), ColumnText(scan, 2)});
        }
        // Ends the read, so no read lock on the file is held while the caller works with the
        // events.
        sqlite3_reset(scan);
        // ROW means the loop stopped at the limit with rows left over, which is a success too.
        return rc == SQLITE_DONE || rc == SQLITE_ROW ? SQLITE_OK : rc;
    }

    // How many rows first <= seq <= last hold for which hidden(seq) is false.
    template <class Hidden>
    int CountInRange(std::int64_t first, std::int64_t last, const Hidden& hidden, std::size_t& n) {
        // These bindings are overwritten by the next call. The result is added to n, so the caller
        // starts it at zero.
        sqlite3_bind_int64(inRange, 1, first);
        sqlite3_bind_int64(inRange, 2, last);
        int rc;
        while ((rc = sqlite3_step(inRange)) == SQLITE_ROW) n += !hidden(sqlite3_column_int64(inRange, 0));
        sqlite3_reset(inRange);
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }

    int Remove(std::int64_t first, std::int64_t last) {
        sqlite3_bind_int64(remove, 1, first);
        sqlite3_bind_int64(remove, 2, last);
        const int rc = Step(remove);
        if (rc == SQLITE_OK) count -= std::min(count, std::size_t(sqlite3_changes(db)));
        return rc;
    }

    // Copies the row into the aside table and removes it from the queue.
    int MoveAside(std::int64_t seq) {
        // Two statements, so the caller must hold a transaction; otherwise a crash between them
        // could leave the row in both tables. A seq that is not in the file copies and removes
        // nothing.
        sqlite3_bind_int64(copyAside, 1, seq);
        int rc = Step(copyAside);
        if (rc == SQLITE_OK) rc = Remove(seq, seq);
        return rc;
    }
};

// A capacity of 0 becomes 1. Without a Disk the queue works in memory; Open attaches one when the
// file is usable.
EventQueue::EventQueue(std::size_t capacity) : capacity_(std::max<std::size_t>(capacity, 1)) {}

EventQueue::~EventQueue() {
    // Without a stall the file already has every change, or there is no file, so nothing needs
    // writing.
    if (!stalled_) return;
    Recover(/*now=*/true);
    if (stalled_) {
        engine::Log::Error("Analytics queue " + path_.native() + " still cannot be written: " +
                           std::to_string(pending_.size()) + " events that waited in memory are lost, and " +
                           std::to_string(hiddenOnDisk_) + " delivered ones stay in the file and go again next launch");
    }
}

std::unique_ptr<EventQueue> EventQueue::Open(const fs::path& requested, std::size_t capacity) {
    auto queue = std::make_unique<EventQueue>(capacity);
    std::error_code ec;
    fs::path path = fs::absolute(requested, ec);
    if (ec) path = requested;
    queue->path_ = path;
    const std::string name = "Analytics queue " + path.native();
    // The same rule as the preference store: a regular file or nothing yet. A link (or a device)
    // would have SQLite write its companion files wherever it leads.
    std::string notRegular;
    // Checked before the folders are created, so a refused path leaves nothing behind.
    if (!engine::sqlite_files::RegularOrAbsent(path, notRegular)) {
        engine::Log::Error(name + " refused: " + notRegular + "; events are kept in memory for this run");
        return queue;
    }
    // An error here is not examined: if the folder is missing, opening the file fails next and is
    // reported as Unusable.
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);

    auto disk = std::make_unique<Disk>();
    Attempt attempt = disk->Open(path);
    if (attempt.outcome == Outcome::Corrupt) {
        // Closes the connection before the file is renamed under it.
        disk.reset();
        std::string error;
        // This is the helper that renames the whole file, not Disk::MoveAside, which moves one
        // row.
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
    // After any other outcome the Disk is closed on return and the queue stays in memory mode.
    if (disk && attempt.outcome == Outcome::Ok) {
        queue->nextSeq_ = disk->maxSeq + 1;
        queue->disk_ = std::move(disk);
    }
    return queue;
}

bool EventQueue::Hidden(std::int64_t seq) const {
    for (const auto& [first, last] : unremoved_)
        if (seq >= first && seq <= last) return true;
    return std::find(asidePending_.begin(), asidePending_.end(), seq) != asidePending_.end();
}

// Only the first failure of a stall logs and sets the wait; later ones lengthen it in Recover.
// Callers must roll back an open transaction first.
void EventQueue::Stall(const std::string& what, int rc) {
    if (stalled_) return;
    stalled_ = true;
    retryDelay_ = kFirstRetry;
    retryAt_ = std::chrono::steady_clock::now() + retryDelay_;
    engine::Log::Error("Analytics queue " + path_.native() + ": " + what + " failed (" +
                       (disk_ ? std::string(sqlite3_errmsg(disk_->db)) : std::string(sqlite3_errstr(rc))) +
                       "); new events wait in memory and the file is tried again until it takes them");
}

void EventQueue::Recover(bool now) {
    if (!disk_ || !stalled_) return;
    const auto clock = std::chrono::steady_clock::now();
    if (!now && clock < retryAt_) return;
    sqlite3* db = disk_->db;
    // IMMEDIATE takes the write lock at the start, so a lock held elsewhere shows up before any
    // row is touched.
    int rc = Exec(db, "BEGIN IMMEDIATE");
    std::size_t added = 0;
    for (std::size_t i = 0; rc == SQLITE_OK && i < asidePending_.size(); ++i) rc = disk_->MoveAside(asidePending_[i]);
    // Removals must precede the inserts. If a delivered id was queued again during the stall, its
    // old row would make the insert skip the new event, and the removal would then delete the old
    // row, leaving neither.
    for (std::size_t i = 0; rc == SQLITE_OK && i < unremoved_.size(); ++i)
        rc = disk_->Remove(unremoved_[i].first, unremoved_[i].second);
    for (std::size_t i = 0; rc == SQLITE_OK && i < pending_.size(); ++i) rc = disk_->Insert(pending_[i], added);
    if (rc == SQLITE_OK) rc = Exec(db, "COMMIT");
    // The waiting lists are untouched until COMMIT succeeds, so a failed attempt can be repeated
    // in full. Attempts forced with now double the wait as well.
    if (rc != SQLITE_OK) {
        Exec(db, "ROLLBACK");
        disk_->Recount();
        retryDelay_ = std::min(retryDelay_ * 2, kLastRetry);
        retryAt_ = clock + retryDelay_;
        return;
    }
    const std::size_t stored = pending_.size();
    pending_.clear();
    pendingIds_.clear();
    unremoved_.clear();
    asidePending_.clear();
    hiddenOnDisk_ = 0;
    stalled_ = false;
    // The inserts above do not change the count, so it is read afresh.
    disk_->Recount();
    engine::Log::Info("Analytics queue " + path_.native() + " takes writes again: the " + std::to_string(stored) +
                      " events that waited in memory are stored");
}

void EventQueue::RetryNow() { Recover(/*now=*/true); }
void EventQueue::RetryWhenDue() { Recover(/*now=*/false); }

std::chrono::steady_clock::time_point EventQueue::retryAt() const {
    return disk_ && stalled_ ? retryAt_ : std::chrono::steady_clock::time_point::max();
}

std::size_t EventQueue::Append(std::span<const NewEvent> events) {
    if (events.empty()) return 0;
    Recover(false);
    if (disk_ && !stalled_) {
        int rc = Exec(disk_->db, "BEGIN IMMEDIATE");
        std::size_t added = 0;
        // A local copy, so a failed transaction uses up no numbers and the loop below gives them
        // out again. An id that is skipped here still consumes one, which leaves a harmless gap.
        std::int64_t seq = nextSeq_;
        for (std::size_t i = 0; rc == SQLITE_OK && i < events.size(); ++i)
            rc = disk_->Insert({seq++, events[i].id, events[i].line}, added);
        if (rc == SQLITE_OK) rc = Exec(disk_->db, "COMMIT");
        if (rc == SQLITE_OK) {
            disk_->count += added;
            nextSeq_ = seq;
            return TrimToCapacity();
        }
        Exec(disk_->db, "ROLLBACK");
        Stall("a write", rc);
    }
    // Reached with no part of the batch in the file, since the transaction was rolled back or
    // never begun, so the whole batch is taken into memory.
    for (const NewEvent& e : events) {
        if (!pendingIds_.insert(e.id).second) continue;
        pending_.push_back({nextSeq_++, e.id, e.line});
    }
    return TrimToCapacity();
}

// With a capacity of 10,000 and 10,003 events queued, over is 3 and the three lowest seqs go.
std::size_t EventQueue::TrimToCapacity() {
    const std::size_t over = size() > capacity_ ? size() - capacity_ : 0;
    if (over == 0) return 0;
    if (disk_ && !stalled_) {
        const int rc = disk_->Trim(over);
        if (rc == SQLITE_OK) return over;
        Stall("dropping the oldest events", rc);
    }
    // The oldest events may now be split between the file and memory, which the SQL statement
    // cannot see. Oldest merges both and leaves out hidden rows, and its unlimited byte budget
    // keeps the list from being cut short.
    const std::vector<Event> oldest = Oldest(over, std::numeric_limits<std::size_t>::max());
    if (!oldest.empty()) Remove(oldest.front().seq, oldest.back().seq);
    return over;
}

std::vector<EventQueue::Event> EventQueue::Oldest(std::size_t maxEvents, std::size_t maxBytes) {
    std::vector<Event> out;
    if (maxEvents == 0) return out;
    Recover(false);
    if (disk_) {
        const int rc = stalled_ ? disk_->Scan(maxEvents, [this](std::int64_t seq) { return Hidden(seq); }, out)
                                : disk_->Scan(maxEvents, [](std::int64_t) { return false; }, out);
        if (rc != SQLITE_OK) {
            // Not readable now: what waits in memory goes meanwhile; the file's rows stay for later.
            out.clear();
            Stall("a read", rc);
        }
    }
    // Events in memory were numbered after the rows in the file, so appending them keeps the order
    // of seq.
    for (std::size_t i = 0; i < pending_.size() && out.size() < maxEvents; ++i) out.push_back(pending_[i]);
    std::size_t bytes = 0, keep = 0;
    for (; keep < out.size(); ++keep) {
        bytes += out[keep].line.size();
        // Only line bytes count. With maxBytes 100, lines of 60, 30 and 20 give two events, as the
        // third would make 110; a first line of 150 still goes alone.
        if (keep > 0 && bytes > maxBytes) break;
    }
    out.resize(keep);
    return out;
}

void EventQueue::Remove(std::int64_t first, std::int64_t last) {
    // This may move events from memory into the file between Oldest and Remove. They keep their
    // seq, so the caller's range still matches.
    Recover(false);
    if (disk_ && !stalled_) {
        const int rc = disk_->Remove(first, last);
        if (rc == SQLITE_OK) return;
        Stall("removing delivered events", rc);
    }
    if (disk_) {
        // Out of the queue now; out of the file once it takes writes again.
        std::size_t inFile = 0;
        if (disk_->CountInRange(first, last, [this](std::int64_t seq) { return Hidden(seq); }, inFile) != SQLITE_OK) {
            // Not even readable: the rows Oldest gave are the ones in the range, at most all of them.
            inFile = std::min<std::size_t>(disk_->count - hiddenOnDisk_, std::size_t(last - first + 1));
        }
        // Added after the count above, because Hidden would otherwise cover the whole range and
        // the count would be zero. Removing 5 to 9 when 7 is already set aside hides four more
        // rows.
        unremoved_.emplace_back(first, last);
        hiddenOnDisk_ += inFile;
    }
    std::erase_if(pending_, [&](const Event& e) {
        const bool gone = e.seq >= first && e.seq <= last;
        // Frees the id, so that it can be queued again.
        if (gone) pendingIds_.erase(e.id);
        return gone;
    });
}

void EventQueue::SetAside(std::int64_t seq) {
    Recover(false);
    if (disk_ && !stalled_) {
        int rc = Exec(disk_->db, "BEGIN IMMEDIATE");
        if (rc == SQLITE_OK) rc = disk_->MoveAside(seq);
        if (rc == SQLITE_OK) rc = Exec(disk_->db, "COMMIT");
        if (rc == SQLITE_OK) return;
        Exec(disk_->db, "ROLLBACK");
        disk_->Recount();
        Stall("setting a row aside", rc);
    }
    // A row that is already hidden must not be counted in hiddenOnDisk_ twice.
    if (disk_ && !Hidden(seq)) {
        std::size_t inFile = 0;
        if (disk_->CountInRange(seq, seq, [](std::int64_t) { return false; }, inFile) != SQLITE_OK) inFile = 1;
        if (inFile > 0) {
            asidePending_.push_back(seq);
            hiddenOnDisk_ += 1;
        }
    }
    std::erase_if(pending_, [&](const Event& e) {
        const bool gone = e.seq == seq;
        if (gone) pendingIds_.erase(e.id);
        return gone;
    });
}

void EventQueue::Checkpoint() {
    Recover(/*now=*/true);
    // With synchronous=NORMAL a commit need not have reached the medium; the checkpoint syncs the
    // log, copies it into the database and empties it. While the file is stalled this step is
    // skipped.
    if (disk_ && !stalled_) Exec(disk_->db, "PRAGMA wal_checkpoint(TRUNCATE)");
}

// With 120 rows in the file, 20 of them hidden, and 5 events in memory, the size is 105.
std::size_t EventQueue::size() const { return (disk_ ? disk_->count - std::min(disk_->count, hiddenOnDisk_) : 0) + pending_.size(); }

}  // namespace platform::analytics_delivery
