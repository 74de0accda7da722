// 128-bit products keep n * 1e9 * den exact for any frame count a render can
// reach.
#include "tools/common/FrameTime.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace tools::common {

namespace {

std::optional<std::int64_t> Digits(const std::string& text) {
    if (text.empty() || text.size() > 12)
        return std::nullopt;
    std::int64_t value = 0;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// The decimal names of the NTSC-derived rates, which media tools mean as
// N * 1000 / 1001: taken literally, 29.97 would tag a clip with a rate no
// editor or media server expects, and drift from its footage by a frame in
// about 9 hours.
std::optional<FrameRate> NtscRate(FrameRate literal) {
    struct Row {
        std::int64_t num, den; // the decimal as written
        std::int64_t ntsc;     // its rate is ntsc / 1001
    };
    static const Row rows[] = {
        {23976, 1000, 24000}, {2997, 100, 30000},   {47952, 1000, 48000},
        {5994, 100, 60000},   {11988, 100, 120000},
    };
    for (const Row& r : rows)
        if (static_cast<__int128>(literal.num) * r.den == static_cast<__int128>(r.num) * literal.den)
            return FrameRate{r.ntsc, 1001};
    return std::nullopt;
}

} // namespace

std::optional<FrameRate> ParseFrameRate(const std::string& text) {
    FrameRate rate;
    const size_t slash = text.find('/');
    const size_t dot = text.find('.');
    if (slash != std::string::npos) {
        const auto num = Digits(text.substr(0, slash));
        const auto den = Digits(text.substr(slash + 1));
        if (!num || !den)
            return std::nullopt;
        rate = {*num, *den};
    } else if (dot != std::string::npos) {
        const std::string whole = text.substr(0, dot);
        const std::string fraction = text.substr(dot + 1);
        if (fraction.size() > 6)
            return std::nullopt;
        const auto w = Digits(whole.empty() ? "0" : whole);
        const auto f = Digits(fraction.empty() ? "0" : fraction);
        if (!w || !f)
            return std::nullopt;
        std::int64_t den = 1;
        for (size_t i = 0; i < fraction.size(); ++i)
            den *= 10;
        rate = {*w * den + *f, den};
        if (const std::optional<FrameRate> ntsc = NtscRate(rate))
            return ntsc;
    } else {
        const auto num = Digits(text);
        if (!num)
            return std::nullopt;
        rate = {*num, 1};
    }
    if (rate.num <= 0 || rate.den <= 0 || rate.num > MaxFramesPerSecond * rate.den ||
        rate.den > MaxFramesPerSecond * rate.num)
        return std::nullopt;
    return rate;
}

std::int64_t FrameTimeNs(std::int64_t frame, FrameRate rate) {
    const __int128 numerator = static_cast<__int128>(frame) * 1000000000 * rate.den;
    // Half up: every term is non-negative.
    return static_cast<std::int64_t>((2 * numerator + rate.num) / (2 * static_cast<__int128>(rate.num)));
}

std::int64_t FramesIn(double seconds, FrameRate rate) {
    if (!(seconds > 0))
        return 0;
    return std::llround(seconds * static_cast<double>(rate.num) / static_cast<double>(rate.den));
}

std::int64_t ExpectedSteps(const std::vector<std::int64_t>& readingsNs) {
    // The threshold as a 60 Hz plug-in holds it in a float.
    const float threshold = 1.0f / 60.0f - 0.0001f;
    std::int64_t steps = 0;
    float gathered = 0;
    for (size_t i = 0; i < readingsNs.size(); ++i) {
        if (i == 0) {
            ++steps;
            continue;
        }
        const float d = static_cast<float>(readingsNs[i] - readingsNs[i - 1]) / 1e9f;
        gathered += std::min(d, 0.05f);
        if (gathered >= threshold) {
            ++steps;
            gathered = 0;
        }
    }
    return steps;
}

} // namespace tools::common
