// Log lines to the Android log under the tag "Papercraft" (the Android build; stderr is
// discarded there).

#include "engine/platform/log_output.h"

#include <android/log.h>

namespace engine {

namespace {
constexpr const char* kLogTag = "Papercraft";

int androidPriority(LogLevel level) {
    switch (level) {
    case LogLevel::Debug:
        return ANDROID_LOG_DEBUG;
    case LogLevel::Info:
        return ANDROID_LOG_INFO;
    case LogLevel::Warning:
        return ANDROID_LOG_WARN;
    case LogLevel::Error:
        return ANDROID_LOG_ERROR;
    }
    return ANDROID_LOG_INFO;
}
} // namespace

void writePlatformLog(LogLevel level, const char* line) {
    __android_log_write(androidPriority(level), kLogTag, line);
}

} // namespace engine
