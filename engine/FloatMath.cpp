// Double arithmetic that every IEEE platform evaluates alike: Taylor series to
// well past double precision on a reduced argument, so each result is within a
// few double units of the exact value, some 2^29 times closer than a float's
// half unit. A rounding to float can only differ from the correct one when the
// exact value lies within that distance of the midpoint between two floats.
#include "engine/FloatMath.h"

#include <cmath>
#include <limits>

namespace engine {

namespace {

// pi / 2 in three parts, the first two of 26 significant bits, so that k times
// either is exact for k < 2^27, which |x| < 2^27 keeps.
constexpr double HalfPi1 = 1.5707963109016418;     // 0x3FF921FB50000000
constexpr double HalfPi2 = 1.5893254712295857e-08; // 0x3E5110B460000000
constexpr double HalfPi3 = 6.1232339957367660e-17; // the rest, rounded
constexpr double TwoOverPi = 0.63661977236758134;
constexpr double TwoPi = 6.2831853071795862;

// sin r and cos r for |r| <= pi / 4: Taylor terms to r^17 and r^18, whose
// next terms stay below 1e-19.
double SinSeries(double r) {
    const double r2 = r * r;
    double p = 1.0 / 355687428096000.0; // 1 / 17!
    p = p * r2 - 1.0 / 1307674368000.0; // 1 / 15!
    p = p * r2 + 1.0 / 6227020800.0;
    p = p * r2 - 1.0 / 39916800.0;
    p = p * r2 + 1.0 / 362880.0;
    p = p * r2 - 1.0 / 5040.0;
    p = p * r2 + 1.0 / 120.0;
    p = p * r2 - 1.0 / 6.0;
    return r + r * (r2 * p);
}

double CosSeries(double r) {
    const double r2 = r * r;
    double p = -1.0 / 6402373705728000.0; // 1 / 18!
    p = p * r2 + 1.0 / 20922789888000.0;  // 1 / 16!
    p = p * r2 - 1.0 / 87178291200.0;
    p = p * r2 + 1.0 / 479001600.0;
    p = p * r2 - 1.0 / 3628800.0;
    p = p * r2 + 1.0 / 40320.0;
    p = p * r2 - 1.0 / 720.0;
    p = p * r2 + 1.0 / 24.0;
    p = p * r2 - 1.0 / 2.0;
    return 1.0 + r2 * p;
}

// ln 2 in two parts, the first of 32 significant bits.
constexpr double Ln2Hi = 0.69314718036912382;    // 0x3FE62E42FEE00000
constexpr double Ln2Lo = 1.9082149292705877e-10; // ln 2 - Ln2Hi

// ln m for m in [sqrt(1/2), sqrt(2)): 2 atanh(s), s = (m - 1) / (m + 1), |s| <
// 0.172, terms to s^25.
double LogNear1(double m) {
    const double s = (m - 1.0) / (m + 1.0);
    const double s2 = s * s;
    double p = 1.0 / 25.0;
    for (int n = 23; n >= 3; n -= 2)
        p = p * s2 + 1.0 / n;
    return 2.0 * (s + s * (s2 * p));
}

double Log(double x) {
    int e = 0;
    double m = std::frexp(x, &e); // exact: m in [0.5, 1)
    if (m < 0.70710678118654752) {
        m *= 2.0;
        --e;
    }
    return static_cast<double>(e) * Ln2Hi + (LogNear1(m) + static_cast<double>(e) * Ln2Lo);
}

// 1 / k! for k = 0 .. 17: each factorial is exact in double, each quotient
// correctly rounded.
constexpr double Factorials[18] = {1.0,
                                   1.0,
                                   2.0,
                                   6.0,
                                   24.0,
                                   120.0,
                                   720.0,
                                   5040.0,
                                   40320.0,
                                   362880.0,
                                   3628800.0,
                                   39916800.0,
                                   479001600.0,
                                   6227020800.0,
                                   87178291200.0,
                                   1307674368000.0,
                                   20922789888000.0,
                                   355687428096000.0};

// e^y for |y| < 700: y = n ln 2 + r, |r| <= ln 2 / 2, terms to r^17.
double Exp(double y) {
    const double n = std::round(y / 0.69314718055994531);
    const double r = (y - n * Ln2Hi) - n * Ln2Lo;
    double p = 1.0 / Factorials[17];
    for (int k = 16; k >= 0; --k)
        p = p * r + 1.0 / Factorials[k];
    return std::ldexp(p, static_cast<int>(n)); // exact
}

} // namespace

float RoundedSin(float x) {
    if (!std::isfinite(x))
        return std::numeric_limits<float>::quiet_NaN();
    if (x == 0.0f)
        return x; // keeps the sign of zero
    double xd = x;
    if (std::fabs(xd) >= 0x1p27)
        xd = std::fmod(xd, TwoPi); // exact, by the double nearest 2 pi
    const double k = std::round(xd * TwoOverPi);
    const double r = ((xd - k * HalfPi1) - k * HalfPi2) - k * HalfPi3;
    const long quadrant = static_cast<long>(k) & 3;
    double s = 0;
    switch (quadrant) {
    case 0:
        s = SinSeries(r);
        break;
    case 1:
        s = CosSeries(r);
        break;
    case 2:
        s = -SinSeries(r);
        break;
    default:
        s = -CosSeries(r);
        break;
    }
    return static_cast<float>(s);
}

float RoundedPow(float base, float exponent) {
    if (!(base >= 0.0f) || !std::isfinite(exponent))
        return std::numeric_limits<float>::quiet_NaN();
    if (exponent == 0.0f || base == 1.0f)
        return 1.0f;
    if (base == 0.0f)
        return exponent > 0.0f ? 0.0f : std::numeric_limits<float>::infinity();
    if (std::isinf(base))
        return exponent > 0.0f ? base : 0.0f;
    const double y = static_cast<double>(exponent) * Log(base);
    if (y > 700.0)
        return std::numeric_limits<float>::infinity();
    if (y < -750.0)
        return 0.0f;
    // A double past the float range would be undefined to convert; from
    // FLT_MAX plus half a unit on it rounds to infinity.
    const double r = Exp(y);
    if (r >= 0x1.ffffffp127)
        return std::numeric_limits<float>::infinity();
    return static_cast<float>(r);
}

} // namespace engine
