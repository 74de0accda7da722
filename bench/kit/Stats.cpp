// Quartiles are the usual linear-interpolation kind (position p * (n - 1)), so
// the median of an even count is the mean of the middle two.
#include "bench/kit/Stats.h"

#include <algorithm>
#include <cmath>

namespace bench::kit {

namespace {

double Quantile(const std::vector<double>& sorted, double p) {
    const double pos = p * static_cast<double>(sorted.size() - 1);
    const std::size_t lo = static_cast<std::size_t>(std::floor(pos));
    const std::size_t hi = std::min(lo + 1, sorted.size() - 1);
    const double f = pos - static_cast<double>(lo);
    return sorted[lo] + (sorted[hi] - sorted[lo]) * f;
}

} // namespace

Spread Summarise(std::vector<double> samples) {
    Spread s;
    if (samples.empty())
        return s;
    std::sort(samples.begin(), samples.end());
    s.n = samples.size();
    s.min = samples.front();
    s.max = samples.back();
    s.median = Quantile(samples, 0.5);
    s.q1 = Quantile(samples, 0.25);
    s.q3 = Quantile(samples, 0.75);
    return s;
}

Line FitLine(const std::vector<double>& x, const std::vector<double>& y) {
    Line line;
    const std::size_t n = std::min(x.size(), y.size());
    if (n < 2)
        return line;
    double mx = 0, my = 0;
    for (std::size_t i = 0; i < n; ++i) {
        mx += x[i];
        my += y[i];
    }
    mx /= static_cast<double>(n);
    my /= static_cast<double>(n);
    double sxx = 0, sxy = 0, syy = 0;
    for (std::size_t i = 0; i < n; ++i) {
        sxx += (x[i] - mx) * (x[i] - mx);
        sxy += (x[i] - mx) * (y[i] - my);
        syy += (y[i] - my) * (y[i] - my);
    }
    if (sxx <= 0)
        return line;
    line.slope = sxy / sxx;
    line.intercept = my - line.slope * mx;
    line.r2 = syy > 0 ? (sxy * sxy) / (sxx * syy) : 1.0;
    line.valid = true;
    return line;
}

} // namespace bench::kit
