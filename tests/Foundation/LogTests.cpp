/*
 * Checks the logger's level filter, its category prefix and its output to stderr. Sink and minimum
 * level are shared by all loggers, so a test that changes them has to set them again.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Vexelo/Foundation/Log.h"

namespace vexelo {
namespace {

TEST(Log, CategoryPerComponentAndLevelFilter) {
    std::vector<std::string> lines;
    Logger::setSink([&](LogLevel level, std::string_view category, std::string_view message) {
        lines.push_back(std::string(logLevelName(level)) + " " + std::string(category) + " " +
                        std::string(message));
    });
    Logger::setMinimumLevel(LogLevel::info);
    Logger log("CaptureEngine");
    EXPECT_EQ(log.category(), "com.kelvar.CaptureEngine");
    log.debug("hidden {}", 1);
    log.info("shown {}", 2);
    log.error("failed: {}", "disk");
    // The sink refers to the local vector and must be gone before the test returns.
    Logger::setSink({});
    Logger::setMinimumLevel(LogLevel::notice);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "info com.kelvar.CaptureEngine shown 2");
    EXPECT_EQ(lines[1], "error com.kelvar.CaptureEngine failed: disk");
}

TEST(Log, WritesAMessageWholeThroughANul) {
    testing::internal::CaptureStderr();
    // The explicit length of 13 keeps the NUL and the text after it; a plain literal would end at
    // "close".
    Logger("WindowResizeHelper").error("no method {}.", std::string("close\0Window:", 13));
    EXPECT_EQ(
        testing::internal::GetCapturedStderr(),
        std::string("[com.kelvar.WindowResizeHelper] error: no method close\0Window:.\n", 64));
}

}  // namespace
}  // namespace vexelo
