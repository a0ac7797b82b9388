/*
 * Checks, queries and sets aside SQLite files, keeping no state between calls. Exec hands back
 * SQLite's own result code, and IsCorruption separates damage from other failures in such a code.
 * RegularOrAbsent looks only at directory entries and opens nothing, while MoveAside renames a
 * database and its companions to one shared new base name.
 */
#include "engine/prefs/SqliteFiles.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include <ctime>
#include <system_error>

namespace engine::sqlite_files {

namespace fs = std::filesystem;

namespace {

// Whole seconds only, so two calls within one second give the same text; MoveAside's counter
// covers that case.
std::string UtcStamp() {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y%m%d-%H%M%S", &utc);
    return buffer;
}

const char* KindOf(mode_t mode) {
    if (S_ISLNK(mode)) return "a symbolic link";
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "a special file";
}

}  // namespace

bool RegularOrAbsent(const fs::path& path, std::string& why) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        const std::string name = path.native() + suffix;
        struct stat st {};
        // Absence is the one lstat failure that passes; a folder that may not be searched, for
        // example, ends in a refusal.
        if (::lstat(name.c_str(), &st) != 0) {
            if (errno == ENOENT) continue;
            why = name + " cannot be inspected: " + std::strerror(errno);
            return false;
        }
        if (!S_ISREG(st.st_mode)) {
            why = name + " is " + KindOf(st.st_mode) + ", not a regular file";
            return false;
        }
    }
    return true;
}

// Extended codes carry the primary code in their low byte: SQLITE_CORRUPT_VTAB is 267, and 267 &
// 0xff gives 11, which is SQLITE_CORRUPT.
bool IsCorruption(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// Runs the first statement in sql only, since the unparsed tail is not asked for. A NULL column is
// added to rows as an empty string.
int Exec(sqlite3* db, const char* sql, std::vector<std::string>* rows) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (rows) {
            const unsigned char* text = sqlite3_column_text(stmt, 0);
            rows->emplace_back(text ? reinterpret_cast<const char*>(text) : "");
        }
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

std::optional<fs::path> MoveAside(const fs::path& path, std::string& error) {
    const std::string base = path.native() + ".corrupt-" + UtcStamp();
    fs::path aside = base;
    std::error_code ec;
    for (int i = 1; fs::exists(aside, ec); ++i) aside = base + "-" + std::to_string(i);
    fs::rename(path, aside, ec);
    if (ec) {
        error = ec.message();
        return std::nullopt;
    }
    // The suffix goes after the complete new name, because SQLite looks for a database's -wal
    // under exactly that database's name.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        const fs::path companion = path.native() + suffix;
        if (fs::exists(companion, ec)) fs::rename(companion, aside.native() + suffix, ec);
    }
    return aside;
}

}  // namespace engine::sqlite_files
