/*
 * Checks the queue that holds events until they are delivered, first by rules shared by its disk
 * and memory forms, then by what only a file can go through. Events enter through Append, are read
 * with Oldest and leave by a range of the seq numbers that Oldest returned. The file tests cover
 * reopening, paths that cannot be used as a queue, and a file locked by someone else. In each of
 * these the queue has to go on taking events, and what it leaves on disk has to be right for the
 * next launch.
 */
#include "platform/analytics_delivery/EventQueue.h"

#include "engine/core/Log.h"
#include "tests/platform/analytics_delivery/QueueLock.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sqlite3.h>

#include <filesystem>
#include <functional>

namespace fs = std::filesystem;
using platform::analytics_delivery::EventQueue;

namespace {

// Events(0, 2) gives id0 with {"n":0} and id1 with {"n":1}; the upper bound is left out, as in
// IdRange.
std::vector<EventQueue::NewEvent> Events(int from, int to) {
    std::vector<EventQueue::NewEvent> out;
    for (int i = from; i < to; ++i) out.push_back({"id" + std::to_string(i), "{\"n\":" + std::to_string(i) + "}"});
    return out;
}

std::vector<std::string> Ids(const std::vector<EventQueue::Event>& events) {
    std::vector<std::string> out;
    for (const auto& e : events) out.push_back(e.id);
    return out;
}

std::vector<std::string> IdRange(int from, int to) {
    std::vector<std::string> out;
    for (int i = from; i < to; ++i) out.push_back("id" + std::to_string(i));
    return out;
}

// One queue on disk, one in memory: the rules are the same.
class EventQueues : public testing::TestWithParam<bool> {
protected:
    // Each test instance has its own dir_, so the disk form starts with no file there.
    std::unique_ptr<EventQueue> Make(std::size_t capacity) {
        return GetParam() ? EventQueue::Open(dir_ / "queue.sqlite", capacity) : std::make_unique<EventQueue>(capacity);
    }
    hrtest::TempDir dir_;
};

}  // namespace

TEST_P(EventQueues, KeepOrderSkipQueuedIdsAndRemoveRanges) {
    auto queue = Make(100);
    EXPECT_EQ(queue->mode(), GetParam() ? EventQueue::Mode::Disk : EventQueue::Mode::Memory);
    // Append returns how many events were dropped to stay within the capacity, which is none here.
    EXPECT_EQ(queue->Append(Events(0, 5)), 0u);
    // id2 again, with another line: the queued one stays.
    queue->Append(std::vector<EventQueue::NewEvent>{{"id2", "{\"other\":1}"}, {"id5", "{\"n\":5}"}});
    // Five events plus id5 make six; the repeated id2 added nothing.
    EXPECT_EQ(queue->size(), 6u);
    auto all = queue->Oldest(100, 1 << 20);
    EXPECT_EQ(Ids(all), IdRange(0, 6));
    EXPECT_EQ(all[2].line, "{\"n\":2}");
    // Remove works on ranges of seq, so the numbers have to rise in queue order. Otherwise a range
    // could take events that were not part of the batch.
    for (std::size_t i = 1; i < all.size(); ++i) EXPECT_LT(all[i - 1].seq, all[i].seq);

    // Both ends belong to the range: from the seq of id1 to that of id3, three events go.
    queue->Remove(all[1].seq, all[3].seq);
    EXPECT_EQ(Ids(queue->Oldest(100, 1 << 20)), (std::vector<std::string>{"id0", "id4", "id5"}));
    EXPECT_EQ(queue->size(), 3u);
    // A removed id may come again: it is a new event to the queue.
    queue->Append(std::vector<EventQueue::NewEvent>{{"id1", "{}"}});
    // The returning id1 goes to the end, behind events that were queued before it.
    EXPECT_EQ(Ids(queue->Oldest(100, 1 << 20)), (std::vector<std::string>{"id0", "id4", "id5", "id1"}));
}

TEST_P(EventQueues, OldestHonoursBothLimitsButAlwaysGivesOne) {
    auto queue = Make(100);
    queue->Append(Events(0, 10));  // lines of 7 bytes each
    struct Case {
        std::size_t maxEvents, maxBytes, expected;
    };
    // 21 bytes hold exactly three lines of 7, and 20 hold only two. With 1 byte the oldest still
    // comes out, because a line over the byte limit would otherwise block the queue for good. That
    // exception is for bytes alone: a limit of 0 events gives none.
    for (const Case& c : {Case{3, 1000, 3}, Case{100, 21, 3}, Case{100, 20, 2}, Case{100, 1, 1}, Case{0, 1000, 0},
                          Case{100, 1000, 10}}) {
        EXPECT_EQ(queue->Oldest(c.maxEvents, c.maxBytes).size(), c.expected) << c.maxEvents << " " << c.maxBytes;
    }
}

