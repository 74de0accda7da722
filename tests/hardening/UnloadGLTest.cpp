// The real module, loaded, used and unloaded as a host does it, a hundred
// times in one process: after each unload nothing of it may stay mapped, and
// each load must build its information record afresh inside the new mapping.
// Also the one full lifecycle that the valgrind runner checks for leaks.
#include "support/GlTest.h"

#include "host/CheckedInstance.h"
#include "host/Framebuffer.h"
#include "host/Plugin.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace {

constexpr int Cycles = 100;

std::string RealPath(const char* path) {
    char resolved[PATH_MAX];
    return realpath(path, resolved) ? std::string(resolved) : std::string(path);
}

bool Mapped(const std::string& path) {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        if (line.size() >= path.size() && line.compare(line.size() - path.size(), path.size(), path) == 0)
            return true;
    }
    return false;
}

// The file the dynamic linker says holds this address, or "" for none.
std::string ObjectHolding(const void* address) {
    Dl_info info{};
    if (!dladdr(address, &info) || !info.dli_fname)
        return "";
    return RealPath(info.dli_fname);
}

long ResidentKiB() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

std::string Output(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        pclose(pipe);
    }
    return out;
}

// Load, initialise, one instance with a few frames and a resize, and back.
void UseOnce(const host::Plugin& plugin, host::Framebuffer& target) {
    ASSERT_TRUE(plugin.Initialise());
    host::CheckedInstance instance(plugin);
    ASSERT_TRUE(instance.InstantiateGL({0, 0, 32, 18}));
    for (int frame = 0; frame < 3; ++frame)
        ASSERT_TRUE(instance.ProcessOpenGL(target));
    ASSERT_TRUE(instance.Resize({0, 0, 16, 16}));
    for (int frame = 0; frame < 2; ++frame)
        ASSERT_TRUE(instance.ProcessOpenGL(target));
    ASSERT_TRUE(instance.DeinstantiateGL());
    const std::vector<std::string> problems = instance.TakeProblems();
    EXPECT_TRUE(problems.empty()) << problems.front();
    ASSERT_TRUE(plugin.Deinitialise());
}

class Unload : public testsupport::GlTest {
  protected:
    void SetUp() override {
        GlTest::SetUp();
        path = RealPath(ZEL_MODULE);
        std::string error;
        ASSERT_TRUE(target.Create(32, 18, host::PixelFormat::RGBA8, &error)) << error;
    }
    void TearDown() override {
        target.Release();
        GlTest::TearDown();
    }

    std::string path;
    host::Framebuffer target;
};

TEST_F(Unload, HundredCyclesLeaveNothingMapped) {
    ASSERT_FALSE(Mapped(path)) << "the module is mapped before the first load";
    long residentAfterWarmUp = 0;
    for (int cycle = 0; cycle < Cycles; ++cycle) {
        SCOPED_TRACE("cycle " + std::to_string(cycle));
        std::string error;
        std::unique_ptr<host::Module> module = host::Module::Load(path, &error);
        ASSERT_TRUE(module) << error;
        ASSERT_TRUE(Mapped(path));
        const host::Plugin plugin(*module);

        // The records are the module's static data: each load constructs them
        // again inside the mapping that this load made.
        const FFMixed info = module->Call(ffcode::GetInfo, FFUInt32{0});
        const FFMixed extended = module->Call(ffcode::GetExtendedInfo, FFUInt32{0});
        ASSERT_FALSE(host::IsFailedPointer(info));
        ASSERT_FALSE(host::IsFailedPointer(extended));
        EXPECT_EQ(ObjectHolding(info.PointerValue), path);
        EXPECT_EQ(ObjectHolding(extended.PointerValue), path);
        const std::optional<host::ExtendedInfo> text = plugin.GetExtendedInfo();
        ASSERT_TRUE(text);
        EXPECT_EQ(text->description.rfind("Free snow for LED walls and IMAG: ", 0), 0u) << text->description;

        UseOnce(plugin, target);
        if (HasFatalFailure())
            return;
        module.reset();
        ASSERT_FALSE(Mapped(path)) << "the module stayed mapped after its unload";
        if (cycle == 9)
            residentAfterWarmUp = ResidentKiB();
    }
    const long residentEnd = ResidentKiB();
    std::printf("unload: %d cycles, resident %ld KiB after 10 and %ld KiB after %d\n", Cycles,
                residentAfterWarmUp, residentEnd, Cycles);
    RecordProperty("resident_after_10_kib", static_cast<int>(residentAfterWarmUp));
    RecordProperty("resident_end_kib", static_cast<int>(residentEnd));
    // Leaked state textures alone would be 4 MiB a cycle; allow the driver's
    // caches their growth.
    EXPECT_LT(residentEnd - residentAfterWarmUp, 64 * 1024);
}

// What keeps a module mapped after dlclose: the NODELETE flag, or a GNU unique
// symbol (an inline or template static exported by default visibility).
TEST(ModuleSymbols, NothingPinsTheModule) {
    const std::string path = RealPath(ZEL_MODULE);
    const std::string symbols = Output("nm -D -C --defined-only '" + path + "' 2>&1");
    ASSERT_NE(symbols.find("plugMain"), std::string::npos) << symbols;
    size_t start = 0;
    while (start < symbols.size()) {
        const size_t end = symbols.find('\n', start);
        const std::string line =
            symbols.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // "address type name": the type letter follows the first space.
        const size_t space = line.find(' ');
        if (space != std::string::npos && space + 1 < line.size()) {
            EXPECT_NE(line[space + 1], 'u') << "unique symbol: " << line;
        }
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    const std::string dynamic = Output("readelf -d '" + path + "' 2>&1");
    ASSERT_NE(dynamic.find("Dynamic section"), std::string::npos) << dynamic;
    EXPECT_EQ(dynamic.find("NODELETE"), std::string::npos) << dynamic;
}

// One whole life of the module, small enough for valgrind/run-lifecycle.
TEST_F(Unload, OneLifecycle) {
    std::string error;
    std::unique_ptr<host::Module> module = host::Module::Load(path, &error);
    ASSERT_TRUE(module) << error;
    const host::Plugin plugin(*module);
    ASSERT_TRUE(plugin.GetInfo());
    UseOnce(plugin, target);
    module.reset();
    EXPECT_FALSE(Mapped(path));
}

} // namespace
