#pragma once
// Every heap allocation of the perf test binary goes through the replaced operator new; those
// of the main thread (where frames run) are counted here.

#include <atomic>

namespace perftest {
extern std::atomic<long> allocations;
} // namespace perftest
