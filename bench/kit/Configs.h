// The configurations every benchmark runs, named once: each look at the
// standard sizes, the densest look at the state's capacity on a very wide
// viewport, and the growth sweeps over Amount and pixels; with the labels,
// the mode's defaults and the frames-per-run budget. Pure; no GL.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace bench::kit {

struct Config {
    std::string label;
    std::string group; // "looks", "max", "growth"
    std::string look;  // element name of the Look parameter; empty: the default
    int width = 0;
    int height = 0;
    std::optional<float> amount;
};

struct ConfigChoice {
    // The Look elements in order, {""} for a plug-in without a Look.
    std::vector<std::string> looks;
    // The look that reaches the state's capacity at full Amount.
    std::string dense;
    // Without an Amount parameter there is no max configuration and no sweep.
    bool haveAmount = true;
    bool quick = false;
    bool full = false;
    bool growth = true;
    // The first look at more sizes, for the composite against pixels.
    bool pixelSweep = true;
};

std::vector<Config> MakeConfigs(const ConfigChoice& choice);

// "Blizzard 1920x1080", " A0.25" added when the amount is set; "defaults"
// for the empty look.
std::string ConfigLabel(const std::string& look, int width, int height, std::optional<float> amount);

// "quick", "full" or "default".
std::string ModeName(bool quick, bool full);

// Runs per configuration and unmeasured frames first, when not given.
int DefaultRuns(bool quick);
int DefaultWarmup(bool quick);

// Frames per run: as many as fit about a second (a tenth when quick) at the
// probe's cost, 2 to 5.
int FramesForBudget(double probeMs, bool quick);

} // namespace bench::kit
