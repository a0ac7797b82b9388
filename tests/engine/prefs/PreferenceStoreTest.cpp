/*
 * Exercises PreferenceStore from outside, through its public calls, the log it writes and the
 * files it leaves. The first group runs one set of checks over three kinds of store; the later
 * groups prepare a file or a condition, open a store on it and compare mode, contents, error count
 * and directory. Where a path is opened twice, the earlier store is gone first, so the later one
 * can only know what the file kept. A store that cannot use its path is expected to log one error
 * and go on in memory, so the log capture must exist before Open wherever errors are counted.
 */
#include "engine/prefs/PreferenceStore.h"

#include "engine/core/Log.h"
#include "tests/support/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/fsuid.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace engine {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// "k" followed by i, built by appending: "k" + std::to_string(i) trips g++ 12's -Wrestrict in Release.
std::string NumberedKey(int i) {
    std::string key(1, 'k');
    key += std::to_string(i);
    return key;
}

using hrtest::ReadFile;
using hrtest::TempDir;

// Compares file contents without printing them: they are binary and can be long.
::testing::AssertionResult SameBytes(const std::string& actual, const std::string& expected) {
    if (actual == expected) return ::testing::AssertionSuccess();
    // Both lengths bound the scan, so when one string is a prefix of the other it stops at the
    // shorter end: "abc" against "abcd" reports a difference at 3.
    std::size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
    return ::testing::AssertionFailure() << "contents differ: " << actual.size() << " bytes vs "
                                         << expected.size() << " expected, first difference at "
                                         << at;
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
    // The stream is a temporary, so it is flushed and closed by the end of this statement and
    // whatever opens the path next sees all the bytes.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Files in dir whose name starts with prefix.
std::vector<fs::path> FilesStartingWith(const fs::path& dir, const std::string& prefix) {
    std::vector<fs::path> found;
    // rfind with a start position of 0 can match only at the very beginning of the name, which
    // makes it a prefix test that does not search the rest.
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().native().rfind(prefix, 0) == 0) found.push_back(entry.path());
    return found;
}

int ErrorCount(const ScopedLogCapture& log) {
    int n = 0;
    for (const auto& line : log.lines()) n += line.level == LogLevel::Error;
    return n;
}

// Goes through Keys and GetInt, so it sees what the game would see, not the raw rows. Collecting
// into a sorted map lets tests compare whole stores without depending on the order of Keys.
std::map<std::string, std::int32_t> Contents(const PreferenceStore& store) {
    std::map<std::string, std::int32_t> contents;
    for (const auto& key : store.Keys()) contents[key] = store.GetInt(key, 0);
    return contents;
}

// Runs SQL on a file directly, bypassing the store; for setting up files the store must cope with.
void RunSql(const fs::path& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
    // The message is copied before sqlite3_free releases it, and the database is closed before the
    // assertion, because a failing ASSERT returns from the function at once and would skip any
    // cleanup after it.
    const std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message;
}

// ---------------------------------------------------------------------------------------------
// Semantics, the same for a store on disk, one made in memory and one that fell back to memory.

enum class Kind { Disk, Memory, FallbackFromBadPath };

const char* NameOf(Kind kind) {
    switch (kind) {
        case Kind::Disk: return "Disk";
        case Kind::Memory: return "Memory";
        case Kind::FallbackFromBadPath: return "FallbackFromBadPath";
    }
    return "Unknown";
}
// GoogleTest finds this overload by argument-dependent lookup and uses it to show the parameter by
// name in failure messages.
void PrintTo(Kind kind, std::ostream* os) { *os << NameOf(kind); }

class StoreSemantics : public ::testing::TestWithParam<Kind> {
protected:
    void SetUp() override {
        switch (GetParam()) {
            case Kind::Disk:
                store_ = PreferenceStore::Open(dir_ / "prefs.db");
                ASSERT_EQ(store_->mode(), PreferenceStore::Mode::Disk);
                break;
            case Kind::Memory: store_ = std::make_unique<PreferenceStore>(); break;
            case Kind::FallbackFromBadPath:
                // A regular file stands where the path needs a directory, so Open cannot succeed
                // and has to fall back. That error is expected; it is counted and then cleared so
                // that TearDown can demand zero errors from the test body.
                WriteBytes(dir_ / "file", "a file, not a directory");
                store_ = PreferenceStore::Open(dir_ / "file" / "prefs.db");
                ASSERT_EQ(store_->mode(), PreferenceStore::Mode::Memory);
                ASSERT_EQ(ErrorCount(log_), 1);
                log_.Clear();
                break;
        }
    }
    void TearDown() override {
        // No case here may make a store on disk give up its file.
        EXPECT_EQ(ErrorCount(log_), 0);
        if (GetParam() == Kind::Disk) {
            EXPECT_EQ(store_->mode(), PreferenceStore::Mode::Disk);
        }
    }

