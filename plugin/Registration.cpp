// The module's one registration record, built by static initialisation when
// the library loads and destroyed at unload. Its own target so the module and
// in-process tests link the same record.
#include "plugin/Identity.h"
#include "plugin/ZelSnowFree.h"

namespace {

CFFGLPluginInfo registration(createInstance, plugin::UniqueId, plugin::Name, plugin::ApiMajorVersion,
                             plugin::ApiMinorVersion, plugin::MajorVersion, plugin::MinorVersion,
                             plugin::Type, plugin::Description, plugin::About, 0, nullptr, nullptr, nullptr);

} // namespace
