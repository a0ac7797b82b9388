// Small helpers for the SQLite files the game keeps (the preference store, the analytics queue):
// running a statement, telling a damaged file from other failures, and moving a damaged file
// out of the way without deleting it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace engine::sqlite_files {

// True for the result codes that mean the file is not a database or is damaged.
bool IsCorruption(int rc);
// Runs sql to completion; the first column of every row goes to *rows when asked. SQLite's result code.
int Exec(sqlite3* db, const char* sql, std::vector<std::string>* rows = nullptr);
// True when path and its -wal, -shm and -journal companions are each a regular file or absent
// (links are not followed: a link is refused); else false with `why` ("… is a symbolic link, not
// a regular file").
bool RegularOrAbsent(const std::filesystem::path& path, std::string& why);
// Renames path to "<path>.corrupt-<UTC time>" (with -1, -2 … when taken), with its -wal, -shm
// and -journal companions (a stale -wal beside a fresh file would be replayed into it). The new
// name, or nothing with error set.
std::optional<std::filesystem::path> MoveAside(const std::filesystem::path& path, std::string& error);

}  // namespace engine::sqlite_files
