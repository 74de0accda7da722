// Messages name what the plug-in offers, so a typo on the command line is
// fixed without a trip to `ffgl-host info`.
#include "tools/common/ParamArgs.h"

#include "tools/common/Lower.h"
#include "tools/common/Number.h"

#include <cmath>
#include <cstdio>

namespace tools::common {

namespace {

// Index of the one name equal to wanted, or else of the one equal ignoring
// case; nullopt when none or several match.
std::optional<size_t> Match(const std::vector<std::string>& names, const std::string& wanted) {
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == wanted)
            return i;
    std::optional<size_t> found;
    for (size_t i = 0; i < names.size(); ++i) {
        if (Lower(names[i]) == Lower(wanted)) {
            if (found)
                return std::nullopt;
            found = i;
        }
    }
    return found;
}

std::string List(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names)
        out += (out.empty() ? "" : ", ") + ("\"" + n + "\"");
    return out.empty() ? "(none)" : out;
}

std::string Number(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

} // namespace

std::string ValueText(const host::PluginDescription& description, const ParamValue& value) {
    if (value.isText)
        return value.text;
    for (const host::ParameterDescription& p : description.parameters) {
        if (p.index != value.index)
            continue;
        for (const host::Element& e : p.elements)
            if (p.type == FF_TYPE_OPTION && e.value == value.value)
                return e.name;
        if (p.type == FF_TYPE_BOOLEAN || p.type == FF_TYPE_EVENT)
            return value.value != 0 ? "on" : "off";
    }
    return Number(value.value);
}

void AddSetOption(CLI::App* app, std::vector<std::string>* sets, const std::string& description) {
    app->add_option("--set", *sets, description)
        ->type_name("NAME=VALUE")
        ->type_size(1)
        ->expected(1)
        ->allow_extra_args(false)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
}

std::optional<bool> ParseSwitch(const std::string& text) {
    const std::string t = Lower(text);
    if (t == "on" || t == "true" || t == "yes" || t == "1")
        return true;
    if (t == "off" || t == "false" || t == "no" || t == "0")
        return false;
    return std::nullopt;
}

std::optional<float> ParseNumber(const std::string& text) {
    const std::optional<double> value = ParseDecimal(text);
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    const auto f = static_cast<float>(*value);
    if (!std::isfinite(f))
        return std::nullopt;
    return f;
}

std::optional<ParamValue> ResolveParam(const host::PluginDescription& description,
                                       const std::string& assignment, std::string* error,
                                       std::string* warning) {
    const size_t eq = assignment.find('=');
    if (eq == std::string::npos || eq == 0) {
        *error = "--set expects Name=Value, got '" + assignment + "'";
        return std::nullopt;
    }
    const std::string name = assignment.substr(0, eq);
    const std::string value = assignment.substr(eq + 1);

    std::vector<std::string> names;
    for (const host::ParameterDescription& p : description.parameters)
        names.push_back(p.name);
    const std::optional<size_t> at = Match(names, name);
    if (!at) {
        *error = "unknown parameter '" + name + "'; the parameters are " + List(names);
        return std::nullopt;
    }
    const host::ParameterDescription& p = description.parameters[*at];

    ParamValue out;
    out.index = p.index;
    out.name = p.name;
    if (host::IsTextType(p.type)) {
        out.isText = true;
        out.text = value;
        return out;
    }
    if (p.type == FF_TYPE_OPTION) {
        std::vector<std::string> elements;
        for (const host::Element& e : p.elements)
            elements.push_back(e.name);
        std::optional<size_t> element = Match(elements, value);
        // Or its value, as `info` lists it ("Blizzard = 2").
        const std::optional<float> number = element ? std::nullopt : ParseNumber(value);
        for (size_t i = 0; number && !element && i < p.elements.size(); ++i)
            if (p.elements[i].value == *number)
                element = i;
        if (!element) {
            *error = "unknown element '" + value + "' of " + p.name + "; choose one of " + List(elements);
            return std::nullopt;
        }
        out.value = p.elements[*element].value;
        return out;
    }
    if (p.type == FF_TYPE_BOOLEAN || p.type == FF_TYPE_EVENT) {
        const std::optional<bool> on = ParseSwitch(value);
        if (!on) {
            *error = p.name + " is a switch: give on/off or 1/0, not '" + value + "'";
            return std::nullopt;
        }
        out.value = *on ? 1.0f : 0.0f;
        return out;
    }
    if (p.type == FF_TYPE_BUFFER) {
        *error = p.name + " is a buffer parameter, which cannot be set from the command line";
        return std::nullopt;
    }
    const std::optional<float> number = ParseNumber(value);
    if (!number) {
        *error = p.name + " needs a number, not '" + value + "'";
        return std::nullopt;
    }
    out.value = *number;
    if (warning && p.range && (*number < p.range->min || *number > p.range->max))
        *warning = p.name + " = " + Number(*number) + " lies outside its range " + Number(p.range->min) +
                   " .. " + Number(p.range->max) + "; sent anyway";
    return out;
}

std::optional<std::vector<ParamValue>> ResolveParams(const host::PluginDescription& description,
                                                     const std::vector<std::string>& assignments,
                                                     std::string* error, std::vector<std::string>* warnings) {
    std::vector<ParamValue> values;
    for (const std::string& a : assignments) {
        std::string warning;
        std::optional<ParamValue> v = ResolveParam(description, a, error, &warning);
        if (!v)
            return std::nullopt;
        if (warnings && !warning.empty())
            warnings->push_back(warning);
        values.push_back(*v);
    }
    return values;
}

} // namespace tools::common
