// Which OpenGL 4.1 profile a host context asks for. Hosts on Windows often
// make compatibility contexts (or ask for no version, which gives one), so
// the host library can make either on every platform it supports.
#pragma once

namespace host {

enum class ContextProfile { Core, Compatibility };

inline const char* ProfileName(ContextProfile profile) {
    return profile == ContextProfile::Core ? "core" : "compatibility";
}

} // namespace host
