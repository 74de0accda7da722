// Test support: the built Zel_Snow_FREE module loaded through the host library
// and initialised, as a host does before its first instance. One per test.
#pragma once

#include "host/Module.h"
#include "host/Plugin.h"
#include "support/GlTest.h"

#include <memory>
#include <optional>

namespace testsupport {

// Where the build put the module.
const char* ModulePath();

class ModuleTest : public GlTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<host::Module> module;
    std::unique_ptr<host::Plugin> plugin;
    // What GetInfo answered on the fresh module, before Initialise.
    std::optional<host::PluginInfo> infoBeforeInitialise;
};

} // namespace testsupport
