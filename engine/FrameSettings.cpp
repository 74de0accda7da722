// Look selection and every formula from parameters and viewport to shader
// inputs. 32-bit float arithmetic, evaluated in the order and grouping
// written: the target is built with -ffp-contract=off so nothing fuses. The
// powers and sines are our own correctly rounded ones, so every platform
// gets the same bits.
#include "engine/FrameSettings.h"

#include "engine/FloatMath.h"
#include "engine/LookPresets.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace engine {

namespace {

// A NaN from the host is read as 0; infinities go on to the clamps.
float Read(const float (&paramValues)[ParamCount], ParamIndex index) {
    const float v = paramValues[index];
    return std::isnan(v) ? 0.0f : v;
}

float Clamp(float x, float lo, float hi) {
    if (x < lo)
        return lo;
    if (x > hi)
        return hi;
    return x;
}

float Clamp01(float x) {
    return Clamp(x, 0.0f, 1.0f);
}

// roundf rounds halves away from zero; limited in float before the cast so
// an infinite or huge value never reaches the integer conversion.
std::int32_t RoundLimited(float x, float lo, float hi) {
    return static_cast<std::int32_t>(Clamp(std::round(x), lo, hi));
}

std::int32_t FrameSide(std::uint32_t side) {
    constexpr std::uint32_t limit = std::numeric_limits<std::int32_t>::max();
    if (side == 0)
        return 1;
    return static_cast<std::int32_t>(side > limit ? limit : side);
}

std::int32_t Bits(std::uint32_t v) {
    std::int32_t out;
    std::memcpy(&out, &v, sizeof out);
    return out;
}

} // namespace

FrameSettings ComputeFrameSettings(const float (&paramValues)[ParamCount], const Viewport& currentViewport) {
    FrameSettings s{};

    s.lookIndex = RoundLimited(Read(paramValues, ParamLook), 0.0f, static_cast<float>(LookCount - 1));
    const LookPreset& L = LookPresets[s.lookIndex];

    s.frameWidth = FrameSide(currentViewport.width);
    s.frameHeight = FrameSide(currentViewport.height);
    const float W = static_cast<float>(s.frameWidth);
    const float H = static_cast<float>(s.frameHeight);

    const bool wide = std::fabs(9.0f * W - 16.0f * H) <= 16.0f * H * 0.004f;
    if (wide) {
        s.referenceWidth = W;
        s.referenceHeight = H;
    } else {
        s.referenceHeight = static_cast<float>(s.frameWidth < s.frameHeight ? s.frameWidth : s.frameHeight);
        s.referenceWidth = (16.0f * s.referenceHeight) / 9.0f;
    }
    s.Aspect = W / s.referenceHeight;
    s.YS = H / s.referenceHeight;
    s.YD = s.YS - 1.0f;
    s.HalfH = 0.5f * s.referenceHeight;
    s.Px = s.referenceHeight / 1080.0f;
    s.Texel[0] = 1.0f / W;
    s.Texel[1] = 1.0f / H;
    s.Res[0] = s.frameWidth;
    s.Res[1] = s.frameHeight;
    s.Org[0] = Bits(currentViewport.x);
    s.Org[1] = Bits(currentViewport.y);

    s.speedFactor = RoundedPow(3.0f, 2.0f * Clamp01(Read(paramValues, ParamSpeed)) - 1.0f);
    s.amountFactor = RoundedPow(2.0f * Clamp01(Read(paramValues, ParamAmount)), 1.6f);
    s.sizeFactor = RoundedPow(2.5f, 2.0f * Clamp01(Read(paramValues, ParamSize)) - 1.0f);

    s.baseCount = 261120.0f * L.density * L.density + 1024.0f;
    const float areaRatio = (W * H) / (s.referenceWidth * s.referenceHeight);
    s.particleCount =
        RoundLimited(s.amountFactor * (areaRatio * s.baseCount), 0.0f, static_cast<float>(MaxParticleCount));

    s.FlowFreq = L.flowFreq * L.flowFreq * 6.0f + 0.4f;
    s.flowSpeedTerm = L.flowSpeed * L.flowSpeed * 0.9f + 0.02f;
    s.flowRate = s.speedFactor * s.flowSpeedTerm;
    s.Turb = std::sqrt(s.speedFactor) * (L.turbulence * L.turbulence * 1.6f);
    s.Drag = L.drag * L.drag * 6.0f + 0.05f;
    s.Grav = s.speedFactor * (L.gravity * 3.0f);
    s.DepthK = (2.0f * Clamp01(Read(paramValues, ParamDepthBlur))) * L.depthScale;
    s.Life = LifeConstant;
    s.windBias = Clamp(Read(paramValues, ParamWind), -1.0f, 1.0f);

    s.SizePx = s.sizeFactor * ((s.referenceHeight / 1080.0f) * (L.size * L.size * 20.0f + 1.6f));
    s.SizeSpd = L.streak;
    const float k = Clamp(RoundedPow(30000.0f / s.baseCount, 0.3f), 0.45f, 2.2f);
    s.Gain = (2.0f * Clamp01(Read(paramValues, ParamBrightness))) * L.gain * 3.2f * k;
    s.Sparkle = L.sparkle;
    s.Colour[0] = Clamp01(Read(paramValues, ParamColourR));
    s.Colour[1] = Clamp01(Read(paramValues, ParamColourG));
    s.Colour[2] = Clamp01(Read(paramValues, ParamColourB));

    s.Glow = L.glow;
    s.Black = Read(paramValues, ParamBackground) > 0.5f ? 1.0f : 0.0f;
    s.Credit = Read(paramValues, ParamCredit) > 0.5f ? 1 : 0;
    return s;
}

float GustWind(const FrameSettings& settings, float t) {
    const LookPreset& L = LookPresets[settings.lookIndex];
    const float g = 0.6f * RoundedSin(0.37f * t) + 0.4f * RoundedSin(t * 0.91f + 1.3f);
    const float gust = (g * L.gustDepth + 1.0f) * L.gustWind;
    return std::sqrt(settings.speedFactor) * (gust + settings.windBias);
}

} // namespace engine
