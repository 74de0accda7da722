#include "host/GlContext.h"

namespace host {

const char* GlProfileName(GlProfile profile) {
    return profile == GlProfile::Core ? "core" : "compatibility";
}

} // namespace host
