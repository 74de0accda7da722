// The registration record. Built during static initialisation of the module,
// before any host call, and destroyed at unload; no GL, no locks.
#include "ffgl/FFGLPluginInfo.h"

namespace {

// Constant-initialised, so it is valid whatever order the module's static
// constructors run in.
CFFGLPluginInfo* current = nullptr;

// Copies at most size bytes, stopping after the terminator; the rest of the
// field stays zero.
void CopyFixed(char* field, std::size_t size, const char* text) {
    std::memset(field, 0, size);
    if (!text)
        return;
    for (std::size_t i = 0; i < size && text[i] != '\0'; ++i)
        field[i] = text[i];
}

} // namespace

CFFGLPluginInfo::CFFGLPluginInfo(FPCREATEINSTANCEGL createInstance, const char* uniqueId, const char* name,
                                 unsigned int apiMajorVersion, unsigned int apiMinorVersion,
                                 unsigned int pluginMajorVersion, unsigned int pluginMinorVersion,
                                 unsigned int pluginType, const char* descriptionText, const char* aboutText,
                                 unsigned int extendedDataSize, const void* extendedDataBlock,
                                 FPINITIALISELIB initialiseLibHook, FPDEINITIALISELIB deinitialiseLibHook)
    : description(descriptionText ? descriptionText : ""), about(aboutText ? aboutText : ""),
      factory(createInstance), initialiseLib(initialiseLibHook), deinitialiseLib(deinitialiseLibHook) {
    info.APIMajorVersion = apiMajorVersion;
    info.APIMinorVersion = apiMinorVersion;
    CopyFixed(info.PluginUniqueID, sizeof info.PluginUniqueID, uniqueId);
    CopyFixed(info.PluginName, sizeof info.PluginName, name);
    info.PluginType = pluginType;

    extendedInfo.PluginMajorVersion = pluginMajorVersion;
    extendedInfo.PluginMinorVersion = pluginMinorVersion;
    extendedInfo.Description = description.c_str();
    extendedInfo.About = about.c_str();
    extendedInfo.FreeFrameExtendedDataSize = extendedDataSize;
    extendedInfo.FreeFrameExtendedDataBlock = const_cast<void*>(extendedDataBlock);
    current = this;
}

CFFGLPluginInfo::~CFFGLPluginInfo() {
    if (current == this)
        current = nullptr;
}

CFFGLPluginInfo* CFFGLPluginInfo::Current() {
    return current;
}