    // For a store on disk: closes it and opens the file again, so the checks after this read
    // what the file kept. Other stores carry on as they are.
    PreferenceStore& Reopen() {
        if (GetParam() == Kind::Disk) {
            // The old store must be closed first. In the assignment below, Open runs before the
            // old pointer is released, so without this reset two stores would have the file open
            // together. A reference taken before this call is dead afterwards for a store on disk.
            store_.reset();
            store_ = PreferenceStore::Open(dir_ / "prefs.db");
        }
        return *store_;
    }

    // Members are destroyed in reverse order: the store closes first, while the log capture still
    // listens and the directory still exists. Reordering these fields would break that.
    TempDir dir_;
    ScopedLogCapture log_;
    std::unique_ptr<PreferenceStore> store_;
};

TEST_P(StoreSemantics, AbsentKeyReturnsTheDefaultNamedByEachRead) {
    for (std::int32_t fallback : {0, 1, -1, 20, kMin, kMax}) {
        EXPECT_EQ(store_->GetInt("Missing", fallback), fallback);
    }
    EXPECT_FALSE(store_->HasKey("Missing"));
    store_->SetInt("Present", 0);
    PreferenceStore& store = Reopen();
    EXPECT_TRUE(store.HasKey("Present"));
    EXPECT_EQ(store.GetInt("Present", 99), 0) << "a stored 0 is a value, not an absence";
    EXPECT_FALSE(store.HasKey("Missing"));
}

TEST_P(StoreSemantics, OverwriteKeepsTheLastValue) {
    store_->SetInt("Coins", 10);
    store_->SetInt("Coins", 25);
    store_->SetInt("Other", 3);
    PreferenceStore& store = Reopen();
    EXPECT_EQ(store.GetInt("Coins", 0), 25);
    EXPECT_EQ(store.GetInt("Other", 0), 3);
    // ElementsAreArray compares order and length too, so this also requires that the second write
    // to Coins did not add a second entry.
    EXPECT_THAT(store.Keys(), ElementsAreArray({"Coins", "Other"}));
}

TEST_P(StoreSemantics, DeleteKeyRemovesOnlyThatKey) {
    store_->SetInt("Gone", 1);
    store_->SetInt("Kept", 2);
    store_->DeleteKey("Gone");
    // Deleting a key that was never stored must pass quietly; TearDown fails the test if it logs
    // an error or costs a store on disk its file.
    store_->DeleteKey("NeverThere");
    PreferenceStore& store = Reopen();
    EXPECT_FALSE(store.HasKey("Gone"));
    EXPECT_EQ(store.GetInt("Gone", -7), -7);
    EXPECT_EQ(store.GetInt("Kept", 0), 2);
    EXPECT_THAT(store.Keys(), ElementsAreArray({"Kept"}));
}

TEST_P(StoreSemantics, DeleteAllRemovesEveryKeyAndTheStoreStaysUsable) {
    for (int i = 0; i < 50; ++i) store_->SetInt(NumberedKey(i), i);
    store_->DeleteAll();
    // Looks at the live store first; the checks after Reopen then look at the file, so a DeleteAll
    // that emptied memory but left rows behind would be caught there.
    EXPECT_THAT(store_->Keys(), IsEmpty());
    store_->SetInt("After", 5);
    PreferenceStore& store = Reopen();
    EXPECT_THAT(store.Keys(), ElementsAreArray({"After"}));
    EXPECT_EQ(store.GetInt("After", 0), 5);
}

TEST_P(StoreSemantics, KeysDifferingOnlyInCaseOrSpacingAreDistinct) {
    const std::vector<std::pair<std::string, std::int32_t>> keys = {
        {"TotalStars", 1}, {"totalstars", 2}, {"TOTALSTARS", 3}, {"TotalStars ", 4},
        {" TotalStars", 5}, {"Totalstars", 6},
    };
    // Each spelling gets its own value, so if two were folded together the later write would
    // replace the earlier one: merging the first two would make TotalStars read 2 instead of 1.
    for (const auto& [key, value] : keys) store_->SetInt(key, value);
    PreferenceStore& store = Reopen();
    for (const auto& [key, value] : keys) EXPECT_EQ(store.GetInt(key, 0), value) << key;
    EXPECT_EQ(store.Keys().size(), keys.size());
}

TEST_P(StoreSemantics, HostileKeysAreStoredVerbatim) {
    const std::vector<std::string> keys = {
        "",
        "x'); DROP TABLE prefs;--",
        "Robert'); DELETE FROM prefs WHERE ('1'='1",
        "\"; DROP TABLE prefs; --",
        "key = ?1",
        "%s%s%n",
        "line\nbreak\ttab\r",
        "ключ 钥匙 🎮",
        "\xff\xfe not UTF-8 \x80",
        std::string(10000, 'k'),
    };
    std::map<std::string, std::int32_t> expected;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        // Values run from 100 to 109, one per key, so two keys that got mixed up show as a wrong
        // number and the default of -1 used below cannot pass for a stored value.
        store_->SetInt(keys[i], static_cast<std::int32_t>(i) + 100);
        expected[keys[i]] = static_cast<std::int32_t>(i) + 100;
    }
    PreferenceStore& store = Reopen();
    EXPECT_EQ(Contents(store), expected);
    // A default-constructed view (null data) names the same empty key.
    EXPECT_EQ(store.GetInt(std::string_view{}, -1), 100);
    store.SetInt(std::string_view{}, 7);
    // Reopen may destroy the object that the local reference names, so the read goes through the
    // reference it returns.
    EXPECT_EQ(Reopen().GetInt("", -1), 7);
}

