// The twelve parameters in one table: index, host name, FFGL type code,
// default, reported range and option elements. The plug-in declares from it,
// the engine indexes paramValues by it, benches and tests start from its
// defaults. Pure data: no GL, no state.
#pragma once

#include "engine/LookPresets.h"
#include "ffgl/FFGL.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>

namespace engine {

// Indices into paramValues; fixed, since the host names a parameter by index.
enum ParamIndex : int {
    ParamLook = 0,
    ParamAmount,
    ParamSpeed,
    ParamSize,
    ParamWind,
    ParamDepthBlur,
    ParamBrightness,
    ParamColourR,
    ParamColourG,
    ParamColourB,
    ParamBackground,
    ParamCredit,
    ParamCount
};

// An option parameter's element names; element k has the value k.
struct ParamElements {
    const char* const* names;
    unsigned int count;
};

struct ParamDeclaration {
    ParamIndex index;
    const char* name;
    // FF_TYPE_OPTION, FF_TYPE_BOOLEAN or a float type (standard, red, green, blue).
    FFUInt32 type;
    // Booleans as 0 or 1.
    float defaultValue;
    // What the host is told; values are stored unclamped whatever it says.
    float rangeMin;
    float rangeMax;
    // Empty for every type but an option.
    ParamElements elements;
};

template <std::size_t N> constexpr ParamElements Elements(const char* const (&names)[N]) {
    return {names, static_cast<unsigned int>(N)};
}
template <std::size_t N> constexpr ParamElements Elements(const std::array<const char*, N>& names) {
    return {names.data(), static_cast<unsigned int>(N)};
}

namespace detail {
constexpr std::array<const char*, LookCount> NamesOfLooks() {
    std::array<const char*, LookCount> names{};
    for (int k = 0; k < LookCount; ++k)
        names[static_cast<std::size_t>(k)] = LookPresets[k].name;
    return names;
}
} // namespace detail

// The Look elements are the presets, by name and in their order.
inline constexpr std::array<const char*, LookCount> LookNames = detail::NamesOfLooks();
inline constexpr const char* BackgroundNames[] = {"Transparent", "Black"};

// Columns: index, name, type, default, range reported (min, max), elements.
// clang-format off
inline constexpr ParamDeclaration Parameters[] = {
    {ParamLook,       "Look",       FF_TYPE_OPTION,   0.0f,  0.0f, 1.0f, Elements(LookNames)},
    {ParamAmount,     "Amount",     FF_TYPE_STANDARD, 0.5f,  0.0f, 1.0f, {}},
    {ParamSpeed,      "Speed",      FF_TYPE_STANDARD, 0.5f,  0.0f, 1.0f, {}},
    {ParamSize,       "Size",       FF_TYPE_STANDARD, 0.5f,  0.0f, 1.0f, {}},
    {ParamWind,       "Wind",       FF_TYPE_STANDARD, 0.0f, -1.0f, 1.0f, {}},
    {ParamDepthBlur,  "Depth Blur", FF_TYPE_STANDARD, 0.5f,  0.0f, 1.0f, {}},
    {ParamBrightness, "Brightness", FF_TYPE_STANDARD, 0.5f,  0.0f, 1.0f, {}},
    {ParamColourR,    "Colour",     FF_TYPE_RED,      1.0f,  0.0f, 1.0f, {}},
    {ParamColourG,    "Colour G",   FF_TYPE_GREEN,    1.0f,  0.0f, 1.0f, {}},
    {ParamColourB,    "Colour B",   FF_TYPE_BLUE,     1.0f,  0.0f, 1.0f, {}},
    {ParamBackground, "Background", FF_TYPE_OPTION,   0.0f,  0.0f, 1.0f, Elements(BackgroundNames)},
    {ParamCredit,     "Credit",     FF_TYPE_BOOLEAN,  0.0f,  0.0f, 1.0f, {}},
};
// clang-format on

namespace detail {
constexpr bool RowsInIndexOrder() {
    for (int k = 0; k < ParamCount; ++k)
        if (Parameters[k].index != k)
            return false;
    return true;
}

// Options and only options carry elements; the framework clamps a standard
// default into [0, 1], so the table's must already be inside to be reported
// as written; a boolean default is 0 or 1.
constexpr bool RowsWellFormed() {
    for (const ParamDeclaration& p : Parameters) {
        const bool option = p.type == FF_TYPE_OPTION;
        if (option != (p.elements.count > 0))
            return false;
        if (p.type == FF_TYPE_STANDARD && !(p.defaultValue >= 0.0f && p.defaultValue <= 1.0f))
            return false;
        if (p.type == FF_TYPE_BOOLEAN && p.defaultValue != 0.0f && p.defaultValue != 1.0f)
            return false;
    }
    return true;
}

constexpr std::array<float, ParamCount> DefaultsByIndex() {
    std::array<float, ParamCount> values{};
    for (const ParamDeclaration& p : Parameters)
        values[static_cast<std::size_t>(p.index)] = p.defaultValue;
    return values;
}
} // namespace detail

static_assert(std::size(Parameters) == static_cast<std::size_t>(ParamCount), "one row per ParamIndex");
static_assert(detail::RowsInIndexOrder(), "row k declares index k");
static_assert(detail::RowsWellFormed());
static_assert(Parameters[ParamLook].elements.count == static_cast<unsigned int>(LookCount));

// Every default by index: what a new instance stores before the host sets anything.
inline constexpr std::array<float, ParamCount> ParamDefaults = detail::DefaultsByIndex();

// Fills a value store with the defaults.
inline void SetDefaults(float (&paramValues)[ParamCount]) {
    for (int k = 0; k < ParamCount; ++k)
        paramValues[k] = ParamDefaults[static_cast<std::size_t>(k)];
}

} // namespace engine
