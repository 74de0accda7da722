// Everything a host reads about a plug-in before it makes an instance, read in
// one go in the order real hosts use. Needs no GL context: only global codes.
#pragma once

#include "host/Plugin.h"

#include <optional>
#include <string>
#include <vector>

namespace host {

struct Element {
    std::string name;
    float value = 0;
};

struct ParameterDescription {
    FFUInt32 index = 0;
    std::string name;
    FFUInt32 type = 0;
    // Float types carry defaultValue, text and file types defaultText.
    std::optional<float> defaultValue;
    std::optional<std::string> defaultText;
    std::optional<RangeStruct> range;
    std::optional<FFUInt32> numElements;
    // Named choices of an option parameter; empty for other types.
    std::vector<Element> elements;
    FFUInt32 usage = FF_USAGE_STANDARD;
    bool visible = true;
    std::string group;
};

struct Capabilities {
    FFUInt32 setTime = 0;
    FFUInt32 minimumInputs = 0;
    FFUInt32 maximumInputs = 0;
    FFUInt32 topLeftTextures = 0;
};

struct PluginDescription {
    PluginInfo info;
    std::optional<ExtendedInfo> extended;
    Capabilities caps;
    std::string shortName;
    std::vector<ParameterDescription> parameters;
    // Odd but survivable answers (a 1.x API number, identity that changes
    // across initialise, a parameter without a name).
    std::vector<std::string> warnings;
};

bool IsTextType(FFUInt32 parameterType);

// GetInfo, Initialise, GetInfo again, metadata, then every parameter. Leaves
// the library initialised on success (the caller deinitialises); on failure
// deinitialises if it had initialised and returns nullopt with the reason.
std::optional<PluginDescription> Describe(const Plugin& plugin, std::string* error);

} // namespace host