TEST_P(StoreSemantics, Int32ExtremesRoundTrip) {
    const std::vector<std::pair<const char*, std::int32_t>> cases = {
        {"min", kMin}, {"min+1", kMin + 1}, {"minus one", -1}, {"zero", 0},
        {"one", 1},    {"max-1", kMax - 1}, {"max", kMax},
    };
    for (const auto& [key, value] : cases) store_->SetInt(key, value);
    PreferenceStore& store = Reopen();
    // The default 12345 is not among the stored values, so a key that was lost cannot look like
    // one that survived.
    for (const auto& [key, value] : cases) EXPECT_EQ(store.GetInt(key, 12345), value) << key;
}

TEST_P(StoreSemantics, FlushIsCountedAndKeepsValues) {
    store_->SetInt("a", 1);
    store_->Flush();
    store_->Flush();
    EXPECT_EQ(store_->flushCount(), 2);
    EXPECT_EQ(store_->GetInt("a", 0), 1);
}

// The lambda supplies the last part of each test name. GoogleTest needs these to be unique and
// made of letters, digits and underscores, which the strings from NameOf are.
INSTANTIATE_TEST_SUITE_P(AllKinds, StoreSemantics,
                         ::testing::Values(Kind::Disk, Kind::Memory, Kind::FallbackFromBadPath),
                         [](const auto& info) { return std::string(NameOf(info.param)); });

// ---------------------------------------------------------------------------------------------
// Durability.

TEST(PreferenceStoreDurability, EveryWriteSurvivesTheProcessBeingKilled) {
    TempDir dir;
    const fs::path path = dir / "prefs.db";
    // What the child leaves behind: 300 keys, a third overwritten, a sixth deleted.
    std::map<std::string, std::int32_t> expected;
    for (int i = 0; i < 300; ++i) expected["key" + std::to_string(i)] = i;
    // The three loops have to run in the same order as the child's. key1 stays 1, key3 ends at -4,
    // and key6 goes to -7 and is then erased. Of 300 keys 50 are erased, which leaves 250.
    for (int i = 0; i < 300; i += 3) expected["key" + std::to_string(i)] = -i - 1;
    for (int i = 0; i < 300; i += 6) expected.erase("key" + std::to_string(i));

    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        // The store is opened after the fork, in the child alone, because an SQLite connection
        // must not be carried across a fork.
        auto store = PreferenceStore::Open(path);
        char status = store->mode() == PreferenceStore::Mode::Disk ? 'K' : 'F';
        for (int i = 0; i < 300; ++i) store->SetInt("key" + std::to_string(i), i);
        for (int i = 0; i < 300; i += 3) store->SetInt("key" + std::to_string(i), -i - 1);
        for (int i = 0; i < 300; i += 6) store->DeleteKey("key" + std::to_string(i));
        // A store can fall back to memory in the middle of a run, so the mode is checked again
        // after the last write. Otherwise the parent would blame lost values on durability when
        // they had never been sent to disk.
        if (store->mode() != PreferenceStore::Mode::Disk) status = 'F';
        // No flush, no close: the parent kills this process while the store is open.
        if (::write(ready[1], &status, 1) != 1) ::_exit(3);
        for (;;) ::pause();
    }
    ::close(ready[1]);
    char status = 0;
    // Blocks until the child reports. The parent has already closed its own write end, so if the
    // child dies early the read returns 0 at end of file instead of waiting forever.
    const ssize_t got = ::read(ready[0], &status, 1);
    ::close(ready[0]);
    ::kill(child, SIGKILL);
    int wstatus = 0;
    // The child is killed and reaped before the results are judged, so a failed assertion leaves
    // no process behind. Waiting also guarantees that its file locks are gone before the parent
    // opens the same database.
    ASSERT_EQ(::waitpid(child, &wstatus, 0), child);
    ASSERT_EQ(got, 1) << "the child ended before it finished writing";
    ASSERT_EQ(status, 'K') << "the child's store was not on disk";
    // Confirms that the signal ended the child; an ordinary exit, such as the status 3 above,
    // would not show what the test is about.
    ASSERT_TRUE(WIFSIGNALED(wstatus) && WTERMSIG(wstatus) == SIGKILL);

    ScopedLogCapture log;
    auto store = PreferenceStore::Open(path);
    EXPECT_EQ(store->mode(), PreferenceStore::Mode::Disk);
    EXPECT_EQ(Contents(*store), expected);
    EXPECT_EQ(ErrorCount(log), 0);
}

