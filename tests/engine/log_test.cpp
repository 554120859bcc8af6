/*
 * Checks the log functions by replacing the global sink with one that stores each line and its
 * level. A test creates a CapturedLog before logging, then compares the stored lines.
 */
#include "engine/log.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using engine::LogLevel;

struct CapturedLog {
    std::vector<std::pair<LogLevel, std::string>> lines;
    CapturedLog() {
        // The sink holds this object's address, so the object must stay where it is while
        // installed.
        engine::setLogSink(
            [this](LogLevel level, const std::string& line) { lines.emplace_back(level, line); });
    }
    // An empty sink ends the capture before lines is destroyed.
    ~CapturedLog() { engine::setLogSink({}); }
};

TEST(Log, FormatsAndCarriesTheLevel) {
    CapturedLog captured;
    engine::logWarning("missing %s (%d)", "Tap Button.mp3", 3);
    engine::log(LogLevel::Error, "%.1f", 2.5);
    engine::logDebug("debug lines reach the sink too");
    ASSERT_EQ(captured.lines.size(), 3u);
    EXPECT_EQ(captured.lines[0],
              std::make_pair(LogLevel::Warning, std::string("missing Tap Button.mp3 (3)")));
    EXPECT_EQ(captured.lines[1], std::make_pair(LogLevel::Error, std::string("2.5")));
    EXPECT_EQ(captured.lines[2].first, LogLevel::Debug);
}

TEST(Log, OncePerKey) {
    CapturedLog captured;
    // Used keys outlive a test, so k1 could already be spent without this.
    engine::resetLogOnce();
    EXPECT_TRUE(engine::logOnce("k1", LogLevel::Warning, "first %d", 1));
    // The key alone decides; the changed argument does not matter.
    EXPECT_FALSE(engine::logOnce("k1", LogLevel::Warning, "first %d", 2));
    EXPECT_TRUE(engine::logOnce("k2", LogLevel::Warning, "second"));
    ASSERT_EQ(captured.lines.size(), 2u);
    EXPECT_EQ(captured.lines[0].second, "first 1");
    EXPECT_EQ(captured.lines[1].second, "second");
}

TEST(Log, LongLinesAreCutNotOverflowed) {
    CapturedLog captured;
    std::string huge(100000, 'x');
    engine::logInfo("%s", huge.c_str());
    ASSERT_EQ(captured.lines.size(), 1u);
    // Brackets the cut without fixing its exact length.
    EXPECT_GT(captured.lines[0].second.size(), 1000u);
    EXPECT_LT(captured.lines[0].second.size(), huge.size());
}

} // namespace
