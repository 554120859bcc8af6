/*
 * Checks the engine's seeded random functions through their results alone. Integer and float draws
 * share one seeded sequence, so each test seeds first to get the same run every time. One test
 * ties the results to known raw generator output; the others check repeatability, inclusive
 * integer bounds and half-open float ranges.
 */
#include "engine/random.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

TEST(Random, SameSeedSameSequence) {
    auto draw = [] {
        std::vector<float> values;
        for (int i = 0; i < 50; ++i) {
            values.push_back(static_cast<float>(engine::randomInt(-100, 100)));
            values.push_back(engine::random01());
            values.push_back(engine::randomMinus1To1());
        }
        return values;
    };
    engine::setRandomSeed(1234);
    EXPECT_EQ(engine::getRandomSeed(), 1234u);
    auto a = draw();
    engine::setRandomSeed(1234);
    EXPECT_EQ(draw(), a);
    engine::setRandomSeed(1235);
    EXPECT_NE(draw(), a);
}

TEST(Random, ResultsDoNotDependOnTheStandardLibrary) {
    // mt19937's first output for seed 5489 is 3499211612 everywhere; 3499211612 % 10 = 2.
    engine::setRandomSeed(5489);
    EXPECT_EQ(engine::randomInt(0, 9), 2);
    engine::setRandomSeed(5489);
    // The top 24 bits, 13668795, over 2^24 give about 0.8147. A float holds 24 bits exactly, so
    // the test can ask for equality.
    EXPECT_EQ(engine::random01(), static_cast<float>(3499211612u >> 8) / 16777216.0f);
}

TEST(Random, BoundsAreInclusiveAndBothEndsOccur) {
    engine::setRandomSeed(7);
    struct Case {
        int lo, hi;
    };
    for (Case c : {Case{7, 10}, Case{0, 5}, Case{-3, -1}, Case{0, 1}, Case{10, 7}}) {
        // The case 10, 7 has its bounds swapped and must still give 7 to 10.
        int lo = std::min(c.lo, c.hi), hi = std::max(c.lo, c.hi);
        bool sawLo = false, sawHi = false;
        for (int i = 0; i < 2000; ++i) {
            int v = engine::randomInt(c.lo, c.hi);
            ASSERT_GE(v, lo);
            ASSERT_LE(v, hi);
            sawLo |= v == lo;
            sawHi |= v == hi;
        }
        EXPECT_TRUE(sawLo && sawHi) << c.lo << ".." << c.hi;
    }
    EXPECT_EQ(engine::randomInt(5, 5), 5);
    bool negative = false, positive = false;
    for (int i = 0; i < 100; ++i) {
        // This span holds 2^32 values, so its size does not fit a 32-bit int.
        int v = engine::randomInt(INT_MIN, INT_MAX);
        negative |= v < 0;
        positive |= v > 0;
    }
    EXPECT_TRUE(negative && positive);
}

TEST(Random, FloatsStayInTheirRanges) {
    engine::setRandomSeed(99);
    bool low = false, high = false, below = false, above = false;
    for (int i = 0; i < 5000; ++i) {
        float u = engine::random01();
        ASSERT_GE(u, 0.0f);
        ASSERT_LT(u, 1.0f);
        // Each end band is 5% of its range, so about 250 of the 5000 draws should land in it.
        low |= u < 0.05f;
        high |= u > 0.95f;
        float s = engine::randomMinus1To1();
        ASSERT_GE(s, -1.0f);
        ASSERT_LT(s, 1.0f);
        below |= s < -0.9f;
        above |= s > 0.9f;
    }
    EXPECT_TRUE(low && high && below && above);
}

} // namespace