TEST(PreferenceStoreDurability, FlushMovesEveryWriteIntoTheMainFile) {
    TempDir dir;
    auto store = PreferenceStore::Open(dir / "prefs.db");
    std::map<std::string, std::int32_t> expected;
    for (int i = 0; i < 20; ++i) {
        store->SetInt(NumberedKey(i), i * 7);
        expected[NumberedKey(i)] = i * 7;
    }
    // The copy is taken while the store is still open. SQLite moves the log into the main file
    // when the last connection closes, so closing first would hide a Flush that had not done so.
    store->Flush();
    // The main file alone, without its write-ahead log, must hold everything.
    fs::copy_file(dir / "prefs.db", dir / "copy.db");
    ASSERT_FALSE(fs::exists(dir / "copy.db-wal"));
    ScopedLogCapture log;
    auto copy = PreferenceStore::Open(dir / "copy.db");
    EXPECT_EQ(Contents(*copy), expected);
    EXPECT_EQ(ErrorCount(log), 0);
}

// Names of the files created in dir while it is watched.
class CreatedFiles {
public:
    // Non-blocking mode is what lets Names drain the queue and come back: once no event is left,
    // read fails instead of waiting for the next file.
    explicit CreatedFiles(const fs::path& dir) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (fd_ < 0 || ::inotify_add_watch(fd_, dir.c_str(), IN_CREATE) < 0)
            ADD_FAILURE() << "inotify unavailable";
    }
    ~CreatedFiles() {
        if (fd_ >= 0) ::close(fd_);
    }
    std::vector<std::string> Names() {
        // The buffer is read as inotify_event records, so it needs their alignment, which a plain
        // char array does not promise.
        alignas(inotify_event) char buffer[4096];
        ssize_t n;
        while ((n = ::read(fd_, buffer, sizeof buffer)) > 0) {
            for (char* at = buffer; at < buffer + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                if (event->len > 0) names_.emplace_back(event->name);
                // Records vary in length: a fixed header followed by len bytes holding the padded
                // name. With a 16-byte header and a len of 16 the next record starts 32 bytes on.
                // Stepping by the header alone would land inside the name.
                at += sizeof(inotify_event) + event->len;
            }
        }
        return names_;
    }

private:
    int fd_;
    std::vector<std::string> names_;
};

TEST(PreferenceStoreDurability, AFreshStoreStartsInWalModeWithoutARollbackJournal) {
    for (const bool zeroByteFileFirst : {false, true}) {
        SCOPED_TRACE(zeroByteFileFirst ? "zero-byte file" : "no file");
        TempDir dir;
        const fs::path path = dir / "prefs.db";
        if (zeroByteFileFirst) WriteBytes(path, "");
        // The watch starts after the zero-byte file is written and before Open, so it records what
        // the store creates. Events are needed because a rollback journal may be deleted again
        // before anyone could list the directory.
        CreatedFiles created(dir.path());
        ScopedLogCapture log;
        auto store = PreferenceStore::Open(path);
        store->SetInt("LevelNo", 1);
        store->Flush();
        EXPECT_THAT(created.Names(), ::testing::Not(::testing::Contains("prefs.db-journal")));
        // Bytes 18 and 19 of the header are 2 for a database in WAL mode.
        const std::string header = ReadFile(path).substr(0, 20);
        ASSERT_EQ(header.size(), 20u);
        EXPECT_EQ(header[18], 2);
        EXPECT_EQ(header[19], 2);
        store.reset();
        EXPECT_EQ(PreferenceStore::Open(path)->GetInt("LevelNo", 0), 1);
        EXPECT_EQ(ErrorCount(log), 0);
    }
}

// ---------------------------------------------------------------------------------------------
// Damaged files: moved aside untouched, a fresh store takes their place.

std::string RandomBytes(std::size_t n) {
    // The fixed seed makes every call with the same length return the same bytes, so a test can
    // call this again to get the expected contents instead of keeping a copy.
    std::mt19937 rng(1234);
    std::string bytes(n, '\0');
    for (auto& b : bytes) b = static_cast<char>(rng() & 0xff);
    return bytes;
}

// A named recipe for a file. make is a plain function pointer, so the lambdas in the tables must
// not capture anything, and it returns void because ASSERT macros can only be used in functions
// that do.
struct DamagedFile {
    const char* name;
    void (*make)(const fs::path& path);
};

void PrintTo(const DamagedFile& file, std::ostream* os) { *os << file.name; }

