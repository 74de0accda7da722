// The frame-bits table (tests/engine/FrameBitsTable.h) as a Mach-O image of
// its own, built from the pure engine for each slice: test_framebits.py runs
// it in the emulator and compares each row's bits with the table's golden
// ones, which the image carries from the same source as the Linux test.
#include "tests/engine/FrameBitsTable.h"

#include <cstring>

namespace {

// The words of a row's bits, a 64-bit value high word first: the words read
// as the table writes the value.
int Words(const framebits::SettingsBits& b, std::uint32_t* out) {
    const std::uint32_t w[6] = {b.speedFactor,
                                b.amountFactor,
                                b.sizeFactor,
                                b.gain,
                                static_cast<std::uint32_t>(b.record >> 32),
                                static_cast<std::uint32_t>(b.record)};
    std::memcpy(out, w, sizeof w);
    return 6;
}

int Words(const framebits::StepBits& b, std::uint32_t* out) {
    const std::uint32_t w[5] = {b.wind, b.flowT, b.simTime, static_cast<std::uint32_t>(b.steps >> 32),
                                static_cast<std::uint32_t>(b.steps)};
    std::memcpy(out, w, sizeof w);
    return 5;
}

} // namespace

// Row i of the table, the settings rows first, then the step rows: the
// golden words into want and this slice's into got (room for 8 each);
// returns how many words each got, 0 past the last row.
extern "C" __attribute__((visibility("default"))) int ZelFrameBitsRow(int i, std::uint32_t* want,
                                                                      std::uint32_t* got) {
    if (i < 0)
        return 0;
    const auto index = static_cast<std::size_t>(i);
    if (index < framebits::SettingsRowCount) {
        const framebits::SettingsRow& row = framebits::SettingsRows[index];
        Words(row.want, want);
        return Words(framebits::ComputeSettingsBits(row.in), got);
    }
    if (index - framebits::SettingsRowCount < framebits::StepRowCount) {
        const framebits::StepRow& row = framebits::StepRows[index - framebits::SettingsRowCount];
        Words(row.want, want);
        return Words(framebits::ComputeStepBits(row.in, row.frameNs), got);
    }
    return 0;
}
