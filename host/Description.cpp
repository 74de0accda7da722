// Hosts differ in whether GetInfo comes before or after initialise, so both are
// asked and compared; a plug-in must answer the same either way.
#include "host/Description.h"

namespace host {

namespace {

// A broken plug-in may answer a huge count; no real one declares this many.
constexpr FFUInt32 MaxParameters = 4096;
constexpr FFUInt32 MaxElements = 4096;

bool SameIdentity(const PluginInfo& a, const PluginInfo& b) {
    return a.apiMajor == b.apiMajor && a.apiMinor == b.apiMinor && a.id == b.id && a.name == b.name &&
           a.type == b.type;
}

ParameterDescription DescribeParameter(const Plugin& plugin, FFUInt32 index,
                                       std::vector<std::string>& warnings) {
    ParameterDescription p;
    p.index = index;
    if (auto name = plugin.GetParameterName(index))
        p.name = *name;
    else
        warnings.push_back("parameter " + std::to_string(index) + " has no name");
    if (auto type = plugin.GetParameterType(index))
        p.type = *type;
    else
        warnings.push_back("parameter " + std::to_string(index) + " has no type");
    if (IsTextType(p.type))
        p.defaultText = plugin.GetParameterDefaultText(index);
    else
        p.defaultValue = plugin.GetParameterDefault(index);
    p.range = plugin.GetRange(index);
    p.usage = plugin.GetParameterUsage(index).value_or(FF_USAGE_STANDARD);
    p.visible = plugin.GetParameterVisible(index).value_or(true);
    p.group = plugin.GetParameterGroup(index).value_or("");
    p.numElements = plugin.GetNumElements(index);
    if (p.type == FF_TYPE_OPTION && p.numElements) {
        if (*p.numElements > MaxElements) {
            warnings.push_back("parameter " + std::to_string(index) + " claims " +
                               std::to_string(*p.numElements) + " elements; reading none");
            return p;
        }
        for (FFUInt32 e = 0; e < *p.numElements; ++e) {
            Element element;
            element.name = plugin.GetElementName(index, e).value_or("");
            element.value = plugin.GetElementValue(index, e).value_or(0.0f);
            p.elements.push_back(element);
        }
    }
    return p;
}

} // namespace

bool IsTextType(FFUInt32 parameterType) {
    return parameterType == FF_TYPE_TEXT || parameterType == FF_TYPE_FILE;
}

std::optional<PluginDescription> Describe(const Plugin& plugin, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<PluginDescription> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    PluginDescription d;
    std::optional<PluginInfo> before = plugin.GetInfo();
    if (!plugin.Initialise())
        return fail("the plug-in failed to initialise (function code 34 answered FF_FAIL)");
    std::optional<PluginInfo> after = plugin.GetInfo();
    if (!after) {
        plugin.Deinitialise();
        return fail("the plug-in gave no information record (function code 0)");
    }
    d.info = *after;
    if (!before)
        d.warnings.push_back("no information record before initialise; hosts that ask first will reject it");
    else if (!SameIdentity(*before, *after))
        d.warnings.push_back("the information record changed across initialise");
    if (d.info.apiMajor < 2)
        d.warnings.push_back("API version " + std::to_string(d.info.apiMajor) + "." +
                             std::to_string(d.info.apiMinor) + " is older than FFGL 2");

    d.extended = plugin.GetExtendedInfo();
    d.caps.setTime = plugin.GetCaps(ffcap::SetTime);
    d.caps.minimumInputs = plugin.GetCaps(ffcap::MinimumInputFrames);
    d.caps.maximumInputs = plugin.GetCaps(ffcap::MaximumInputFrames);
    d.caps.topLeftTextures = plugin.GetCaps(ffcap::TopLeftTextureOrientation);
    d.shortName = plugin.GetShortName().value_or("");

    std::optional<FFUInt32> numParameters = plugin.GetNumParameters();
    if (!numParameters)
        d.warnings.push_back("the plug-in gave no parameter count (function code 4)");
    const FFUInt32 count = numParameters.value_or(0);
    if (count > MaxParameters) {
        plugin.Deinitialise();
        return fail("the plug-in claims " + std::to_string(count) + " parameters");
    }
    for (FFUInt32 i = 0; i < count; ++i)
        d.parameters.push_back(DescribeParameter(plugin, i, d.warnings));
    return d;
}

} // namespace host
