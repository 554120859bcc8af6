/*
 * Formats printf-style messages into a bounded buffer and hands each one to the installed sink or,
 * without one, to the platform's log output. The plain, per-level and once-only entry points all
 * end in writeLine, which reads the sink and the minimum level from one process-wide state. A
 * mutex guards that state: it stays held during platform output but is released before a sink is
 * called. The minimum level filters platform output only.
 */
#include "engine/log.h"

#include "engine/platform/log_output.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_set>

namespace engine {

namespace {

// Longest line kept; longer messages are cut (a log line is never a data channel).
constexpr size_t maxLineLength = 4096;

struct LogState {
    std::mutex mutex;
    LogSink sink;
    std::unordered_set<std::string> onceKeys;
    LogLevel minimum = LogLevel::Info;

    LogState() {
        // Only the exact value "debug" lowers the level; an unset variable or other text leaves it
        // at Info.
        const char* env = std::getenv("PAPERCRAFT_LOG");
        if (env && std::strcmp(env, "debug") == 0) minimum = LogLevel::Debug;
    }
};

LogState& state() {
    // Built on first use, so code that logs during static initialisation finds it ready.
    static LogState s;
    return s;
}

void writeLine(LogLevel level, const char* fmt, va_list args) {
    char buffer[maxLineLength];
    int n = std::vsnprintf(buffer, sizeof buffer, fmt, args);
    // vsnprintf returns a negative value on an encoding error; the raw format is then printed as
    // plain data through %s.
    if (n < 0) std::snprintf(buffer, sizeof buffer, "(unformattable log line: %s)", fmt);
    std::string line(buffer);

    LogState& s = state();
    LogSink sink;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        // Copied under the lock, so replacing the sink on another thread cannot destroy the
        // function while it runs here.
        sink = s.sink;
        if (!sink) {
            // Relies on LogLevel being declared from least to most severe.
            if (level < s.minimum) return;
            writePlatformLog(level, line.c_str());
            return;
        }
    }
    // The sink runs outside the lock so that it may log or change the sink itself.
    sink(level, line);
}

} // namespace

const char* logLevelName(LogLevel level) {
    switch (level) {
    case LogLevel::Debug:
        return "debug";
    case LogLevel::Info:
        return "info";
    case LogLevel::Warning:
        return "warning";
    case LogLevel::Error:
        return "error";
    }
    return "?";
}

void log(LogLevel level, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    writeLine(level, fmt, args);
    va_end(args);
}

// A variadic function cannot pass its "..." on to another one, so each shorthand opens its own
// va_list.
#define PAPERCRAFT_LOG_SHORTHAND(name, level)                                                                \
    void name(const char* fmt, ...) {                                                                        \
        va_list args;                                                                                        \
        va_start(args, fmt);                                                                                 \
        writeLine(level, fmt, args);                                                                         \
        va_end(args);                                                                                        \
    }
PAPERCRAFT_LOG_SHORTHAND(logDebug, LogLevel::Debug)
PAPERCRAFT_LOG_SHORTHAND(logInfo, LogLevel::Info)
PAPERCRAFT_LOG_SHORTHAND(logWarning, LogLevel::Warning)
PAPERCRAFT_LOG_SHORTHAND(logError, LogLevel::Error)
#undef PAPERCRAFT_LOG_SHORTHAND

bool logOnce(const std::string& key, LogLevel level, const char* fmt, ...) {
    {
        // The inner scope frees the mutex before writeLine locks it again; std::mutex is not
        // recursive, so holding it would deadlock.
        LogState& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        if (!s.onceKeys.insert(key).second) return false;
    }
    va_list args;
    va_start(args, fmt);
    writeLine(level, fmt, args);
    va_end(args);
    return true;
}

void resetLogOnce() {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.onceKeys.clear();
}

void setMinimumLogLevel(LogLevel level) {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.minimum = level;
}

LogLevel getMinimumLogLevel() {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.minimum;
}

void setLogSink(LogSink sink) {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.sink = std::move(sink);
}

} // namespace engine
