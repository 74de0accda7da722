#include "FrameBitsTable.h"

#include "Bits.h"

#include "engine/FrameSettings.h"
#include "engine/StepClock.h"

#include <cstring>

namespace framebits {

namespace {

static_assert(sizeof(engine::FrameSettings) % 4 == 0, "the record is 4-byte words");

std::uint64_t RecordDigest(const engine::FrameSettings& s) {
    std::uint32_t words[sizeof s / 4];
    std::memcpy(words, &s, sizeof s);
    Digest d;
    for (std::uint32_t w : words)
        d.Add(w);
    return d.h;
}

engine::FrameSettings Compute(const Setting& s) {
    float v[engine::ParamCount];
    engine::SetDefaults(v);
    v[engine::ParamLook] = s.look;
    v[engine::ParamAmount] = s.amount;
    v[engine::ParamSpeed] = s.speed;
    v[engine::ParamSize] = s.size;
    v[engine::ParamWind] = s.wind;
    v[engine::ParamDepthBlur] = s.depthBlur;
    v[engine::ParamBrightness] = s.brightness;
    return engine::ComputeFrameSettings(v, engine::Viewport{0, 0, s.width, s.height});
}

} // namespace

const SettingsRow SettingsRows[] = {
    {{0, 0.5f, 0.5f, 0.5f, 0, 0.5f, 0.5f, 1920, 1080},
     {0x3F800000, 0x3F800000, 0x3F800000, 0x409D2D91, 0x3C9CBFF4749D4417ull}},
    {{1, 0.37f, 0.81f, 0.13f, -0.4f, 0.9f, 0.66f, 320, 180},
     {0x3FFCF1C7, 0x3F1E20F3, 0x3F01F249, 0x40826B34, 0x69B600EB473D783Dull}},
    {{2, 1, 1, 1, 1, 1, 1, 640, 360},
     {0x40400000, 0x40420300, 0x40200000, 0x40F7E5CF, 0x8AE9916336F388C4ull}},
    {{3, 0.001f, 0.999f, 0.777f, 0.25f, 0.2f, 0.3f, 1024, 768},
     {0x403F941F, 0x384983E6, 0x3FD4A6D2, 0x401F3D86, 0xB30BBA6F370EC518ull}},
    {{4, 0.62f, 0.07f, 0.333f, -1, 0, 0.95f, 1080, 1920},
     {0x3EC70ADD, 0x3FB49614, 0x3F3C81DA, 0x4101E90F, 0xE593DC041BF7D1B2ull}},
    {{1, 0.9f, 0.3f, 0.71f, 0.05f, 0.45f, 0.5f, 3840, 2160},
     {0x3F24F702, 0x4023E9FA, 0x3FBC14B8, 0x40459AAB, 0xF160DD3E5F24A435ull}},
    // Sliders where the C library's powf is one unit off.
    {{0, 0.5f, 0.463f, 0.083f, 0, 0.5f, 0.5f, 1280, 720},
     {0x3F6C02EB, 0x3F800000, 0x3EEE71E3, 0x409D2D91, 0xC914894054056A4Aull}},
    {{3, 0.5f, 0.768f, 0.5f, 0, 0.5f, 0.5f, 1280, 720},
     {0x3FE6A584, 0x3F800000, 0x3F800000, 0x4084B345, 0xF3B0482349CBE30Bull}},
    {{2, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 64, 36},
     {0x3EAAAAAB, 0x00000000, 0x3ECCCCCD, 0x00000000, 0xC3C0C62F45D0C0EFull}},
};
const std::size_t SettingsRowCount = sizeof SettingsRows / sizeof SettingsRows[0];

const StepRow StepRows[] = {
    {{1, 0.5f, 0.5f, 0.5f, 0, 0.5f, 0.5f, 320, 180},
     16666667,
     {0x3DC974DB, 0x4272651B, 0x4415FF34, 0xC74A0CAA3A457281ull}},
    {{2, 0.5f, 0.83f, 0.5f, 0.3f, 0.5f, 0.5f, 320, 180},
     8333333,
     {0x400E2771, 0x4397C583, 0x449ADE72, 0x802E2E04C45B099Eull}},
    {{2, 0.5f, 0.21f, 0.5f, -0.7f, 0.5f, 0.5f, 1920, 1080},
     33366700,
     {0x3ECB2CD2, 0x429B75E2, 0x439EA216, 0xB46FA9DDDE618DDBull}},
    {{1, 0.5f, 1.0f, 0.5f, 1.0f, 0.5f, 0.5f, 1280, 720},
     41708375,
     {0x3FF380AF, 0x4335CB2F, 0x44E0FDFF, 0x6D421006A36823CBull}},
};
const std::size_t StepRowCount = sizeof StepRows / sizeof StepRows[0];

SettingsBits ComputeSettingsBits(const Setting& in) {
    const engine::FrameSettings s = Compute(in);
    return {Bits(s.speedFactor), Bits(s.amountFactor), Bits(s.sizeFactor), Bits(s.Gain), RecordDigest(s)};
}

StepBits ComputeStepBits(const Setting& in, std::int64_t frameNs) {
    const engine::FrameSettings s = Compute(in);
    engine::FrameTiming timing;
    engine::StepValues last{};
    Digest d;
    for (std::int64_t now = 1000000000; now <= 1000000000 + 600LL * 1000000000; now += frameNs) {
        engine::AdvanceClock(timing, now);
        if (!engine::StepDue(timing))
            continue;
        last = engine::TakeStep(timing, s);
        for (std::uint32_t w :
             {last.frame, Bits(last.dt), Bits(last.flowT), Bits(last.simTime), Bits(last.wind)})
            d.Add(w);
    }
    return {Bits(last.wind), Bits(last.flowT), Bits(last.simTime), d.h};
}

bool operator==(const SettingsBits& a, const SettingsBits& b) {
    return a.speedFactor == b.speedFactor && a.amountFactor == b.amountFactor &&
           a.sizeFactor == b.sizeFactor && a.gain == b.gain && a.record == b.record;
}

bool operator==(const StepBits& a, const StepBits& b) {
    return a.wind == b.wind && a.flowT == b.flowT && a.simTime == b.simTime && a.steps == b.steps;
}

} // namespace framebits