const DamagedFile kDamagedFiles[] = {
    {"PlainText",
     [](const fs::path& p) { WriteBytes(p, "my saved game, typed by hand\nTotalStars=999\n"); }},
    {"RandomBytes", [](const fs::path& p) { WriteBytes(p, RandomBytes(8192)); }},
    {"HeaderThenGarbage",
     [](const fs::path& p) {
         // The explicit length of 16 keeps the zero byte that ends the SQLite header string;
         // without it the string would stop after 15 characters. With the 8176 filler bytes the
         // file is 8192 bytes long.
         WriteBytes(p, std::string("SQLite format 3\0", 16) + std::string(8176, '\xa5'));
     }},
    {"DamagedTablePage",
     [](const fs::path& p) {
         {
             // The inner scope closes the store before the file is read back, so the rows are in
             // the main file and not in a log beside it.
             auto store = PreferenceStore::Open(p);
             for (int i = 0; i < 2000; ++i) store->SetInt("level" + std::to_string(i), i);
         }
         std::string bytes = ReadFile(p);
         ASSERT_GT(bytes.size(), 3u * 4096u);
         const std::string noise = RandomBytes(4096);
         // Replaces offsets 4096 to 8191 and leaves the first page as it was, so the file still
         // begins like a sound database. The size check above ensures that this range lies within
         // the file and that more follows it.
         bytes.replace(4096, 4096, noise);  // page 2: part of the table
         WriteBytes(p, bytes);
     }},
};

class DamagedStore : public ::testing::TestWithParam<DamagedFile> {};

