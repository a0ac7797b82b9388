// A second connection to a queue file that holds its write lock (as another process would),
// and reads what the file holds meanwhile.
#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

namespace hrtest {

class QueueLock {
public:
    explicit QueueLock(const std::filesystem::path& file) {
        sqlite3_open(file.c_str(), &db_);
        held_ = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~QueueLock() { sqlite3_close(db_); }
    bool held() const { return held_; }
    void Release() { sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr); }
    std::vector<std::string> IdsInFile() {
        std::vector<std::string> ids;
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db_, "SELECT id FROM events ORDER BY seq", -1, &stmt, nullptr);
        while (sqlite3_step(stmt) == SQLITE_ROW) ids.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        sqlite3_finalize(stmt);
        return ids;
    }

private:
    sqlite3* db_ = nullptr;
    bool held_ = false;
};

}  // namespace hrtest
