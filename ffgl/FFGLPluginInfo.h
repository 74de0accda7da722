// The registration record of the one plug-in type a module holds: identity in
// the two layouts hosts read (codes 0 and 13), the factory and the optional
// library hooks. One static instance per module; makes no GL call.
#pragma once

#include "ffgl/FFGL.h"

#include <string>

class CFFGLPlugin;

using FPCREATEINSTANCEGL = FFResult (*)(CFFGLPlugin** instance);
// Run before each prototype is made (FF_FAIL gives up) and after it is destroyed.
using FPINITIALISELIB = FFResult (*)();
using FPDEINITIALISELIB = FFResult (*)();

class CFFGLPluginInfo {
  public:
    // Copies the name (16 bytes at most) and id (4 characters at most) into the
    // fixed fields and keeps its own copies of both texts, so the pointers hosts
    // receive stay valid until unload. Becomes the module's current record.
    CFFGLPluginInfo(FPCREATEINSTANCEGL createInstance, const char* uniqueId, const char* name,
                    unsigned int apiMajorVersion, unsigned int apiMinorVersion,
                    unsigned int pluginMajorVersion, unsigned int pluginMinorVersion, unsigned int pluginType,
                    const char* description, const char* about, unsigned int extendedDataSize = 0,
                    const void* extendedDataBlock = nullptr, FPINITIALISELIB initialiseLib = nullptr,
                    FPDEINITIALISELIB deinitialiseLib = nullptr);
    ~CFFGLPluginInfo();

    CFFGLPluginInfo(const CFFGLPluginInfo&) = delete;
    CFFGLPluginInfo& operator=(const CFFGLPluginInfo&) = delete;

    // The record most recently constructed and not yet destroyed, or null.
    static CFFGLPluginInfo* Current();

    const PluginInfoStruct* GetPluginInfo() const { return &info; }
    const PluginExtendedInfoStruct* GetPluginExtendedInfo() const { return &extendedInfo; }
    FPCREATEINSTANCEGL GetFactory() const { return factory; }
    FPINITIALISELIB GetInitialiseLib() const { return initialiseLib; }
    FPDEINITIALISELIB GetDeinitialiseLib() const { return deinitialiseLib; }

  private:
    PluginInfoStruct info;
    PluginExtendedInfoStruct extendedInfo;
    std::string description;
    std::string about;
    FPCREATEINSTANCEGL factory;
    FPINITIALISELIB initialiseLib;
    FPDEINITIALISELIB deinitialiseLib;
};
