// Screen metrics: the worked values for common screen shapes and the degenerate sizes.

#include "app/globals.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct MetricsCase {
    float width, height;
    float xScale, yScale, xMaxGap, yMaxGap, xGap, yGap;
};

class MetricsTable : public ::testing::TestWithParam<MetricsCase> {};

TEST_P(MetricsTable, MatchesTheWorkedValues) {
    const MetricsCase& c = GetParam();
    ScreenMetrics m = computeScreenMetrics({c.width, c.height});
    EXPECT_NEAR(m.xScale, c.xScale, 1e-4);
    EXPECT_NEAR(m.yScale, c.yScale, 1e-4);
    EXPECT_NEAR(m.xMaxGap, c.xMaxGap, 1e-3);
    EXPECT_NEAR(m.yMaxGap, c.yMaxGap, 1e-3);
    EXPECT_NEAR(m.xGap, c.xGap, 1e-3);
    EXPECT_NEAR(m.yGap, c.yGap, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, MetricsTable,
    ::testing::Values(
        // Slightly wider than the design: the strip is under 90 px, so the gap is the whole strip.
        MetricsCase{1920, 1080, 0.998437f, 1, 0.888889f, 0, 0.888889f, 0},
        MetricsCase{2340, 1080, 0.819231f, 1, 125.333f, 0, 72.0f, 0},
        // 4:3 tablet: only the vertical values move.
        MetricsCase{2048, 1536, 1, 0.751174f, 0, 106.0f, 0, 56.078f},
        // The design's own ratio.
        MetricsCase{1136, 640, 1, 1, 0, 0, 0, 0}, MetricsCase{2272, 1280, 1, 1, 0, 0, 0, 0},
        // A zero window gives identity metrics, never NaN.
        MetricsCase{0, 0, 1, 1, 0, 0, 0, 0}, MetricsCase{1920, 0, 1, 1, 0, 0, 0, 0}));

TEST(Metrics, NoValueIsEverNaN) {
    for (float w : {0.f, 1.f, 640.f, 1136.f, 4000.f})
        for (float h : {0.f, 1.f, 480.f, 1080.f, 3000.f}) {
            ScreenMetrics m = computeScreenMetrics({w, h});
            for (float v : {m.xScale, m.yScale, m.xMaxGap, m.yMaxGap, m.xGap, m.yGap})
                EXPECT_FALSE(std::isnan(v)) << w << "x" << h;
        }
}

} // namespace
