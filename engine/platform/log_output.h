#pragma once
// Where engine log lines go when no sink is set: stderr on the desktop, the system log on
// Android. The build links exactly one implementation (log_stderr.cpp or android/log_android.cpp).

#include "engine/log.h"

namespace engine {

// Writes one finished line (no trailing newline) at the given level.
void writePlatformLog(LogLevel level, const char* line);

} // namespace engine
