// Frame settings as the frame driver gets them: worked values per look and
// viewport, parameter limits (NaN and infinities included) and the gusts.
#include "engine/FrameSettings.h"
#include "engine/LookPresets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace {

using engine::ComputeFrameSettings;
using engine::FrameSettings;
using engine::Viewport;

constexpr float Inf = std::numeric_limits<float>::infinity();
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr std::uint32_t U32Max = std::numeric_limits<std::uint32_t>::max();
constexpr std::int32_t I32Max = std::numeric_limits<std::int32_t>::max();

// Starts from the plug-in's defaults.
struct Params {
    float v[engine::ParamCount];
    Params() { engine::SetDefaults(v); }
    Params& set(int index, float value) {
        v[index] = value;
        return *this;
    }
    Params& look(float value) { return set(engine::ParamLook, value); }
};

FrameSettings Compute(const Params& p, std::uint32_t width = 1920, std::uint32_t height = 1080) {
    return ComputeFrameSettings(p.v, Viewport{0, 0, width, height});
}

std::uint32_t Bits(float f) {
    std::uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

// A figure as printed: matches when it rounds to the printed text.
void ExpectPrinted(float actual, const char* printed, const std::string& what) {
    const std::string text(printed);
    const std::size_t dot = text.find('.');
    const int decimals = dot == std::string::npos ? 0 : static_cast<int>(text.size() - dot - 1);
    const double tolerance = 0.5 * std::pow(10.0, -decimals);
    EXPECT_NEAR(actual, std::strtod(printed, nullptr), tolerance) << what << " (printed " << printed << ")";
}

// Every field is a 4-byte int or float, so the record has no padding.
static_assert(sizeof(FrameSettings) % 4 == 0);
bool SameBits(const FrameSettings& a, const FrameSettings& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

void ExpectAllFinite(const FrameSettings& s, const std::string& what) {
    const float values[] = {s.referenceWidth,
                            s.referenceHeight,
                            s.Aspect,
                            s.YS,
                            s.YD,
                            s.HalfH,
                            s.Px,
                            s.Texel[0],
                            s.Texel[1],
                            s.speedFactor,
                            s.amountFactor,
                            s.sizeFactor,
                            s.baseCount,
                            s.FlowFreq,
                            s.Turb,
                            s.Drag,
                            s.Grav,
                            s.DepthK,
                            s.Life,
                            s.flowRate,
                            s.flowSpeedTerm,
                            s.windBias,
                            s.SizePx,
                            s.SizeSpd,
                            s.Gain,
                            s.Sparkle,
                            s.Colour[0],
                            s.Colour[1],
                            s.Colour[2],
                            s.Glow,
                            s.Black};
    for (float v : values)
        EXPECT_TRUE(std::isfinite(v)) << what;
    EXPECT_GE(s.particleCount, 0) << what;
    EXPECT_LE(s.particleCount, engine::MaxParticleCount) << what;
    EXPECT_GE(s.lookIndex, 0) << what;
    EXPECT_LT(s.lookIndex, engine::LookCount) << what;
    EXPECT_GE(s.frameWidth, 1) << what;
    EXPECT_GE(s.frameHeight, 1) << what;
}

struct WorkedRow {
    int look;
    std::int32_t count;
    const char* sizePx;
    const char* gain;
    const char* flowFreq;
    const char* turb;
    const char* drag;
    const char* grav;
    const char* depthK;
};

// Over a store that holds no default by chance: the last row's is 0, what a
// zeroed store already holds.
TEST(FrameSettings, SetDefaultsFillsEveryParameter) {
    float values[engine::ParamCount];
    for (float& v : values)
        v = NaN;
    engine::SetDefaults(values);
    for (const engine::ParamDeclaration& p : engine::Parameters)
        EXPECT_EQ(values[p.index], p.defaultValue) << p.name;
}

TEST(FrameSettings, WorkedTableAt1920x1080) {
    const WorkedRow rows[] = {
        {0, 4184, "4.192", "4.912", "0.94", "0.064", "1.865", "0.36", "1.0"},
        {1, 16065, "3.648", "3.088", "0.94", "0.05184", "1.865", "0.48", "0.75"},
        {2, 18676, "2.568", "3.873", "1.135", "0.1", "1.55", "0.96", "0.6"},
        {3, 2303, "7.008", "4.147", "0.775", "0.036", "1.865", "0.24", "1.7"},
        {4, 5437, "3.912", "4.273", "0.94", "0.05184", "1.865", "0.3", "1.0"},
    };
    for (const WorkedRow& r : rows) {
        const FrameSettings s = Compute(Params().look(static_cast<float>(r.look)));
        const std::string name = engine::LookPresets[r.look].name;
        EXPECT_EQ(s.lookIndex, r.look);
        EXPECT_EQ(s.particleCount, r.count) << name;
        ExpectPrinted(s.SizePx, r.sizePx, name + " SizePx");
        ExpectPrinted(s.Gain, r.gain, name + " Gain");
        ExpectPrinted(s.FlowFreq, r.flowFreq, name + " FlowFreq");
        ExpectPrinted(s.Turb, r.turb, name + " Turb");
        ExpectPrinted(s.Drag, r.drag, name + " Drag");
        ExpectPrinted(s.Grav, r.grav, name + " Grav");
        ExpectPrinted(s.DepthK, r.depthK, name + " DepthK");
        // The frame is the same for every look.
        EXPECT_EQ(s.referenceWidth, 1920.0f);
        EXPECT_EQ(s.referenceHeight, 1080.0f);
        ExpectPrinted(s.Aspect, "1.7778", name + " Aspect");
        EXPECT_EQ(s.YS, 1.0f);
        EXPECT_EQ(s.YD, 0.0f);
        EXPECT_EQ(s.HalfH, 540.0f);
        EXPECT_EQ(s.Px, 1.0f);
        EXPECT_EQ(s.speedFactor, 1.0f);
        EXPECT_EQ(s.sizeFactor, 1.0f);
        EXPECT_EQ(s.amountFactor, 1.0f);
        // Values sent unchanged from the look.
        const engine::LookPreset& L = engine::LookPresets[r.look];
        EXPECT_EQ(s.Glow, L.glow) << name;
        EXPECT_EQ(s.SizeSpd, L.streak) << name;
        EXPECT_EQ(s.Sparkle, L.sparkle) << name;
        EXPECT_FLOAT_EQ(s.flowRate, L.flowSpeed * L.flowSpeed * 0.9f + 0.02f) << name;
        EXPECT_EQ(s.flowRate, s.speedFactor * s.flowSpeedTerm) << name;
    }
}

TEST(FrameSettings, CountsAtAmountOneAndZero) {
    const std::int32_t atOne[] = {12682, 48698, 56614, 6983, 16482};
    for (int look = 0; look < engine::LookCount; ++look) {
        const Params p = Params().look(static_cast<float>(look));
        EXPECT_EQ(Compute(Params(p).set(engine::ParamAmount, 1.0f)).particleCount, atOne[look]) << look;
        EXPECT_EQ(Compute(Params(p).set(engine::ParamAmount, 0.0f)).particleCount, 0) << look;
    }
    ExpectPrinted(Compute(Params().set(engine::ParamAmount, 1.0f)).amountFactor, "3.0314",
                  "amountFactor at 1");
}

struct ViewportRow {
    std::uint32_t width, height;
    const char* referenceWidth;
    const char* referenceHeight;
    const char* aspect;
    const char* ys;
    const char* yd;
    const char* halfH;
    const char* px;
    std::int32_t count;
};

// Gentle Dora at default parameters.
TEST(FrameSettings, ReferenceFrameOfViewports) {
    const ViewportRow rows[] = {
        {1920, 1080, "1920", "1080", "1.7778", "1", "0", "540", "1", 4184},
        {1280, 720, "1280", "720", "1.7778", "1", "0", "360", "0.6667", 4184},
        // Within 0.4 % of 16:9.
        {1366, 768, "1366", "768", "1.7786", "1", "0", "384", "0.7111", 4184},
        // On the edge, |9W - 16H| = 16H * 0.004 exactly in float: still 16:9;
        // one pixel wider is not, and is referred to a 2000 x 1125 frame.
        {2008, 1125, "2008", "1125", "1.7849", "1", "0", "562.5", "1.0417", 4184},
        {1992, 1125, "1992", "1125", "1.7707", "1", "0", "562.5", "1.0417", 4184},
        {2009, 1125, "2000", "1125", "1.7858", "1", "0", "562.5", "1.0417", 4202},
        {1024, 768, "1365.33", "768", "1.3333", "1", "0", "384", "0.7111", 3138},
        {1920, 1200, "2133.33", "1200", "1.6", "1", "0", "600", "1.1111", 3765},
        {1000, 1000, "1777.78", "1000", "1", "1", "0", "500", "0.9259", 2353},
        {1080, 1920, "1920", "1080", "1", "1.7778", "0.7778", "540", "1", 4184},
        {0, 0, "1.7778", "1", "1", "1", "0", "0.5", "0.000926", 2353},
    };
    for (const ViewportRow& r : rows) {
        const FrameSettings s = Compute(Params(), r.width, r.height);
        const std::string name = std::to_string(r.width) + "x" + std::to_string(r.height);
        ExpectPrinted(s.referenceWidth, r.referenceWidth, name + " referenceWidth");
        ExpectPrinted(s.referenceHeight, r.referenceHeight, name + " referenceHeight");
        ExpectPrinted(s.Aspect, r.aspect, name + " Aspect");
        ExpectPrinted(s.YS, r.ys, name + " YS");
        ExpectPrinted(s.YD, r.yd, name + " YD");
        ExpectPrinted(s.HalfH, r.halfH, name + " HalfH");
        ExpectPrinted(s.Px, r.px, name + " Px");
        EXPECT_EQ(s.particleCount, r.count) << name;
        const std::int32_t w = r.width == 0 ? 1 : static_cast<std::int32_t>(r.width);
        const std::int32_t h = r.height == 0 ? 1 : static_cast<std::int32_t>(r.height);
        EXPECT_EQ(s.frameWidth, w) << name;
        EXPECT_EQ(s.frameHeight, h) << name;
        EXPECT_EQ(s.Res[0], w) << name;
        EXPECT_EQ(s.Res[1], h) << name;
        EXPECT_EQ(s.Texel[0], 1.0f / static_cast<float>(w)) << name;
        EXPECT_EQ(s.Texel[1], 1.0f / static_cast<float>(h)) << name;
    }
    ExpectPrinted(Compute(Params(), 1280, 720).SizePx, "2.7947", "1280x720 SizePx");
    const FrameSettings empty = Compute(Params(), 0, 0);
    EXPECT_EQ(empty.Texel[0], 1.0f);
    EXPECT_EQ(empty.Texel[1], 1.0f);
}

TEST(FrameSettings, WideViewportsRaiseTheCountToTheLimit) {
    struct Row {
        std::uint32_t width;
        std::int32_t count;
    };
    // Blizzard at Amount 1, 56614 flakes at 16:9; 3840 x 1080 has twice the area.
    const Row rows[] = {{1920, 56614}, {3840, 113228}, {8000, 235892}, {9000, 262144}, {100000, 262144}};
    for (const Row& r : rows) {
        const FrameSettings s = Compute(Params().look(2.0f).set(engine::ParamAmount, 1.0f), r.width, 1080);
        EXPECT_EQ(s.particleCount, r.count) << r.width;
    }
}

TEST(FrameSettings, LookSelection) {
    struct Row {
        float value;
        std::int32_t index;
    };
    const Row rows[] = {{0.49f, 0}, {0.5f, 1},  {1.49f, 1}, {1.5f, 2}, {2.5f, 3}, {3.49f, 3}, {3.5f, 4},
                        {-0.5f, 0}, {-3.0f, 0}, {9.0f, 4},  {Inf, 4},  {-Inf, 0}, {NaN, 0},   {3e9f, 4}};
    for (const Row& r : rows) {
        const FrameSettings s = Compute(Params().look(r.value));
        EXPECT_EQ(s.lookIndex, r.index) << "Look " << r.value;
        EXPECT_EQ(s.Glow, engine::LookPresets[r.index].glow) << "Look " << r.value;
    }
}

TEST(FrameSettings, BackgroundAndCreditSwitchAboveHalf) {
    struct Row {
        float value;
        bool on;
    };
    const Row rows[] = {{0.5f, false},  {0.51f, true}, {0.0f, false}, {1.0f, true},
                        {-1.0f, false}, {7.0f, true},  {Inf, true},   {NaN, false}};
    for (const Row& r : rows) {
        EXPECT_EQ(Compute(Params().set(engine::ParamBackground, r.value)).Black, r.on ? 1.0f : 0.0f)
            << r.value;
        EXPECT_EQ(Compute(Params().set(engine::ParamCredit, r.value)).Credit, r.on ? 1 : 0) << r.value;
    }
}

TEST(FrameSettings, SpeedScalesSimulationValues) {
    struct Row {
        float speed;
        float factor;
    };
    const Row rows[] = {{0.0f, 1.0f / 3.0f}, {1.0f, 3.0f}, {-2.0f, 1.0f / 3.0f}, {5.0f, 3.0f}};
    for (int look = 0; look < engine::LookCount; ++look) {
        const Params base = Params().look(static_cast<float>(look)).set(engine::ParamWind, 0.5f);
        const FrameSettings mid = Compute(base);
        for (const Row& r : rows) {
            const FrameSettings s = Compute(Params(base).set(engine::ParamSpeed, r.speed));
            const std::string what = std::to_string(look) + " at Speed " + std::to_string(r.speed);
            EXPECT_FLOAT_EQ(s.speedFactor, r.factor) << what;
            EXPECT_FLOAT_EQ(s.Turb, std::sqrt(r.factor) * mid.Turb) << what;
            EXPECT_FLOAT_EQ(s.Grav, r.factor * mid.Grav) << what;
            EXPECT_FLOAT_EQ(s.flowRate, r.factor * mid.flowRate) << what;
            EXPECT_FLOAT_EQ(engine::GustWind(s, 3.0f), std::sqrt(r.factor) * engine::GustWind(mid, 3.0f))
                << what;
            // Speed touches nothing else.
            EXPECT_EQ(s.Drag, mid.Drag) << what;
            EXPECT_EQ(s.SizePx, mid.SizePx) << what;
            EXPECT_EQ(s.flowSpeedTerm, mid.flowSpeedTerm) << what;
        }
    }
}

TEST(FrameSettings, WindParameterIsLimitedBeforeTheGusts) {
    struct Row {
        float wind;
        float bias;
    };
    const Row rows[] = {{5.0f, 1.0f},   {1.0f, 1.0f},   {0.25f, 0.25f}, {-0.25f, -0.25f},
                        {-1.0f, -1.0f}, {-5.0f, -1.0f}, {Inf, 1.0f},    {-Inf, -1.0f}};
    for (const Row& r : rows) {
        // Gentle Dora has no wind of its own: Wind is the bias alone.
        const FrameSettings gentle = Compute(Params().set(engine::ParamWind, r.wind));
        EXPECT_EQ(gentle.windBias, r.bias) << r.wind;
        EXPECT_EQ(engine::GustWind(gentle, 10.0f), r.bias) << r.wind;
        const FrameSettings blizzard = Compute(Params().look(2.0f).set(engine::ParamWind, r.wind));
        const FrameSettings limited = Compute(Params().look(2.0f).set(engine::ParamWind, r.bias));
        EXPECT_EQ(engine::GustWind(blizzard, 10.0f), engine::GustWind(limited, 10.0f)) << r.wind;
    }
}

TEST(FrameSettings, GustRangesOfTheLooks) {
    struct Row {
        int look;
        float low, high;
    };
    const Row rows[] = {
        {0, 0.0f, 0.0f}, {1, 0.056f, 0.104f}, {2, 0.45f, 1.35f}, {3, 0.0f, 0.0f}, {4, 0.0f, 0.0f}};
    for (const Row& r : rows) {
        const FrameSettings s = Compute(Params().look(static_cast<float>(r.look)));
        float low = Inf, high = -Inf;
        for (int i = 0; i < 200000; ++i) {
            const float w = engine::GustWind(s, static_cast<float>(i) * 0.02f);
            low = std::fmin(low, w);
            high = std::fmax(high, w);
        }
        const float slack = 1e-5f;
        const float reach = (r.high - r.low) * 0.01f;
        EXPECT_GE(low, r.low - slack) << r.look;
        EXPECT_LE(high, r.high + slack) << r.look;
        // Over an hour of gust clock the swing comes close to both ends.
        EXPECT_LE(low, r.low + reach) << r.look;
        EXPECT_GE(high, r.high - reach) << r.look;
    }
    // g = 0.6 sin(0.37 t) + 0.4 sin(0.91 t + 1.3); Heavy Dora swings 0.08 by 0.3 of itself.
    const FrameSettings heavy = Compute(Params().look(1.0f));
    for (double t : {0.0, 1.0, 17.5, 250.0}) {
        const double g = 0.6 * std::sin(0.37 * t) + 0.4 * std::sin(t * 0.91 + 1.3);
        EXPECT_NEAR(engine::GustWind(heavy, static_cast<float>(t)), (g * 0.3 + 1.0) * 0.08, 1e-6) << t;
    }
}

TEST(FrameSettings, LifeIsOneUnitBelowTheFloatNearest864) {
    const FrameSettings s = Compute(Params());
    EXPECT_EQ(Bits(s.Life), Bits(8.64f) - 1);
    EXPECT_EQ(Bits(s.Life), 0x410A3D70u);
}

// A NaN parameter reads as 0; infinities end at the clamps.
TEST(FrameSettings, NanAndInfiniteParameters) {
    struct Row {
        int index;
        float value;
        float sameAs;
    };
    const Row rows[] = {
        {engine::ParamLook, NaN, 0.0f},       {engine::ParamLook, Inf, 4.0f},
        {engine::ParamLook, -Inf, 0.0f},      {engine::ParamAmount, NaN, 0.0f},
        {engine::ParamAmount, Inf, 1.0f},     {engine::ParamAmount, -Inf, 0.0f},
        {engine::ParamSpeed, NaN, 0.0f},      {engine::ParamSpeed, Inf, 1.0f},
        {engine::ParamSpeed, -Inf, 0.0f},     {engine::ParamSize, NaN, 0.0f},
        {engine::ParamSize, Inf, 1.0f},       {engine::ParamWind, NaN, 0.0f},
        {engine::ParamWind, Inf, 1.0f},       {engine::ParamWind, -Inf, -1.0f},
        {engine::ParamDepthBlur, NaN, 0.0f},  {engine::ParamDepthBlur, Inf, 1.0f},
        {engine::ParamBrightness, NaN, 0.0f}, {engine::ParamBrightness, -Inf, 0.0f},
        {engine::ParamColourR, NaN, 0.0f},    {engine::ParamColourG, -Inf, 0.0f},
        {engine::ParamColourB, Inf, 1.0f},    {engine::ParamBackground, NaN, 0.0f},
        {engine::ParamBackground, Inf, 1.0f}, {engine::ParamCredit, NaN, 0.0f},
        {engine::ParamCredit, -NaN, 0.0f},    {engine::ParamCredit, Inf, 1.0f},
    };
    for (int look = 0; look < engine::LookCount; ++look) {
        for (const Row& r : rows) {
            const Params base = Params().look(static_cast<float>(look));
            const FrameSettings odd = Compute(Params(base).set(r.index, r.value));
            const FrameSettings plain = Compute(Params(base).set(r.index, r.sameAs));
            const std::string what = "look " + std::to_string(look) + ", parameter " +
                                     std::to_string(r.index) + " = " + std::to_string(r.value);
            EXPECT_TRUE(SameBits(odd, plain)) << what;
            ExpectAllFinite(odd, what);
            EXPECT_TRUE(std::isfinite(engine::GustWind(odd, 5.0f))) << what;
        }
    }
    // Every parameter NaN at once: row 0, nothing to draw.
    Params allNan;
    for (float& v : allNan.v)
        v = NaN;
    const FrameSettings s = Compute(allNan);
    ExpectAllFinite(s, "all NaN");
    EXPECT_EQ(s.lookIndex, 0);
    EXPECT_EQ(s.particleCount, 0);
    EXPECT_EQ(s.DepthK, 0.0f);
    EXPECT_EQ(s.Gain, 0.0f);
    EXPECT_EQ(engine::GustWind(s, 5.0f), 0.0f);
}

TEST(FrameSettings, HugeViewports) {
    struct Row {
        Viewport viewport;
        std::int32_t frameWidth, frameHeight;
        std::int32_t orgX, orgY;
    };
    const Row rows[] = {
        {{0, 0, U32Max, U32Max}, I32Max, I32Max, 0, 0},
        {{U32Max, 0x80000000u, U32Max, 1}, I32Max, 1, -1, std::numeric_limits<std::int32_t>::min()},
        {{7, 9, 1, U32Max}, 1, I32Max, 7, 9},
        {{0, 0, 0x80000000u, 1080}, I32Max, 1080, 0, 0},
        {{0, 0, 0x7FFFFFFFu, 0x7FFFFFFFu}, I32Max, I32Max, 0, 0},
    };
    for (const Row& r : rows) {
        for (float amount : {0.5f, 1.0f}) {
            Params p = Params().set(engine::ParamAmount, amount);
            const FrameSettings s = ComputeFrameSettings(p.v, r.viewport);
            const std::string what =
                std::to_string(r.viewport.width) + "x" + std::to_string(r.viewport.height);
            ExpectAllFinite(s, what);
            EXPECT_EQ(s.frameWidth, r.frameWidth) << what;
            EXPECT_EQ(s.frameHeight, r.frameHeight) << what;
            EXPECT_EQ(s.Res[0], r.frameWidth) << what;
            EXPECT_EQ(s.Res[1], r.frameHeight) << what;
            EXPECT_EQ(s.Org[0], r.orgX) << what;
            EXPECT_EQ(s.Org[1], r.orgY) << what;
            EXPECT_GT(s.Texel[0], 0.0f) << what;
            EXPECT_GT(s.Texel[1], 0.0f) << what;
        }
    }
    // Far from 16:9 either way the area ratio runs into the flake limit.
    EXPECT_EQ(Compute(Params(), U32Max, 1).particleCount, engine::MaxParticleCount);
    EXPECT_EQ(Compute(Params(), 1, U32Max).particleCount, engine::MaxParticleCount);
}

TEST(FrameSettings, ColourChannelsClamped) {
    Params p;
    p.set(engine::ParamColourR, 1.5f).set(engine::ParamColourG, -0.2f).set(engine::ParamColourB, 0.25f);
    const FrameSettings s = Compute(p);
    EXPECT_EQ(s.Colour[0], 1.0f);
    EXPECT_EQ(s.Colour[1], 0.0f);
    EXPECT_EQ(s.Colour[2], 0.25f);
}

TEST(FrameSettings, OriginAsStored) {
    const Params p;
    const FrameSettings s = ComputeFrameSettings(p.v, Viewport{120, 45, 640, 360});
    EXPECT_EQ(s.Org[0], 120);
    EXPECT_EQ(s.Org[1], 45);
    // The origin moves nothing else.
    const FrameSettings atZero = ComputeFrameSettings(p.v, Viewport{0, 0, 640, 360});
    EXPECT_EQ(s.particleCount, atZero.particleCount);
    EXPECT_EQ(s.Aspect, atZero.Aspect);
}

} // namespace
