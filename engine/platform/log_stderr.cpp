// Log lines to stderr (the desktop build).

#include "engine/platform/log_output.h"

#include <cstdio>

namespace engine {

void writePlatformLog(LogLevel level, const char* line) {
    std::fprintf(stderr, "[%s] %s\n", logLevelName(level), line);
}

} // namespace engine
