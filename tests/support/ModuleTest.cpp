/*
 * Gives each test a freshly loaded module with an initialised plugin.
 */
#include "support/ModuleTest.h"

namespace testsupport {

const char* ModulePath() {
    return ZEL_MODULE_PATH;
}

void ModuleTest::SetUp() {
    GlTest::SetUp();
    std::string error;
    module = host::Module::Load(ModulePath(), &error);
    ASSERT_TRUE(module) << error;
    plugin = std::make_unique<host::Plugin>(*module);
    infoBeforeInitialise = plugin->GetInfo();
    ASSERT_TRUE(infoBeforeInitialise);
    ASSERT_TRUE(plugin->Initialise());
}

void ModuleTest::TearDown() {
    // TearDown also runs after a failed SetUp, when plugin may be null.
    if (plugin) {
        EXPECT_TRUE(plugin->Deinitialise());
    }
    // Made from the module, so destroyed before it.
    plugin.reset();
    module.reset();
    GlTest::TearDown();
}

} // namespace testsupport
