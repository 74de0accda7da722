// The private copy a tool loads, as a host sees it: the module rebuilt under
// a running session (its file truncated and written anew) changes no frame
// and stops nothing; the offline clock finds the copy; a library found beside
// the module through $ORIGIN is still found, or the module is loaded in place
// with a note where a copy cannot keep that.
#include "host/ModuleCopy.h"
#include "tests/tools/ScratchTest.h"
#include "tools/common/Load.h"
#include "tools/common/OfflineClock.h"
#include "tools/common/RenderSession.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace common = tools::common;

using ModuleCopy = toolstest::ScratchTest;

using Frames = std::vector<std::vector<std::uint8_t>>;

constexpr std::int64_t FrameNs = 16666667;

// A fresh instance's frames on the offline clock: the same every time.
Frames Draw(common::RenderSession& session, int count) {
    common::SetOfflineTime(common::OfflineStartNs);
    std::string error;
    EXPECT_TRUE(session.Instantiate(&error)) << error;
    Frames frames;
    for (int i = 0; i < count; ++i) {
        common::SetOfflineTime(common::OfflineStartNs + (i + 1) * FrameNs);
        EXPECT_TRUE(session.Frame(i / 60.0, &error)) << error;
        frames.push_back(session.Read());
    }
    session.Deinstantiate();
    return frames;
}

std::string Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(ModuleCopy, ARebuildUnderARunningSessionChangesNoFrame) {
    const fs::path module = scratch / "Zel_Snow_FREE.so";
    fs::copy_file(ZEL_PLUGIN, module);
    int exitCode = -1;
    std::unique_ptr<common::RenderSession> session = common::RenderSession::Open(module.string(), &exitCode);
    ASSERT_TRUE(session) << exitCode;
    EXPECT_NE(session->LoadedFile(), module.string());
    std::string error;
    ASSERT_TRUE(session->StartGL(48, 32, &error)) << error;
    ASSERT_TRUE(common::StartOfflineClock(session->LoadedFile(), common::OfflineStartNs, &error)) << error;
    const Frames before = Draw(*session, 8);

    // As a build writes its output in place: cut to nothing, then a new,
    // shorter file, whose bytes are not a library's.
    const std::string bytes = Bytes(module);
    ASSERT_EQ(truncate(module.c_str(), 0), 0);
    std::ofstream(module, std::ios::binary | std::ios::trunc) << bytes.substr(bytes.size() / 2);

    const Frames after = Draw(*session, 8);
    common::StopOfflineClock();
    session->Close();
    ASSERT_EQ(after.size(), before.size());
    bool drawn = false;
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(after[i], before[i]) << "frame " << i;
        for (std::uint8_t b : before[i])
            drawn = drawn || b != 0;
    }
    EXPECT_TRUE(drawn) << "every frame empty: nothing to compare";
}

// Each module needs libfake_beside.so from its own folder: its name comes
// from there. Copied, both, to a folder of their own.
struct BesideCase {
    const char* module;
    bool copied;
    const char* note;
};

TEST_F(ModuleCopy, ALibraryBesideTheModuleIsFoundAsBefore) {
    const fs::path beside = fs::path(FAKE_PLUGIN_BESIDE).parent_path() / "libfake_beside.so";
    fs::copy_file(beside, scratch / beside.filename());
    const BesideCase cases[] = {
        {FAKE_PLUGIN_BESIDE, true, ""},
        // DT_RPATH serves the needs of what it finds too: no copy keeps that.
        {FAKE_PLUGIN_BESIDE_RPATH, false, "DT_RPATH names $ORIGIN"},
    };
    for (const BesideCase& c : cases) {
        SCOPED_TRACE(c.module);
        const fs::path module = scratch / fs::path(c.module).filename();
        fs::copy_file(c.module, module);
        const std::shared_ptr<const host::ModuleCopy> copy = host::ModuleCopy::Make(module.string());
        EXPECT_EQ(copy->IsCopy(), c.copied);
        EXPECT_NE(copy->Note().find(c.note), std::string::npos) << copy->Note();
        int exitCode = -1;
        common::Loaded loaded = common::LoadPlugin(module.string(), &exitCode);
        ASSERT_TRUE(loaded.plugin) << exitCode;
        EXPECT_EQ(loaded.module->Path(), module.string());
        EXPECT_EQ(loaded.module->LoadedFile() != module.string(), c.copied);
        const std::optional<host::PluginInfo> info = loaded.plugin->GetInfo();
        ASSERT_TRUE(info);
        EXPECT_EQ(info->name, "Fake From Beside");
    }
}

} // namespace
