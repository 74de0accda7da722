// The frame settings and the step values as bit patterns, golden values from
// the Linux build, and what the build at hand computes for each row. One
// table for every platform: the engine's bits test runs it on Linux and under
// Wine, and a Mach-O image of its own runs it on both macOS slices in the
// emulator (tests/macos), so a platform whose arithmetic or library differs in
// one last place fails here rather than in a frame. Plain C++ over the pure
// engine: no test framework, no C library but memcpy.
#pragma once

#include <cstddef>
#include <cstdint>

namespace framebits {

struct Setting {
    float look, amount, speed, size, wind, depthBlur, brightness;
    std::uint32_t width, height;
};

// The factors that the powers feed, spelled out, and a digest of the whole
// FrameSettings record.
struct SettingsBits {
    std::uint32_t speedFactor, amountFactor, sizeFactor, gain;
    std::uint64_t record;
};

struct SettingsRow {
    Setting in;
    SettingsBits want;
};

// Ten minutes of steps of a host drawing every frameNs: the last step's
// values and a digest of every step's.
struct StepBits {
    std::uint32_t wind, flowT, simTime;
    std::uint64_t steps;
};

struct StepRow {
    Setting in;
    std::int64_t frameNs;
    StepBits want;
};

extern const SettingsRow SettingsRows[];
extern const std::size_t SettingsRowCount;
extern const StepRow StepRows[];
extern const std::size_t StepRowCount;

SettingsBits ComputeSettingsBits(const Setting& in);
StepBits ComputeStepBits(const Setting& in, std::int64_t frameNs);

bool operator==(const SettingsBits& a, const SettingsBits& b);
bool operator==(const StepBits& a, const StepBits& b);

} // namespace framebits
