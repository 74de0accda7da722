// Our correctly rounded sines and powers: the values the frame settings use,
// swept over the gust clock's range and every slider value, against a long
// double reference where the C library gives an exact enough one, and as one
// digest of bits that every platform's build must reproduce.
#include "engine/FloatMath.h"
#include "Bits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

using engine::RoundedPow;
using engine::RoundedSin;
using framebits::Bits;

// The two sine arguments of the gusts, every 1/240 s of a gust clock up to
// an hour, and past it every 1/4 s up to ten days; f gets each argument.
template <typename F> void ForEachGustArgument(F f) {
    for (long i = 0; i <= 3600L * 240; ++i) {
        const float t = static_cast<float>(static_cast<double>(i) / 240.0);
        f(0.37f * t);
        f(t * 0.91f + 1.3f);
    }
    for (long i = 3600L * 4; i <= 864000L * 4; i += 7) {
        const float t = static_cast<float>(static_cast<double>(i) / 4.0);
        f(0.37f * t);
        f(t * 0.91f + 1.3f);
    }
}

// The four powers of the slider factors and the gain's normalisation, over
// a slider's values in steps of 1/100000; f gets base and exponent.
template <typename F> void ForEachSliderPower(F f) {
    for (int v = 0; v <= 100000; ++v) {
        const float s = static_cast<float>(v) / 100000.0f;
        f(3.0f, 2.0f * s - 1.0f);
        f(2.5f, 2.0f * s - 1.0f);
        f(2.0f * s, 1.6f);
        f(30000.0f / (261120.0f * s * s + 1024.0f), 0.3f);
    }
}

// The bits of our results; the same on Linux, Windows and macOS.
TEST(FloatMath, EveryPlatformGivesTheseBits) {
    framebits::Digest sines, powers;
    ForEachGustArgument([&](float x) { sines.Add(Bits(RoundedSin(x))); });
    ForEachSliderPower([&](float b, float e) { powers.Add(Bits(RoundedPow(b, e))); });
    EXPECT_EQ(sines.h, 0x2F99E8DF6B3BA868ull) << std::hex << "sines 0x" << sines.h;
    EXPECT_EQ(powers.h, 0x77FE541BCC223EC5ull) << std::hex << "powers 0x" << powers.h;
}

#ifndef _WIN32
// glibc's long double sinl and powl carry 64 bits: rounded to float they
// are the correctly rounded results (MinGW's x87 routines lose bits in the
// argument reduction, so this reference is Linux's alone).
TEST(FloatMath, ResultsAreCorrectlyRounded) {
    long sines = 0, wrongSines = 0, libcSines = 0;
    ForEachGustArgument([&](float x) {
        const float exact = static_cast<float>(sinl(static_cast<long double>(x)));
        ++sines;
        wrongSines += RoundedSin(x) != exact;
        libcSines += std::sin(x) != exact;
    });
    long powers = 0, wrongPowers = 0, libcPowers = 0;
    ForEachSliderPower([&](float b, float e) {
        const float exact = static_cast<float>(powl(b, e));
        ++powers;
        wrongPowers += RoundedPow(b, e) != exact;
        libcPowers += std::pow(b, e) != exact;
    });
    std::printf("not correctly rounded: %ld of %ld sines (the C library's sinf: %ld), %ld of %ld powers "
                "(powf: %ld)\n",
                wrongSines, sines, libcSines, wrongPowers, powers, libcPowers);
    EXPECT_EQ(wrongSines, 0);
    EXPECT_EQ(wrongPowers, 0);
}
#endif

TEST(FloatMath, EdgesOfTheDomains) {
    constexpr float Inf = std::numeric_limits<float>::infinity();
    constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(Bits(RoundedSin(0.0f)), Bits(0.0f));
    EXPECT_EQ(Bits(RoundedSin(-0.0f)), Bits(-0.0f));
    EXPECT_EQ(RoundedSin(1e-30f), 1e-30f);
    EXPECT_TRUE(std::isnan(RoundedSin(Inf)));
    EXPECT_TRUE(std::isnan(RoundedSin(NaN)));
    // Past 2^27 the result is still a sine-like value in [-1, 1].
    for (float x : {0x1p27f, 3e9f, -1e30f, 3.4e38f})
        EXPECT_LE(std::fabs(RoundedSin(x)), 1.0f) << x;

    EXPECT_EQ(RoundedPow(3.0f, 0.0f), 1.0f);
    EXPECT_EQ(RoundedPow(3.0f, 1.0f), 3.0f);
    EXPECT_EQ(RoundedPow(3.0f, -1.0f), 1.0f / 3.0f);
    EXPECT_EQ(RoundedPow(2.5f, 1.0f), 2.5f);
    EXPECT_EQ(RoundedPow(2.0f, 1.6f), 3.03143311f);
    EXPECT_EQ(RoundedPow(0.0f, 1.6f), 0.0f);
    EXPECT_EQ(RoundedPow(0.0f, -1.0f), Inf);
    EXPECT_EQ(RoundedPow(1e30f, 2.0f), Inf);
    EXPECT_EQ(RoundedPow(1e-30f, 2.0f), 0.0f);
    EXPECT_TRUE(std::isnan(RoundedPow(-2.0f, 2.0f)));
    EXPECT_TRUE(std::isnan(RoundedPow(NaN, 2.0f)));
    EXPECT_TRUE(std::isnan(RoundedPow(2.0f, Inf)));
}

} // namespace
