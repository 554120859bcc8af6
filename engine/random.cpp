#include "engine/random.h"

#include <chrono>
#include <random>
#include <utility>

namespace engine {

namespace {

struct SharedGenerator {
    uint32_t seed;
    std::mt19937 engine;
    SharedGenerator()
        : seed(static_cast<uint32_t>(std::chrono::system_clock::now().time_since_epoch().count())),
          engine(seed) {}
};

SharedGenerator& shared() {
    static SharedGenerator generator;
    return generator;
}

uint32_t next32() {
    return static_cast<uint32_t>(shared().engine());
}

} // namespace

void setRandomSeed(uint32_t seed) {
    shared().seed = seed;
    shared().engine.seed(seed);
}

uint32_t getRandomSeed() {
    return shared().seed;
}

int randomInt(int lo, int hi) {
    if (lo > hi) std::swap(lo, hi);
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo) + 1; // 1 .. 2^32
    uint64_t draw;
    if (span == (uint64_t{1} << 32)) {
        draw = next32();
    } else {
        // Rejection sampling: drop the top values that would make some results more likely.
        uint64_t limit = (uint64_t{1} << 32) - ((uint64_t{1} << 32) % span);
        do
            draw = next32();
        while (draw >= limit);
        draw %= span;
    }
    return static_cast<int>(static_cast<int64_t>(lo) + static_cast<int64_t>(draw));
}

float random01() {
    // The top 24 bits fill a float's mantissa exactly, so the result is below 1.
    return static_cast<float>(next32() >> 8) * (1.0f / 16777216.0f);
}

float randomMinus1To1() {
    return random01() * 2.0f - 1.0f;
}

} // namespace engine
