// The table of frame-settings and step bits (FrameBitsTable.h) on this
// build: Linux's, and the Windows build's under Wine. A failing row prints
// what this build gives, in the table's own layout.
#include "FrameBitsTable.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using framebits::SettingsBits;
using framebits::StepBits;

std::string Text(const SettingsBits& b) {
    char line[96];
    std::snprintf(line, sizeof line, "{0x%08X, 0x%08X, 0x%08X, 0x%08X, 0x%016llXull}", b.speedFactor,
                  b.amountFactor, b.sizeFactor, b.gain, static_cast<unsigned long long>(b.record));
    return line;
}

std::string Text(const StepBits& b) {
    char line[96];
    std::snprintf(line, sizeof line, "{0x%08X, 0x%08X, 0x%08X, 0x%016llXull}", b.wind, b.flowT, b.simTime,
                  static_cast<unsigned long long>(b.steps));
    return line;
}

TEST(FrameBits, SettingsAreTheLinuxBuildsBits) {
    for (std::size_t i = 0; i < framebits::SettingsRowCount; ++i) {
        const framebits::SettingsRow& row = framebits::SettingsRows[i];
        const SettingsBits got = framebits::ComputeSettingsBits(row.in);
        EXPECT_TRUE(got == row.want) << "row " << i << " (look " << row.in.look << ", " << row.in.width << "x"
                                     << row.in.height << "): this build gives " << Text(got) << ", the table "
                                     << Text(row.want);
    }
}

TEST(FrameBits, StepsAreTheLinuxBuildsBits) {
    for (std::size_t i = 0; i < framebits::StepRowCount; ++i) {
        const framebits::StepRow& row = framebits::StepRows[i];
        const StepBits got = framebits::ComputeStepBits(row.in, row.frameNs);
        EXPECT_TRUE(got == row.want) << "row " << i << " (look " << row.in.look << " every " << row.frameNs
                                     << " ns): this build gives " << Text(got) << ", the table "
                                     << Text(row.want);
    }
}

} // namespace
