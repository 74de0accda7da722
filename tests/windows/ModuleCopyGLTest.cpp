// The private copy on Windows, under Wine: a DLL that needs a DLL beside it
// still loads from its copy; while it is loaded, the original can be written
// anew (Windows keeps a loaded DLL's own file locked) and the module still
// answers; the offline clock finds the copy; unloading removes the copy and
// its folder.
#include "host/Module.h"
#include "host/ModuleCopy.h"
#include "host/Plugin.h"
#include "tools/common/OfflineClock.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(ModuleCopyWin32, ADllBesideTheModuleIsFoundAndTheOriginalMayBeRebuilt) {
    const fs::path scratch =
        fs::temp_directory_path() / ("module-copy-test-" + std::to_string(GetCurrentProcessId()));
    fs::create_directories(scratch);
    const fs::path built(FAKE_PLUGIN_BESIDE);
    const fs::path module = scratch / built.filename();
    fs::copy_file(built, module, fs::copy_options::overwrite_existing);
    fs::copy_file(built.parent_path() / "libfake_beside.dll", scratch / "libfake_beside.dll",
                  fs::copy_options::overwrite_existing);

    std::shared_ptr<const host::ModuleCopy> copy = host::ModuleCopy::Make(module.string());
    EXPECT_TRUE(copy->IsCopy()) << copy->Note();
    std::string error;
    std::unique_ptr<host::Module> loaded = host::Module::Load(copy, &error);
    ASSERT_TRUE(loaded) << error;
    EXPECT_EQ(loaded->Path(), module.string());
    const std::string copied = loaded->LoadedFile();
    EXPECT_NE(copied, module.string());
    const host::Plugin plugin(*loaded);
    ASSERT_TRUE(plugin.GetInfo());
    EXPECT_EQ(plugin.GetInfo()->name, "Fake From Beside");
    EXPECT_TRUE(tools::common::StartOfflineClock(copied, tools::common::OfflineStartNs, &error)) << error;
    tools::common::StopOfflineClock();

    // As a build writes its output: the original cut and written anew.
    {
        std::ofstream rebuilt(module, std::ios::binary | std::ios::trunc);
        EXPECT_TRUE(rebuilt << "not a library any more") << "the original is locked";
    }
    ASSERT_TRUE(plugin.GetInfo());
    EXPECT_EQ(plugin.GetInfo()->name, "Fake From Beside");

    // The copy goes with its last holder, after the module is unloaded.
    loaded.reset();
    EXPECT_TRUE(fs::exists(copied));
    copy.reset();
    EXPECT_FALSE(fs::exists(copied));
    EXPECT_FALSE(fs::exists(fs::path(copied).parent_path()));
    std::error_code ec;
    fs::remove_all(scratch, ec);
}

} // namespace
