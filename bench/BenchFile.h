// A database path in /tmp for a benchmark, free of any file left by an earlier run (with its
// -wal and -shm), removed afterwards.
#pragma once

#include <filesystem>

class BenchFile {
public:
    explicit BenchFile(const char* name) : path_(std::filesystem::path("/tmp") / name) { Remove(); }
    ~BenchFile() { Remove(); }
    const std::filesystem::path& path() const { return path_; }

private:
    void Remove() {
        for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path_.native() + suffix);
    }
    std::filesystem::path path_;
};
