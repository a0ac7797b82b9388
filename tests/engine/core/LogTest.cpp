/*
 * Checks two rules of the log when sinks and threads are involved. A sink that logs trips an
 * assert, or in a build without asserts has its line dropped, and the log keeps working
 * afterwards. A capture can be read while another thread is still writing, and loses no lines.
 */
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace engine {
namespace {

TEST(Log, ALineWrittenFromInsideASinkIsDroppedNotDeadlocked) {
    ScopedLogCapture capture;
    const LogSinkId echo = Log::AddSink([](LogLevel, std::string_view line) {
        if (line == "outer") Log::Info("from a sink");
    });
    // With asserts the statement runs in a child process, so this capture sees nothing of it;
    // without them it runs right here, which is why the checks below depend on NDEBUG.
    EXPECT_DEBUG_DEATH(Log::Info("outer"), "sinks must not log");
    Log::RemoveSink(echo);
#ifdef NDEBUG
    EXPECT_TRUE(capture.Contains("outer"));
    EXPECT_FALSE(capture.Contains("from a sink"));
#endif
    Log::Info("after");
    EXPECT_TRUE(capture.Contains("after")) << "the log still works";
}

TEST(Log, ACaptureReadsLinesWrittenFromAnotherThread) {
    ScopedLogCapture capture;
    constexpr int kLines = 2000;
    std::thread writer([] {
        for (int i = 0; i < kLines; ++i) Log::Info("line " + std::to_string(i));
    });
    // Bounds the polling loop, so that lost lines fail the count below instead of hanging the
    // test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::size_t seen = 0;
    while (seen < kLines && std::chrono::steady_clock::now() < deadline) seen = capture.lines().size();
    writer.join();
    EXPECT_EQ(capture.Count("line "), kLines);
    EXPECT_EQ(capture.lines().back().text, "line " + std::to_string(kLines - 1));
}

}  // namespace
}  // namespace engine
