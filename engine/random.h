#pragma once
// The engine's one shared random generator (mt19937). Seeded from --seed for repeatable runs,
// else from the clock. Every result is computed here from the generator's raw output, so a
// seed gives the same numbers with every standard library.

#include <cstdint>

namespace engine {

void setRandomSeed(uint32_t seed);
// The seed in use (the clock's, when none was set), for logs and bug reports.
uint32_t getRandomSeed();
// Uniform integer in [lo, hi], both included; the bounds may come in either order.
int randomInt(int lo, int hi);
// Uniform float in [0, 1).
float random01();
// Uniform float in [-1, 1).
float randomMinus1To1();

} // namespace engine
