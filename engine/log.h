#pragma once
// Log lines, printf-style, with a level: to stderr on the desktop, to the system log on Android
// (chosen at build time). Tests can capture lines through a sink.

#include <functional>
#include <string>

namespace engine {

enum class LogLevel { Debug, Info, Warning, Error };

// Writes one formatted line at the given level (a trailing newline is added).
[[gnu::format(printf, 2, 3)]] void log(LogLevel level, const char* fmt, ...);
[[gnu::format(printf, 1, 2)]] void logDebug(const char* fmt, ...);
[[gnu::format(printf, 1, 2)]] void logInfo(const char* fmt, ...);
[[gnu::format(printf, 1, 2)]] void logWarning(const char* fmt, ...);
[[gnu::format(printf, 1, 2)]] void logError(const char* fmt, ...);

// Writes the line only the first time this key is seen in the process (a missing file is
// reported once, not every frame). Returns true when the line was written.
[[gnu::format(printf, 3, 4)]] bool logOnce(const std::string& key, LogLevel level, const char* fmt, ...);
// Forgets every key seen by logOnce (tests).
void resetLogOnce();

// Lines below this level are not written to stderr or the system log (default Info; the
// environment variable PAPERCRAFT_LOG=debug lowers it). A sink receives every line regardless.
void setMinimumLogLevel(LogLevel level);
LogLevel getMinimumLogLevel();

using LogSink = std::function<void(LogLevel, const std::string&)>;
// Sends every line to sink instead of stderr (or the system log); an empty sink restores it.
void setLogSink(LogSink sink);

// Lower-case name of a level ("debug", "info", "warning", "error").
const char* logLevelName(LogLevel level);

} // namespace engine