TEST_P(DamagedStore, IsMovedAsideAndReplacedByAFreshStore) {
    TempDir dir;
    const fs::path path = dir / "prefs.db";
    GetParam().make(path);
    // A failed ASSERT inside make returns only from the lambda, so the test has to stop itself
    // here; otherwise it would go on with a file that was not set up.
    ASSERT_FALSE(HasFailure());
    const std::string original = ReadFile(path);

    ScopedLogCapture log;
    auto store = PreferenceStore::Open(path);
    // An ASSERT, not an EXPECT, because the next line indexes the first log entry.
    ASSERT_EQ(ErrorCount(log), 1);
    EXPECT_THAT(log.lines()[0].text, HasSubstr("moved to"));
    EXPECT_EQ(store->mode(), PreferenceStore::Mode::Disk);
    EXPECT_THAT(store->Keys(), IsEmpty());

    const auto aside = FilesStartingWith(dir.path(), "prefs.db.corrupt-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_TRUE(SameBytes(ReadFile(aside[0]), original));
    EXPECT_THAT(log.lines()[0].text, HasSubstr(aside[0].native()));

    // The game goes on, and what it writes now is kept.
    store->SetInt("TotalStars", 40);
    store.reset();
    log.Clear();
    store = PreferenceStore::Open(path);
    EXPECT_EQ(store->GetInt("TotalStars", 0), 40);
    EXPECT_EQ(ErrorCount(log), 0);
    // Compared a second time because the new store has since written, closed and reopened beside
    // the file that was moved aside, and none of that may touch it.
    EXPECT_TRUE(SameBytes(ReadFile(aside[0]), original));
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedStore, ::testing::ValuesIn(kDamagedFiles),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Sound databases of other programs: left exactly as they are; the game runs in memory.

const DamagedFile kForeignDatabases[] = {
    {"UsersTable",
     [](const fs::path& p) {
         RunSql(p, "CREATE TABLE users(id INTEGER PRIMARY KEY, name TEXT UNIQUE);"
                   "INSERT INTO users(name) VALUES('ada'), ('grace');");
     }},
    {"PrefsTableOfAnotherShape",
     [](const fs::path& p) { RunSql(p, "CREATE TABLE prefs(name TEXT, data BLOB);"); }},
    {"ViewOnly", [](const fs::path& p) { RunSql(p, "CREATE VIEW answer AS SELECT 42;"); }},
    {"WalModeWithAnUnappliedLog",
     [](const fs::path& p) {
         // Left as a program that crashed leaves it: the last commit is only in the -wal file.
         sqlite3* db = nullptr;
         ASSERT_EQ(sqlite3_open(p.c_str(), &db), SQLITE_OK);
         // Closing the last connection would normally move the log into the main file and delete
         // it. This switch turns that off, so the close below leaves the commit in the -wal file.
         sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
         const int rc = sqlite3_exec(db,
                                     "PRAGMA journal_mode=WAL;"
                                     "CREATE TABLE scores(player TEXT, points INTEGER);"
                                     "INSERT INTO scores VALUES('ada', 10);",
                                     nullptr, nullptr, nullptr);
         sqlite3_close(db);
         ASSERT_EQ(rc, SQLITE_OK);
         // Makes sure the case really has a log with something in it; without one it would repeat
         // the plain table cases.
         ASSERT_GT(fs::file_size(p.native() + "-wal"), 0u);
     }},
};

// Every file in dir with its contents.
std::map<std::string, std::string> Snapshot(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(dir))
        files[entry.path().filename().native()] = ReadFile(entry.path());
    return files;
}

class ForeignDatabase : public ::testing::TestWithParam<DamagedFile> {};

TEST_P(ForeignDatabase, IsLeftUntouchedAndTheGameRunsInMemory) {
    TempDir dir;
    const fs::path path = dir / "prefs.db";
    GetParam().make(path);
    ASSERT_FALSE(HasFailure());
    const auto before = Snapshot(dir.path());

    ScopedLogCapture log;
    auto store = PreferenceStore::Open(path);
    EXPECT_EQ(store->mode(), PreferenceStore::Mode::Memory);
    EXPECT_THAT(store->Keys(), IsEmpty());
    store->SetInt("TotalStars", 40);
    store->Flush();
    EXPECT_EQ(store->GetInt("TotalStars", 0), 40);
    // The store is closed before the second snapshot, so anything it might do to the directory on
    // closing is compared as well.
    store.reset();

    ASSERT_EQ(ErrorCount(log), 1);
    EXPECT_THAT(log.lines()[0].text, HasSubstr("another program's database"));
    EXPECT_THAT(log.lines()[0].text, HasSubstr(path.native()));
    const auto after = Snapshot(dir.path());
    // Equal counts together with every earlier name still being present mean that the set of names
    // is unchanged.
    EXPECT_EQ(after.size(), before.size()) << "no file may appear or vanish beside it";
    for (const auto& [name, bytes] : before) {
        ASSERT_TRUE(after.contains(name)) << name;
        // The -shm file is SQLite's shared-memory index, which every reader updates.
        if (!name.ends_with("-shm")) {
            EXPECT_TRUE(SameBytes(after.at(name), bytes)) << name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Files, ForeignDatabase, ::testing::ValuesIn(kForeignDatabases),
                         [](const auto& info) { return std::string(info.param.name); });

// Files that hold no table at all are ours to fill, whether SQLite has written to them or not.
TEST(EmptyDatabase, IsTakenAsTheStoreWithoutAnError) {
    // The three cases are a file with no bytes, one with a header but no table, and one whose only
    // table was dropped. The last two already look like databases, so neither size nor header
    // alone can decide whether a file belongs to another program.
    const DamagedFile kEmpty[] = {
        {"ZeroBytes", [](const fs::path& p) { WriteBytes(p, ""); }},
        {"NoTables", [](const fs::path& p) { RunSql(p, "PRAGMA user_version = 3; VACUUM;"); }},
        {"TablesDropped",
         [](const fs::path& p) { RunSql(p, "CREATE TABLE t(x); DROP TABLE t;"); }},
    };
    for (const auto& file : kEmpty) {
        SCOPED_TRACE(file.name);
        TempDir dir;
        const fs::path path = dir / "prefs.db";
        file.make(path);
        ScopedLogCapture log;
        auto store = PreferenceStore::Open(path);
        EXPECT_EQ(store->mode(), PreferenceStore::Mode::Disk);
        store->SetInt("LevelNo", 3);
        store.reset();
        store = PreferenceStore::Open(path);
        EXPECT_EQ(store->GetInt("LevelNo", 0), 3);
        EXPECT_EQ(ErrorCount(log), 0);
        EXPECT_THAT(FilesStartingWith(dir.path(), "prefs.db.corrupt-"), IsEmpty());
    }
}

TEST(DamagedStoreNames, ASecondDamagedFileDoesNotReplaceTheFirstOneMovedAside) {
    TempDir dir;
    const fs::path path = dir / "prefs.db";
    ScopedLogCapture log;
    WriteBytes(path, "first garbage file");
    // The returned store is discarded, so it closes at the end of this statement, after Open has
    // moved the garbage aside and put a new database at the path.
    PreferenceStore::Open(path);
    fs::remove(path);
    WriteBytes(path, "second garbage file");
    PreferenceStore::Open(path);

    std::vector<std::string> contents;
    for (const auto& p : FilesStartingWith(dir.path(), "prefs.db.corrupt-"))
        contents.push_back(ReadFile(p));
    // Directory iteration has no defined order, so the two files are matched in either order. A
    // reused name would leave only one of them.
    EXPECT_THAT(contents, ::testing::UnorderedElementsAre("first garbage file",
                                                          "second garbage file"));
    EXPECT_EQ(ErrorCount(log), 2);
}

TEST(PreferenceStoreLoad, RowsThatAreNotInt32AreIgnoredWithOneError) {
    TempDir dir;
    const fs::path path = dir / "prefs.db";
    {
        auto store = PreferenceStore::Open(path);
        store->SetInt("Good", 5);
    }
    // The inserts name no columns, so they rely on prefs having exactly two, key first.
    // 1099511627776 is far above the 32-bit range, -2147483649 is one below it and -2147483648 is
    // the lowest value that fits, so four of the five rows must be refused.
    RunSql(path,
           "INSERT INTO prefs VALUES('Text', 'abc');"
           "INSERT INTO prefs VALUES('Real', 1.5);"
           "INSERT INTO prefs VALUES('TooBig', 1099511627776);"
           "INSERT INTO prefs VALUES('TooSmall', -2147483649);"
           "INSERT INTO prefs VALUES('Min', -2147483648);");
    ScopedLogCapture log;
    auto store = PreferenceStore::Open(path);
    EXPECT_EQ(store->mode(), PreferenceStore::Mode::Disk);
    EXPECT_EQ(Contents(*store), (std::map<std::string, std::int32_t>{{"Good", 5}, {"Min", kMin}}));
    ASSERT_EQ(ErrorCount(log), 1);
    EXPECT_THAT(log.lines()[0].text, HasSubstr("4 entries"));
    // Deleting a key the store ignored still clears its row.
    store->DeleteKey("TooBig");
    store.reset();
    log.Clear();
    store = PreferenceStore::Open(path);
    ASSERT_EQ(ErrorCount(log), 1);
    EXPECT_THAT(log.lines()[0].text, HasSubstr("3 entries"));
}

// ---------------------------------------------------------------------------------------------
// Stores that cannot be written.

// Makes this thread's file access run as an unprivileged user, so permission bits bind even
// when the tests run as root (Linux drops the file capabilities with a non-zero fsuid).
class ScopedUnprivilegedFiles {
public:
    ScopedUnprivilegedFiles() {
        // An ordinary user is already bound by permission bits, so nothing is switched, and
        // previous_ stays at -1, which tells the destructor to leave the id alone.
        if (::geteuid() != 0) {
            active_ = true;
            return;
        }
        previous_ = ::setfsuid(kNobody);
        // setfsuid returns the previous id whether or not it worked, so one call cannot show
        // success. The second call asks for the same id, and its return value is the one now in
        // force.
        active_ = ::setfsuid(kNobody) == static_cast<int>(kNobody);
    }
    ~ScopedUnprivilegedFiles() {
        if (previous_ >= 0) ::setfsuid(static_cast<uid_t>(previous_));
    }
    bool active() const { return active_; }

private:
    static constexpr uid_t kNobody = 65534;
    int previous_ = -1;
    bool active_ = false;
};

bool CanOpenForWriting(const fs::path& file) {
    // Asks the kernel by really opening the file instead of reading its mode bits. With neither
    // O_CREAT nor O_TRUNC the attempt changes nothing in it.
    const int fd = ::open(file.c_str(), O_WRONLY);
    if (fd >= 0) ::close(fd);
    return fd >= 0;
}

bool CanCreateIn(const fs::path& dir) {
    const fs::path probe = dir / "probe";
    // O_EXCL makes the call fail if the name already exists, so the probe that is unlinked
    // afterwards is always one made here.
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) return false;
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

TEST(UnwritableStore, ReadOnlyFileKeepsItsValuesAndWritesGoToMemory) {
    TempDir dir;
    const fs::path path = dir / "prefs.db";
    {
        auto store = PreferenceStore::Open(path);
        store->SetInt("TotalStars", 300);
        store->SetInt("TotalLevelsUnlock", 4);
    }
    // Closing the store must have folded the log away; otherwise the two values might not be in
    // the main file that is about to become read-only.
    ASSERT_FALSE(fs::exists(dir / "prefs.db-wal"));
    const std::string before = ReadFile(path);
    ::chmod(path.c_str(), 0444);
    ::chmod(dir.path().c_str(), 0555);

    std::unique_ptr<PreferenceStore> store;
    ScopedLogCapture log;
    {
        ScopedUnprivilegedFiles unprivileged;
        // Some environments still allow the write after all this. The test is skipped there, since
        // the store would open normally and the checks below would fail for no fault of its own.
        if (!unprivileged.active() || CanOpenForWriting(path) || CanCreateIn(dir.path()))
            GTEST_SKIP() << "cannot take write permission away here";
        store = PreferenceStore::Open(path);
        EXPECT_EQ(store->mode(), PreferenceStore::Mode::Memory);
        EXPECT_EQ(store->GetInt("TotalStars", 0), 300);
        EXPECT_EQ(store->GetInt("TotalLevelsUnlock", 0), 4);
        store->SetInt("TotalStars", 350);
        store->SetInt("IsSoundOn", 1);
        store->DeleteKey("TotalLevelsUnlock");
        store->Flush();
        EXPECT_EQ(Contents(*store),
                  (std::map<std::string, std::int32_t>{{"IsSoundOn", 1}, {"TotalStars", 350}}));
        // Closed while the thread is still unprivileged, so that closing the store cannot touch
        // the file with root's rights.
        store.reset();
    }
    ASSERT_EQ(ErrorCount(log), 1);
    EXPECT_THAT(log.lines()[0].text, HasSubstr("cannot be written"));
    EXPECT_TRUE(SameBytes(ReadFile(path), before));
    // The dot at the end of the prefix matters: it matches a file moved aside as
    // prefs.db.corrupt-, but not prefs.db itself.
    EXPECT_THAT(FilesStartingWith(dir.path(), "prefs.db."), IsEmpty());
}

TEST(UnwritableStore, DamagedFileThatCannotBeMovedIsLeftAloneAndTheGameRunsInMemory) {
    TempDir dir;
    const fs::path path = dir / "prefs.db";
    // The file is made writable for everyone while its directory is not. Renaming needs write
    // permission on the directory, not on the file, so the move aside is the step that fails.
    WriteBytes(path, RandomBytes(4096));
    ::chmod(path.c_str(), 0666);
    ::chmod(dir.path().c_str(), 0555);

    ScopedLogCapture log;
    {
        ScopedUnprivilegedFiles unprivileged;
        if (!unprivileged.active() || CanCreateIn(dir.path()))
            GTEST_SKIP() << "cannot take write permission on a directory away here";
        auto store = PreferenceStore::Open(path);
        EXPECT_EQ(store->mode(), PreferenceStore::Mode::Memory);
        store->SetInt("TotalStars", 10);
        EXPECT_EQ(store->GetInt("TotalStars", 0), 10);
    }
    ASSERT_EQ(ErrorCount(log), 1);
    EXPECT_THAT(log.lines()[0].text, HasSubstr("could not be moved aside"));
    EXPECT_TRUE(SameBytes(ReadFile(path), RandomBytes(4096)));
}

TEST(UnwritableStore, PathUnderARegularFileRunsInMemoryWithOneError) {
    TempDir dir;
    WriteBytes(dir / "saves", "a regular file");
    ScopedLogCapture log;
    // A path that runs through a regular file fails for every user, root included, so this case
    // needs no change of permissions and no skip.
    auto store = PreferenceStore::Open(dir / "saves" / "prefs.db");
    EXPECT_EQ(store->mode(), PreferenceStore::Mode::Memory);
    store->SetInt("QualityLevel", 2);
    store->Flush();
    EXPECT_EQ(store->GetInt("QualityLevel", 1), 2);
    ASSERT_EQ(ErrorCount(log), 1);
    EXPECT_THAT(log.lines()[0].text, HasSubstr("cannot be opened"));
    EXPECT_EQ(ReadFile(dir / "saves"), "a regular file");
}

// Caps the size of files this process may write (RLIMIT_FSIZE), so every write to disk fails as
// if the disk were full; SIGXFSZ is ignored so the failure comes back as an error.
class ScopedFileSizeLimit {
public:
    explicit ScopedFileSizeLimit(rlim_t bytes) {
        previousHandler_ = ::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limited = previous_;
        // Only the soft limit is lowered. The hard limit stays, so the destructor can raise the
        // soft one again without privileges.
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~ScopedFileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        ::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit previous_{};
    sighandler_t previousHandler_;
};

TEST(FailingDisk, AWriteErrorMidRunLogsOnceAndTheStoreGoesOnInMemory) {
    TempDir dir;
    const fs::path path = dir / "prefs.db";
    ScopedLogCapture log;
    auto store = PreferenceStore::Open(path);
    ASSERT_EQ(store->mode(), PreferenceStore::Mode::Disk);
    store->SetInt("Saved", 1);
    // Carries the mode out of the capped scope, so it can be checked once test output can be
    // written again.
    PreferenceStore::Mode modeAfterFailure;
    {
        // Nothing is asserted inside: with the cap on, test output sent to a file would fail too.
        ScopedFileSizeLimit diskFull(0);
        store->SetInt("Lost", 2);
        modeAfterFailure = store->mode();
        // From here on the calls should change memory only. Saved is deleted and set to 4,
        // DeleteAll then clears everything, and Last is what remains, while the file still holds
        // Saved as 1.
        store->SetInt("Later", 3);
        store->DeleteKey("Saved");
        store->SetInt("Saved", 4);
        store->Flush();
        store->DeleteAll();
        store->SetInt("Last", 5);
        store->Flush();
    }
    EXPECT_EQ(modeAfterFailure, PreferenceStore::Mode::Memory);
    EXPECT_EQ(Contents(*store), (std::map<std::string, std::int32_t>{{"Last", 5}}));
    // Several changes and two flushes follow the failed write, but only the switch to memory is
    // reported.
    ASSERT_EQ(ErrorCount(log), 1);
    EXPECT_THAT(log.lines()[0].text, HasSubstr(path.native()));

    // What reached the disk before the failure is still there.
    store.reset();
    log.Clear();
    store = PreferenceStore::Open(path);
    EXPECT_EQ(store->mode(), PreferenceStore::Mode::Disk);
    // Reading 1, not 4 or the default 0, shows that neither the later write nor the deletes
    // reached the file after the store had left it.
    EXPECT_EQ(store->GetInt("Saved", 0), 1);
    EXPECT_EQ(ErrorCount(log), 0);
}

TEST(FailingDisk, AFailedFlushLogsOnceAndKeepsTheValues) {
    TempDir dir;
    ScopedLogCapture log;
    auto store = PreferenceStore::Open(dir / "prefs.db");
    store->SetInt("a", 1);
    {
        ScopedFileSizeLimit diskFull(0);
        store->Flush();
        // The first flush meets the failing disk and moves the store to memory; the second finds
        // it there and must not log again. Both are counted, which is why flushCount is 2 below
        // while the error count is 1.
        store->Flush();
    }
    EXPECT_EQ(store->mode(), PreferenceStore::Mode::Memory);
    EXPECT_EQ(store->GetInt("a", 0), 1);
    EXPECT_EQ(store->flushCount(), 2);
    EXPECT_EQ(ErrorCount(log), 1);
}

}  // namespace
}  // namespace engine
