// The point-size limit applied to the context's reported range maximum.
#include "engine/PointSize.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct PointCase {
    float reported;
    float expected;
};

TEST(PointSize, LimitedToEightThroughTwoFiftySix) {
    const float inf = std::numeric_limits<float>::infinity();
    const PointCase cases[] = {
        {2047.0f, 256.0f}, {256.0f, 256.0f}, {255.5f, 255.5f}, {64.0f, 64.0f}, {8.0f, 8.0f}, {5.0f, 8.0f},
        {1.0f, 8.0f},      {0.0f, 8.0f},     {-3.0f, 8.0f},    {inf, 256.0f},  {-inf, 8.0f},
    };
    for (const PointCase& c : cases)
        EXPECT_EQ(engine::LimitPointSize(c.reported), c.expected) << "reported " << c.reported;
}

// A NaN report falls back to the construction preset rather than reaching MaxPt.
TEST(PointSize, NanReportGivesPreset) {
    EXPECT_EQ(engine::LimitPointSize(std::numeric_limits<float>::quiet_NaN()), 64.0f);
    EXPECT_EQ(engine::LimitPointSize(-std::numeric_limits<float>::quiet_NaN()), 64.0f);
}

} // namespace
