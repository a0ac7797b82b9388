/*
 * Checks the shared helpers against real threads and files: waiting up to a deadline, a temporary
 * folder's whole life, and the failure a missing file reports.
 */
#include "tests/support/TestSupport.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

namespace hrtest {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(SpinUntil, ReturnsOnceTheConditionHoldsAndFalseAtTheDeadline) {
    std::atomic<bool> set{false};
    std::thread setter([&] {
        std::this_thread::sleep_for(20ms);
        set = true;
    });
    EXPECT_TRUE(SpinUntil([&] { return set.load(); }, 5s));
    setter.join();

    int calls = 0;
    const auto start = std::chrono::steady_clock::now();
    // The counter never goes below zero, so only the deadline can end this wait.
    EXPECT_FALSE(SpinUntil([&] { return ++calls < 0; }, 50ms));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 50ms);
    EXPECT_GT(calls, 1) << "the condition is asked again until the deadline";
}

TEST(TempDir, IsFreshAndRemovedWithEverythingInItReadOnlyPartsIncluded) {
    // Outlives the block, so the path can be checked after the destructor has run.
    fs::path kept;
    {
        TempDir a("hr-support"), b("hr-support");
        kept = a.path();
        EXPECT_NE(a.path(), b.path());
        EXPECT_TRUE(fs::is_directory(a.path()));
        EXPECT_TRUE(fs::is_empty(a.path()));
        EXPECT_EQ(a.path(), fs::canonical(a.path()));
        // The explicit length keeps the zero byte; from the bare literal the string would end
        // after "a".
        WriteFile(a / "deep/er/file.bin", std::string("a\0b", 3));
        EXPECT_EQ(ReadFile(a / "deep/er/file.bin"), std::string("a\0b", 3));
        EXPECT_EQ(ReadBytes(a / "deep/er/file.bin"), (std::vector<std::uint8_t>{'a', 0, 'b'}));
        ::chmod((a / "deep/er").c_str(), 0500);
        ::chmod((a / "deep").c_str(), 0500);
        // `b` is destroyed before `a`, so this link dangles by the time `a` is removed.
        fs::create_directory_symlink(b.path(), a / "link-out");
    }
    EXPECT_FALSE(fs::exists(kept));
}

TEST(ReadFile, AMissingFileIsATestFailure) {
    // Expects exactly one failure, so the inner comparison must pass: the result is empty as well
    // as reported.
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(ReadFile("/nonexistent/hr-support/file"), ""), "cannot read");
}

}  // namespace
}  // namespace hrtest