TEST_P(EventQueues, DropTheOldestPastTheCapacity) {
    auto queue = Make(5);
    EXPECT_EQ(queue->Append(Events(0, 3)), 0u);
    // 3 + 5 events against a capacity of 5 push out the three oldest, id0 to id2.
    EXPECT_EQ(queue->Append(Events(3, 8)), 3u);
    EXPECT_EQ(queue->size(), 5u);
    EXPECT_EQ(Ids(queue->Oldest(100, 1 << 20)), IdRange(3, 8));
    // One append larger than the whole capacity keeps its newest.
    EXPECT_EQ(queue->Append(Events(8, 20)), 12u);
    // The 12 dropped are the five that were queued, id3 to id7, and seven of the new ones, id8 to
    // id14.
    EXPECT_EQ(Ids(queue->Oldest(100, 1 << 20)), IdRange(15, 20));
}

INSTANTIATE_TEST_SUITE_P(Delivery, EventQueues, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "OnDisk" : "InMemory"; });

TEST(EventQueueFile, KeepsEverythingAcrossReopening) {
    hrtest::TempDir dir;
    {
        auto queue = EventQueue::Open(dir / "queue.sqlite", 100);
        queue->Append(Events(0, 4));
        auto first = queue->Oldest(1, 1 << 20);
        // One event is removed before closing, since a removal that did not reach the file would
        // bring a delivered event back.
        queue->Remove(first[0].seq, first[0].seq);
    }
    auto queue = EventQueue::Open(dir / "queue.sqlite", 100);
    EXPECT_EQ(queue->mode(), EventQueue::Mode::Disk);
    EXPECT_EQ(queue->size(), 3u);
    EXPECT_EQ(Ids(queue->Oldest(100, 1 << 20)), IdRange(1, 4));
    // New events still come after the old ones.
    queue->Append(Events(4, 5));
    EXPECT_EQ(Ids(queue->Oldest(100, 1 << 20)), IdRange(1, 5));
}

TEST(EventQueueFile, UnusableFilesNeverStopTheQueue) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> prepare;
        EventQueue::Mode mode;
        const char* logPart;
        bool movedAside;
    };
    // Only the damaged file is moved away and replaced by a new one on disk. In the other cases
    // the path leads to something that is not this queue's to change, so it is left as it is and
    // events are held in memory.
    const Case cases[] = {
        {"not a database", [](const fs::path& p) { hrtest::WriteFile(p, std::string(4096, 'x')); },
         EventQueue::Mode::Disk, "is damaged", true},
        {"another program's database",
         [](const fs::path& p) {
             sqlite3* db = nullptr;
             sqlite3_open(p.c_str(), &db);
             sqlite3_exec(db, "CREATE TABLE scores(v INTEGER); INSERT INTO scores VALUES(7)", nullptr, nullptr, nullptr);
             sqlite3_close(db);
         },
         EventQueue::Mode::Memory, "database of another program", false},
        {"a folder in its place", [](const fs::path& p) { fs::create_directories(p); }, EventQueue::Mode::Memory,
         "a directory, not a regular file", false},
        // Links: SQLite would put its -journal / -wal beside whatever the link leads to.
        {"a link to /dev/null", [](const fs::path& p) { fs::create_symlink("/dev/null", p); },
         EventQueue::Mode::Memory, "is a symbolic link, not a regular file", false},
        {"a link to a queue in another folder",
         [](const fs::path& p) {
             // The queue built here is a temporary and closes at the end of the statement, before
             // the link to it is made.
             EventQueue::Open(p.parent_path() / "outside" / "real.sqlite", 10)->Append(Events(7, 8));
             fs::create_symlink(p.parent_path() / "outside" / "real.sqlite", p);
         },
         EventQueue::Mode::Memory, "is a symbolic link, not a regular file", false},
        {"a -wal companion that is a link",
         [](const fs::path& p) {
             hrtest::WriteFile(p.parent_path() / "outside" / "elsewhere", "");
             fs::create_symlink(p.parent_path() / "outside" / "elsewhere", p.native() + "-wal");
         },
         EventQueue::Mode::Memory, "-wal is a symbolic link", false},
    };
    // What lies beside /dev/null: nothing on a clean machine, but an old binary may have left a
    // -journal there, so the check is that nothing of it changed, whatever was there before.
    const auto besideDevNull = [] {
        std::string state;
        for (const char* name : {"/dev/null-journal", "/dev/null-wal", "/dev/null-shm"}) {
            struct stat st {};
            state += name;
            // lstat looks at the entry itself, so a link lying there would be recorded as such and
            // not followed.
            if (::lstat(name, &st) == 0)
                state += " ino " + std::to_string(st.st_ino) + " size " + std::to_string(st.st_size) + " mtime " +
                         std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
            else
                state += " absent";
            state += "\n";
        }
        return state;
    };
    const std::string devNullBefore = besideDevNull();
    for (const Case& c : cases) {
        hrtest::TempDir dir;
        const fs::path file = dir / "queue.sqlite";
        // The folder has to exist before prepare runs, as some cases put the target of their link
        // into it.
        fs::create_directories(dir / "outside");
        c.prepare(file);
        // is_regular_file follows links, so for the linked queue this holds the content of its
        // target. The comparison further down then also shows that the target was not written to.
        const std::string before = fs::is_regular_file(file) ? hrtest::ReadFile(file) : "";
        std::vector<fs::path> outside;
        for (const auto& entry : fs::directory_iterator(dir / "outside")) outside.push_back(entry.path());
        engine::ScopedLogCapture log;
        auto queue = EventQueue::Open(file, 100);
        EXPECT_EQ(queue->mode(), c.mode) << c.name;
        EXPECT_EQ(log.lines().size(), 1u) << c.name;
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, c.logPart)) << c.name;
        bool aside = false;
        for (const auto& entry : fs::directory_iterator(dir.path())) {
            // rfind with position 0 can match only at the start, which makes it a test for the
            // prefix.
            if (entry.path().filename().string().rfind("queue.sqlite.corrupt-", 0) == 0) {
                aside = true;
                // The damaged file is kept byte for byte under its new name, so nothing in it is
                // lost.
                EXPECT_EQ(hrtest::ReadFile(entry.path()), before) << c.name;
            }
        }
        EXPECT_EQ(aside, c.movedAside) << c.name;
        // A file that was moved aside is left out, because a new database now stands at its path.
        if (!c.movedAside && fs::is_regular_file(file)) {
            EXPECT_EQ(hrtest::ReadFile(file), before) << c.name;
        }
        // Whatever was found at the path, the queue that Open returns must work.
        queue->Append(Events(0, 2));
        EXPECT_EQ(Ids(queue->Oldest(10, 1 << 20)), IdRange(0, 2)) << c.name;
        // Nothing was made beside a link's target (while the queue is open, its -wal would be).
        std::vector<fs::path> outsideAfter;
        for (const auto& entry : fs::directory_iterator(dir / "outside")) outsideAfter.push_back(entry.path());
        EXPECT_EQ(outsideAfter.size(), outside.size()) << c.name;
        queue.reset();
    }
    EXPECT_EQ(besideDevNull(), devNullBefore);
}

