// Summaries of benchmark samples: median with quartiles and extremes, and a
// least-squares line for growth with work. Pure; no GL.
#pragma once

#include <cstddef>
#include <vector>

namespace bench::kit {

struct Spread {
    std::size_t n = 0;
    double median = 0;
    double q1 = 0;
    double q3 = 0;
    double min = 0;
    double max = 0;
};

// Quartiles interpolate linearly between the sorted samples; an empty set
// gives all zeros.
Spread Summarise(std::vector<double> samples);

struct Line {
    double slope = 0;
    double intercept = 0;
    // Coefficient of determination; 1 when every point is on the line.
    double r2 = 0;
    bool valid = false;
};

// y = slope * x + intercept through the points; invalid with fewer than two
// distinct x values.
Line FitLine(const std::vector<double>& x, const std::vector<double>& y);

} // namespace bench::kit
