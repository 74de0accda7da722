#include "bench/kit/Configs.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace bench::kit {

std::vector<Config> MakeConfigs(const ConfigChoice& choice) {
    using Size = std::pair<int, int>;
    std::vector<Size> sizes = {{1280, 720}, {1920, 1080}, {3840, 2160}};
    if (choice.full)
        sizes.push_back({7680, 4320});
    std::vector<std::string> looks = choice.looks.empty() ? std::vector<std::string>{""} : choice.looks;
    // The densest look reaches the state's capacity on a very wide viewport.
    Size wide = {8400, 1000};
    Size growthSize = {1920, 1080};
    // With the looks' own configuration at the default Amount, five counts.
    std::vector<float> amounts = {0.0f, 0.25f, 0.75f, 1.0f};
    std::vector<Size> pixelSweep = {{640, 360}, {2560, 1440}};
    if (choice.quick) {
        sizes = {{160, 90}, {320, 180}};
        looks.resize(1);
        wide = {840, 100};
        growthSize = {160, 90};
        amounts = {0.0f, 1.0f};
        pixelSweep = {{96, 54}};
    }
    const std::string dense = choice.dense.empty() ? looks.front() : choice.dense;

    std::vector<Config> configs;
    auto add = [&](const std::string& group, const std::string& look, Size s, std::optional<float> a) {
        configs.push_back({ConfigLabel(look, s.first, s.second, a), group, look, s.first, s.second, a});
    };
    for (const std::string& look : looks)
        for (Size s : sizes)
            add("looks", look, s, std::nullopt);
    if (choice.haveAmount)
        add("max", dense, wide, 1.0f);
    if (choice.growth) {
        if (choice.pixelSweep)
            for (Size s : pixelSweep)
                add("growth", looks.front(), s, std::nullopt);
        if (choice.haveAmount)
            for (float a : amounts)
                add("growth", dense, growthSize, a);
    }
    return configs;
}

std::string ConfigLabel(const std::string& look, int width, int height, std::optional<float> amount) {
    std::string label = (look.empty() ? std::string("defaults") : look) + " " + std::to_string(width) + "x" +
                        std::to_string(height);
    if (amount) {
        char text[32];
        std::snprintf(text, sizeof text, " A%g", static_cast<double>(*amount));
        label += text;
    }
    return label;
}

std::string ModeName(bool quick, bool full) {
    return quick ? "quick" : full ? "full" : "default";
}

int DefaultRuns(bool quick) {
    return quick ? 1 : 3;
}

int DefaultWarmup(bool quick) {
    return quick ? 1 : 2;
}

int FramesForBudget(double probeMs, bool quick) {
    const double budgetMs = quick ? 100.0 : 1000.0;
    return std::clamp(static_cast<int>(budgetMs / std::max(probeMs, 1.0)), 2, 5);
}

} // namespace bench::kit