TEST(EventQueueFile, ALockedFileIsWaitedForAndGetsEveryChangeOnceItIsFree) {
    hrtest::TempDir dir;
    const fs::path file = dir / "queue.sqlite";
    auto queue = EventQueue::Open(file, 100);
    queue->Append(Events(0, 4));
    hrtest::QueueLock lock(file);
    ASSERT_TRUE(lock.held());
    {
        engine::ScopedLogCapture log;
        queue->Append(Events(4, 7));  // waits out the busy time-out once, then goes on in memory
        EXPECT_TRUE(queue->waitingForFile());
        // The mode stays Disk, because waiting for a locked file is temporary; waitingForFile() is
        // what tells the two states apart.
        EXPECT_EQ(queue->mode(), EventQueue::Mode::Disk);
        EXPECT_EQ(log.lines().size(), 1u);
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "the file is tried again"));
        // Oldest first across the file and memory; two delivered meanwhile.
        auto all = queue->Oldest(100, 1 << 20);
        EXPECT_EQ(Ids(all), IdRange(0, 7));
        // id0 and id1 are still rows in the locked file. The queue has to hide them from now on
        // and remember to delete them later.
        queue->Remove(all[0].seq, all[1].seq);
        EXPECT_EQ(Ids(queue->Oldest(100, 1 << 20)), IdRange(2, 7));
        // Four rows in the file plus three in memory, less the two removed, make five.
        EXPECT_EQ(queue->size(), 5u);
        // A kill -9 now finds every committed row still in the file.
        EXPECT_EQ(lock.IdsInFile(), IdRange(0, 4));
    }
    lock.Release();
    engine::ScopedLogCapture log;
    // Retrying on request spares the test from waiting for the queue's own next try.
    queue->RetryNow();
    EXPECT_FALSE(queue->waitingForFile());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "takes writes again"));
    // The file has what waited and lost what was delivered: nothing goes twice next launch.
    EXPECT_EQ(lock.IdsInFile(), IdRange(2, 7));
    queue->Append(Events(7, 8));
    queue.reset();
    auto next = EventQueue::Open(file, 100);
    // id7 was appended after the file came back. Finding it behind id2 to id6 shows that the order
    // holds across file, memory and file again.
    EXPECT_EQ(Ids(next->Oldest(100, 1 << 20)), IdRange(2, 8));
}
