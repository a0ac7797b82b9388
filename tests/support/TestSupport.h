// Helpers shared by the test programs: reading and writing files, a temporary folder, and
// waiting for a condition with a deadline (a test that waits must fail, not hang until CTest's
// time-out).
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace hrtest {

// The whole file, byte for byte; empty (and a test failure) when it cannot be read.
std::string ReadFile(const std::filesystem::path& file);
std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& file);
// Writes `text` to `file`, creating the folders on the way; a test failure when it cannot.
void WriteFile(const std::filesystem::path& file, std::string_view text);

// A fresh folder under the system temp folder, removed with everything in it, read-only parts
// included. Its path is canonical (no symbolic links).
class TempDir {
public:
    explicit TempDir(std::string_view prefix = "hr-test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// Long enough for any wait on this machine's own threads and processes; far below CTest's.
inline constexpr std::chrono::milliseconds kSpinTimeout{10'000};

// Calls `done` until it returns true; false when `timeout` passed first. Between calls it
// yields, then after a few milliseconds sleeps a millisecond.
bool SpinUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = kSpinTimeout);

}  // namespace hrtest
