// Named 32-bit integer preferences kept in an SQLite file: the game's saved progress and
// settings. Every write commits at once, so it survives a crash of the game; Flush makes the
// file durable against power loss. A store that cannot be used on disk never stops the game: it
// logs one error line and carries on in memory with the same semantics.
//
// Failure handling, decided once at Open and once on the first failed write:
// - The file is not an SQLite database, or it is ours (a `prefs` table of key and value, or no
//   table at all, as a zero-byte file) and fails its integrity check: it is renamed to
//   "<path>.corrupt-<UTC timestamp>" (with its -wal/-shm companions), never deleted, and a fresh
//   store is created at the path. If the rename or the fresh store fails, the store runs in
//   memory, empty.
// - The file is a database of another program (a readable schema of tables or views, none of
//   them our `prefs` table): it is left as it is, neither written, checkpointed nor moved, and
//   the store runs in memory, empty. Its integrity is not checked: it is not ours to judge.
// - The file can be read but not written (read-only file or directory, read-only medium): its
//   values are loaded and the store runs in memory on top of them; the file is left untouched.
// - The file can be neither written nor read (bad path, no permission): the store runs in memory,
//   empty.
// - A write or a flush fails mid-run (disk full, I/O error, lock held elsewhere): the store runs
//   in memory from then on, keeping every value it held, including the one that failed to reach
//   the disk.
// - Rows whose value is not a 32-bit integer (a file edited by hand) read as absent.
// Each of these logs exactly one error line at most; a store in memory never logs again.
//
// A fresh store is created in WAL mode from its first page on: it never writes a rollback
// journal.
//
// NOTE: The store keeps a copy of every value in memory, read at Open; reads never touch the
// file. One process owns a store file: changes made to it by others after Open are not seen.
// Main thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class PreferenceStore {
public:
    enum class Mode {
        Disk,    // writes reach the file
        Memory,  // writes are kept for this run only
    };

    // Opens the store at path, creating the file and its missing parent directories. Never fails:
    // see the top of this header for what happens to a file that cannot be used.
    static std::unique_ptr<PreferenceStore> Open(const std::filesystem::path& path);

    // An empty store that lives in memory only; for tests and for a game with no save location.
    PreferenceStore();
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    // The value stored under key, or defaultValue when the key is absent. Keys are
    // case-sensitive byte strings of any length, without NUL bytes.
    std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0) const;
    // Stores value under key and commits it at once.
    void SetInt(std::string_view key, std::int32_t value);
    // True when a value is stored under key.
    bool HasKey(std::string_view key) const;
    // Removes key and its value; nothing happens when it is absent.
    void DeleteKey(std::string_view key);
    // Removes every key.
    void DeleteAll();
    // Makes every write so far durable on the medium (checkpoint + fsync). Cheap to skip: a
    // write is already safe from a crash of the game without it, not from a power cut.
    void Flush();

    // Every stored key, in byte order.
    std::vector<std::string> Keys() const;

    Mode mode() const { return disk_ ? Mode::Disk : Mode::Memory; }
    // The absolute path given to Open; empty for a store made in memory.
    const std::filesystem::path& path() const { return path_; }
    // How many times Flush has been called on this store, whatever its mode.
    int flushCount() const { return flushCount_; }

private:
    struct Disk;

    // Drops the file after a failed write and logs why; the values in memory stay.
    void FallBackToMemory(std::string_view what);

    std::filesystem::path path_;
    std::map<std::string, std::int32_t, std::less<>> values_;
    std::unique_ptr<Disk> disk_;
    int flushCount_ = 0;
};

}  // namespace engine
