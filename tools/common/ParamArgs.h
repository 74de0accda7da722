// Command-line parameter values ("--set Name=Value") resolved against a
// plug-in's parameter table: names and option elements by name, booleans as
// on/off, numbers for the float types. Pure: no GL, no plug-in calls.
#pragma once

#include "host/Description.h"

#include <CLI/CLI.hpp>

#include <optional>
#include <string>
#include <vector>

namespace tools::common {

// What to send for one parameter: a float (option elements already turned
// into their values) or, for text and file types, a text.
struct ParamValue {
    FFUInt32 index = 0;
    std::string name;
    bool isText = false;
    float value = 0;
    std::string text;
};

// Resolves "Name=Value", split at the first '='. Names and element names match
// exactly, or else ignoring case when that picks exactly one. On failure
// returns nullopt with a message that lists what would have been accepted.
// A value outside the reported range is still sent (hosts may), with a warning.
std::optional<ParamValue> ResolveParam(const host::PluginDescription& description,
                                       const std::string& assignment, std::string* error,
                                       std::string* warning = nullptr);

// All of them, in order; stops at the first failure. Warnings are appended.
std::optional<std::vector<ParamValue>> ResolveParams(const host::PluginDescription& description,
                                                     const std::vector<std::string>& assignments,
                                                     std::string* error,
                                                     std::vector<std::string>* warnings = nullptr);

// A resolved value as a user reads it: an option's element name, on/off for
// a switch, the text, or the number as %g.
std::string ValueText(const host::PluginDescription& description, const ParamValue& value);

// Adds --set NAME=VALUE, repeatable, one value per --set: an option's value
// is never taken for a second one, nor the PATH after it.
void AddSetOption(CLI::App* app, std::vector<std::string>* sets, const std::string& description);

// "on", "off", "true", "false", "yes", "no", "1", "0", any case.
std::optional<bool> ParseSwitch(const std::string& text);
// A parameter's number through the tools' one decimal parser (ParseDecimal:
// "0.8", "-1", "2e-3"; no hex, no leading '+'), refused when it is too large
// for a float. Too small to represent ("1e-50" for a float, "1e-400" even
// for a double) reads as 0, the nearest value there is, as it does for every
// other number a tool reads.
std::optional<float> ParseNumber(const std::string& text);

} // namespace tools::common
