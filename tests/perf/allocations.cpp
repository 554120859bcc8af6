#include "tests/perf/allocations.h"

#include <cstdlib>
#include <new>
#include <thread>

std::atomic<long> perftest::allocations{0};

namespace {
// Static initialisation runs on the main thread. Only its allocations are counted: the
// texture loader's workers decode pictures at any moment, which is no frame's cost.
const std::thread::id mainThread = std::this_thread::get_id();
} // namespace

// The replacements below pair malloc with free on purpose.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    if (std::this_thread::get_id() == mainThread) ++perftest::allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
