// ffgl-host given what a hostile or careless user gives it: damaged modules,
// FIFOs, dashed paths, a full output, odd numbers. Each row is one command
// line run as a subprocess: its exit code, what it says, and that it leaves
// the scratch folder as it was. Every run is under `timeout`, so a hang fails
// its row instead of stalling the suite.
#include "support/Subprocess.h"
#include "tests/tools/HostileRow.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <elf.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testsupport::Contains;
using testsupport::Outcome;

// A hang shows as timeout's exit code 124.
constexpr const char* HangLimitSeconds = "60";

using toolstest::HostileRow;

std::string Bytes(const std::string& path) {
    return testsupport::ReadFile(path);
}

void Write(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

Elf64_Ehdr Header(const std::string& bytes) {
    Elf64_Ehdr h{};
    std::memcpy(&h, bytes.data(), sizeof h);
    return h;
}

size_t PhdrAt(const std::string& bytes, int i) {
    return Header(bytes).e_phoff + static_cast<size_t>(i) * sizeof(Elf64_Phdr);
}

Elf64_Phdr Phdr(const std::string& bytes, int i) {
    Elf64_Phdr p{};
    std::memcpy(&p, bytes.data() + PhdrAt(bytes, i), sizeof p);
    return p;
}

int FirstLoad(const std::string& bytes) {
    for (int i = 0; i < Header(bytes).e_phnum; ++i)
        if (Phdr(bytes, i).p_type == PT_LOAD)
            return i;
    return -1;
}

// Where a module's last loadable segment ends: a cut just before it still has
// every header intact, the hardest truncation to see.
std::uint64_t LoadEnd(const std::string& bytes) {
    std::uint64_t end = 0;
    for (int i = 0; i < Header(bytes).e_phnum; ++i) {
        const Elf64_Phdr p = Phdr(bytes, i);
        if (p.p_type == PT_LOAD)
            end = std::max<std::uint64_t>(end, p.p_offset + p.p_filesz);
    }
    return end;
}

// 2^64 - 16: an offset whose sum with any length over 16 wraps.
constexpr std::uint64_t WrapsAt = ~std::uint64_t{0} - 15;

class HostileHost : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        char pattern[] = "/tmp/hostile-host-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        const std::string module = Bytes(ModulePath());
        ASSERT_GT(module.size(), 100000u);
        cutEnd = LoadEnd(module) - 1;
        for (std::uint64_t cut :
             {std::uint64_t{10}, std::uint64_t{100}, std::uint64_t{2000}, std::uint64_t{50000}, cutEnd})
            Write(dir / ("cut-" + std::to_string(cut) + ".so"), module.substr(0, cut));
        // The fake module with single header fields changed.
        const std::string fake = Bytes(FAKE_PLUGIN);
        auto patched = [&](const char* name, size_t offset, std::uint64_t value, size_t size) {
            std::string bytes = fake;
            std::memcpy(&bytes[offset], &value, size); // little-endian: the low bytes first
            Write(dir / name, bytes);
        };
        patched("s390.so", offsetof(Elf64_Ehdr, e_machine), EM_S390, 2);
        patched("class32.so", EI_CLASS, ELFCLASS32, 1);
        patched("object.so", offsetof(Elf64_Ehdr, e_type), ET_REL, 2);
        // Offsets whose sums with a length pass 2^64 and wrap to a small number.
        patched("wrapped-headers.so", offsetof(Elf64_Ehdr, e_phoff), WrapsAt, 8);
        const size_t firstLoad = PhdrAt(fake, FirstLoad(fake));
        patched("wrapped-segment.so", firstLoad + offsetof(Elf64_Phdr, p_offset), WrapsAt, 8);
        std::string noLoad = fake;
        for (int i = 0; i < Header(fake).e_phnum; ++i)
            if (Phdr(fake, i).p_type == PT_LOAD)
                std::memset(&noLoad[PhdrAt(fake, i) + offsetof(Elf64_Phdr, p_type)], 0, 4); // PT_NULL
        Write(dir / "no-load.so", noLoad);
        // Single bits of the fake's program headers, as the flip sweep
        // (scripts/flip-sweep.py) finds them: each passes the pre-check's
        // sums and then crashes the loader, the first call, or is told by a
        // finer rule.
        auto flipped = [&](const char* name, size_t at, int bit) {
            std::string bytes = fake;
            bytes[at] = static_cast<char>(bytes[at] ^ (1 << bit));
            Write(dir / name, bytes);
        };
        ASSERT_EQ(Phdr(fake, 0).p_type, static_cast<unsigned>(PT_LOAD));
        ASSERT_EQ(Phdr(fake, 2).p_flags, static_cast<unsigned>(PF_R)); // the constants
        flipped("first-load-gone.so", PhdrAt(fake, 0) + offsetof(Elf64_Phdr, p_type), 0);
        flipped("constants-gone.so", PhdrAt(fake, 2) + offsetof(Elf64_Phdr, p_type) + 3, 0);
        flipped("writable-gone.so", PhdrAt(fake, 3) + offsetof(Elf64_Phdr, p_type) + 1, 6);
        flipped("overlap.so", PhdrAt(fake, 0) + offsetof(Elf64_Phdr, p_memsz) + 2, 2);
        // Ending exactly where the last loadable segment's file bytes end is
        // whole, though the segment's memory runs on past it (its .bss).
        fakeEnd = LoadEnd(fake);
        ASSERT_LT(fakeEnd, fake.size());
        Write(dir / "fake-whole.so", fake.substr(0, fakeEnd));
        Write(dir / "fake-cut.so", fake.substr(0, fakeEnd - 1));
        Write(dir / "text.so", "#!/bin/sh\necho not a library\n");
        fs::permissions(dir / "text.so", fs::perms::owner_read | fs::perms::owner_write);
        ASSERT_EQ(mkfifo((dir / "pipe.so").c_str(), 0600), 0);
        fs::create_symlink(dir / "loop.so", dir / "loop.so");
        ASSERT_EQ(mkfifo((dir / "pipe.png").c_str(), 0600), 0);
        for (const fs::directory_entry& e : fs::directory_iterator(dir))
            fixtures.insert(e.path().filename().string());
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    static std::string ModulePath() {
#ifdef ZEL_PLUGIN
        return ZEL_PLUGIN;
#else
        return FFGL_HOST; // any large ELF file cuts the same way
#endif
    }

    static Outcome Run(const HostileRow& row) {
        std::vector<std::string> args = {"timeout", HangLimitSeconds};
        if (row.devFull) // only the shell can point standard output elsewhere; "$@" keeps the arguments as
                         // they are
            args.insert(args.end(), {"/bin/sh", "-c", "exec \"$0\" \"$@\" > /dev/full"});
        const std::vector<std::string> command = toolstest::RowArgs(FFGL_HOST, row.args, dir);
        args.insert(args.end(), command.begin(), command.end());
        return testsupport::Run(args);
    }

    static void Check(const std::vector<HostileRow>& rows) {
        for (const HostileRow& row : rows) {
            SCOPED_TRACE(toolstest::RowName(row));
            const Outcome r = Run(row);
            EXPECT_EQ(r.exitCode, row.exitCode) << r.err;
            const std::string& text = row.exitCode == 0 ? r.out : r.err;
            EXPECT_TRUE(Contains(text, row.says)) << "wanted: " << row.says << "\ngot: " << text;
            // Whatever a plug-in or a file name holds, no escape code reaches the terminal.
            EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << r.err;
            EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << r.out;
            // The module is loaded from a private copy, which no message names.
            EXPECT_FALSE(Contains(r.err + r.out, "/proc/self/fd")) << r.err;
            // A failure says so in a line or two, never a screenful: what the
            // tool says, apart from its progress and the plug-in's log.
            if (row.exitCode != 0) {
                size_t said = 0;
                for (size_t at = r.err.find("ffgl-host: "); at != std::string::npos;
                     at = r.err.find("ffgl-host: ", at + 1))
                    said += std::min(r.err.find('\n', at), r.err.size()) - at;
                EXPECT_LT(said, 400u) << r.err;
            }
            std::set<std::string> left;
            for (const fs::directory_entry& e : fs::directory_iterator(dir))
                left.insert(e.path().filename().string());
            EXPECT_EQ(left, fixtures) << "the scratch folder changed";
        }
    }

    static fs::path dir;
    static std::set<std::string> fixtures;
    static std::uint64_t cutEnd;
    static std::uint64_t fakeEnd;
};

fs::path HostileHost::dir;
std::set<std::string> HostileHost::fixtures;
std::uint64_t HostileHost::cutEnd = 0;
std::uint64_t HostileHost::fakeEnd = 0;

TEST_F(HostileHost, DamagedOrWrongModulesAreRefusedBeforeLoading) {
    const std::string end = std::to_string(cutEnd);
    Check({
        {"", {"info", "@/cut-10.so"}, 4, "truncated: 10 bytes, shorter than an ELF header"},
        {"", {"info", "@/cut-100.so"}, 4, "truncated: the program headers end at byte"},
        {"", {"info", "@/cut-2000.so"}, 4, "truncated: a loadable segment ends at byte"},
        {"", {"info", "@/cut-50000.so"}, 4, "the file has 50000"},
        {"",
         {"info", "@/cut-" + end + ".so"},
         4,
         "a loadable segment ends at byte " + std::to_string(cutEnd + 1)},
        {"", {"render", "@/cut-50000.so", "--frames", "1", "--out", "@/"}, 4, "truncated"},
        {"", {"view", "@/cut-50000.so", "--frames", "1"}, 4, "truncated"},
        {"", {"bench", "@/cut-50000.so", "--quick"}, 4, "truncated"},
        {"", {"info", "@/s390.so"}, 4, "built for ELF machine 22"},
        {"", {"info", "@/class32.so"}, 4, "a 32-bit ELF file"},
        {"", {"info", "@/object.so"}, 4, "an object file, not a shared library"},
        {"", {"info", "@/text.so"}, 4, "not an ELF file"},
        {"", {"info", "/dev/null"}, 4, "not a regular file (a character device)"},
        {"", {"info", "@/pipe.so"}, 4, "not a regular file (a FIFO)"},
        // There, for all anyone can tell: not "no such file".
        {"", {"info", "@/loop.so"}, 4, "loop.so: Too many levels of symbolic links"},
        {"", {"render", "@/pipe.so", "--frames", "1", "--out", "@/"}, 4, "not a regular file (a FIFO)"},
        {"", {"info", DATA_PLUGMAIN}, 4, "is not an FFGL plug-in: its plugMain is not a function"},
        {"", {"info", DATA_FUNCTION_PLUGMAIN}, 4, "is not an FFGL plug-in: its plugMain is not a function"},
        // The loader's own message, about the private copy it opened, names the user's file.
        {"", {"info", FAKE_PLUGIN_MISSING}, 4, FAKE_PLUGIN_MISSING ": undefined symbol: FakeMissingFunction"},
        {"", {"info", "@/no-load.so"}, 4, "damaged: no loadable segment"},
        // The sums as they are, past 2^64: 18446744073709551600 + the length.
        {"",
         {"info", "@/wrapped-headers.so"},
         4,
         "truncated: the program headers end at byte 18446744073709552104, the file has"},
        {"",
         {"info", "@/wrapped-segment.so"},
         4,
         "truncated: a loadable segment ends at byte 184467440737095"},
        {"", {"info", "@/fake-cut.so"}, 4, "a loadable segment ends at byte " + std::to_string(fakeEnd)},
        // Loaded in a child first: its crash is told, not shared.
        {"",
         {"info", "@/first-load-gone.so"},
         4,
         "first-load-gone.so: the module crashed the system loader (signal 11"},
        {"",
         {"render", "@/first-load-gone.so", "--frames", "1", "--out", "@/"},
         4,
         "crashed the system loader"},
        {"", {"view", "@/first-load-gone.so", "--frames", "1"}, 4, "crashed the system loader"},
        {"", {"check", "@/first-load-gone.so"}, 4, "crashed the system loader"},
        {"", {"info", "@/constants-gone.so"}, 4, "the module crashed when first called (signal 11"},
        {"", {"info", "@/overlap.so"}, 4, "damaged: its loadable segments overlap or are out of order"},
        {"",
         {"info", "@/writable-gone.so"},
         4,
         "damaged: its read-only-after-relocation range lies outside its segments"},
    });
}

// A module that ends exactly where its last loadable segment's file bytes
// end (the section headers gone) is whole: the loader needs nothing past it.
TEST_F(HostileHost, AModuleEndingAtItsLastSegmentLoads) {
    Check({{"", {"info", "@/fake-whole.so"}, 0, "Fake Source 16c"}});
}

TEST_F(HostileHost, APictureThatIsNotARegularFileIsRefused) {
    Check({{"",
            {"view", FAKE_PLUGIN, "--frames", "1", "--picture", "@/pipe.png"},
            1,
            "pipe.png: not a regular file"}});
}

TEST_F(HostileHost, PlugInLogTextReachesTheTerminalWithoutControlCharacters) {
    const Outcome r = Run({"", {"info", FAKE_PLUGIN_ESCAPES}, 0});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(Contains(r.err, "plug-in log: fake: ?[2J?]0;owned? ?31m initialised\n")) << r.err;
    for (char c : r.err)
        EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << static_cast<int>(c);
    EXPECT_FALSE(Contains(r.err, "\xc2\x9b"));
}

// Names the plug-in gives, in the tools' own messages.
TEST_F(HostileHost, PlugInNamesInMessagesWithoutControlCharacters) {
    Check({
        {"",
         {"render", FAKE_PLUGIN_ESCAPES, "--set", "Nothing=1", "--out", "@/"},
         2,
         "unknown parameter 'Nothing'; the parameters are \"Level\", \"Mode\", \"Mess\", \"Caption?[2J\""},
    });
}

TEST_F(HostileHost, VersionAtTheTopAndForEveryCommand) {
    const std::string version = std::string("ffgl-host ") + ZEL_VERSION + "\n";
    Check({
        {"", {"--version"}, 0, version},
        {"", {"info", "--version"}, 0, version},
        {"", {"view", "--version"}, 0, version},
        {"", {"render", "--version"}, 0, version},
        {"", {"gallery", "--version"}, 0, version},
        {"", {"bench", "--version"}, 0, version},
    });
}

TEST_F(HostileHost, OutputThatCannotBeWrittenIsAFailure) {
    const char* full = "cannot write the output: No space left on device";
    Check({
        {"", {"info", FAKE_PLUGIN}, 1, full, {}, nullptr, nullptr, true},
        {"", {"info", "--json", FAKE_PLUGIN}, 1, full, {}, nullptr, nullptr, true},
        {"", {"--help"}, 1, full, {}, nullptr, nullptr, true},
        {"", {"--version"}, 1, full, {}, nullptr, nullptr, true},
        {"", {"info", "--help"}, 1, full, {}, nullptr, nullptr, true},
        // A failure keeps its own exit code.
        {"", {"info", "@/cut-10.so"}, 4, "truncated", {}, nullptr, nullptr, true},
    });
}

// Counts are decimal and range-checked, never silently a default; a run that
// measured nothing, or lost its pass bench, is a failure and writes no JSON.
TEST_F(HostileHost, BenchRefusesWhatItCannotMeasure) {
    Check({
        {"",
         {"bench", FAKE_PLUGIN, "--quick", "--runs", "0"},
         2,
         "--runs: expects a whole number from 1 to 1000, not '0'"},
        {"", {"bench", FAKE_PLUGIN, "--quick", "--runs", "-1"}, 2, "not '-1'"},
        {"",
         {"bench", FAKE_PLUGIN, "--quick", "--frames", "-5"},
         2,
         "--frames: expects a whole number from 1"},
        {"", {"bench", FAKE_PLUGIN, "--quick", "--frames", "0x10"}, 2, "not '0x10'"},
        {"",
         {"bench", FAKE_PLUGIN, "--quick", "--warmup", "-1"},
         2,
         "--warmup: expects a whole number from 0 to 1000"},
        {"",
         {"bench", FAKE_PLUGIN, "--quick", "--passes", "/nonexistent"},
         3,
         "no such file: /nonexistent (--passes)"},
        {"",
         {"bench", FAKE_PLUGIN, "--quick", "--passes", "@/text.so"},
         2,
         "is not a program this user may run"},
        {"",
         {"bench", FAKE_PLUGIN, "--quick", "--passes", "@/loop.so"},
         2,
         "Too many levels of symbolic links"},
        {"",
         {"bench", FAKE_PLUGIN, "--quick", "--passes", "/bin/false", "--json", "@/b.json"},
         1,
         "the pass bench /bin/false did not give its figures"},
        {"",
         {"bench", FAKE_PLUGIN, "--quick", "--only", "nothing like it"},
         2,
         "--only nothing like it matches none of the configurations"},
        {"",
         {"bench", FAKE_PLUGIN_NO_FRAMES, "--quick", "--json", "@/b.json"},
         1,
         "bench: no frame of defaults 160x90 (ProcessOpenGL failed) was measured"},
        {"", {"bench", FAKE_PLUGIN, "--quick", "--json", "@/no-such-folder/b.json"}, 1, "no-such-folder"},
    });
}

TEST_F(HostileHost, BenchCountsAreDecimalAndAWarmupOfNoneIsAChoice) {
    const fs::path json = dir / "counts.json";
    const Outcome r = Run({"",
                           {"bench", FAKE_PLUGIN, "--quick", "--frames", "010", "--warmup", "0", "--runs",
                            "02", "--only", "160x90", "--json", json.string()},
                           0});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const nlohmann::json j = nlohmann::json::parse(Bytes(json.string()));
    fs::remove(json);
    EXPECT_EQ(j["frames_per_run"], 10);
    EXPECT_EQ(j["warmup_frames"], 0);
    EXPECT_EQ(j["runs"], 2);
    ASSERT_EQ(j["configs"].size(), 1u);
    EXPECT_EQ(j["configs"][0]["composite_only"]["frame_ms"]["n"], 20);
}

TEST_F(HostileHost, HelpTextsNameTheirValuesPlainly) {
    const Outcome top = Run({"", {"--help"}, 0});
    EXPECT_TRUE(Contains(top.out, "inspect, view, render and measure")) << top.out;
    EXPECT_FALSE(Contains(top.out, "headless")) << "view opens a window\n" << top.out;
    for (const char* verb : {"info", "view", "render", "gallery", "bench"}) {
        SCOPED_TRACE(verb);
        const Outcome r = Run({"", {verb, "--help"}, 0});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_TRUE(Contains(r.out, std::string("Usage: ffgl-host ") + verb + " [OPTIONS] PATH\n")) << r.out;
        EXPECT_TRUE(Contains(r.out, "  PATH REQUIRED ")) << r.out;
        // CLI11's own words for value types and counts.
        for (const char* jargon : {" TEXT ", " TEXT:", " INT", " FLOAT", " UINT", " x 2", ":POSITIVE", ":{"})
            EXPECT_FALSE(Contains(r.out, jargon)) << jargon << " in\n" << r.out;
    }
}

TEST_F(HostileHost, MessagesGiveTheReasonAndTheLimit) {
    Check({
        {"",
         {"view", FAKE_PLUGIN, "--frames", "0"},
         2,
         "--frames: expects a whole number from 1 to 999999999, not '0'"},
        {"", {"view", FAKE_PLUGIN, "--frames", "-3"}, 2, "not '-3'"},
        {"",
         {"render", FAKE_PLUGIN, "--fps", "1001", "--out", "@/"},
         2,
         "--fps expects a rate from 1/1000 to 1000 frames a second"},
        {"", {"render", FAKE_PLUGIN, "--fps", "1/1001", "--out", "@/"}, 2, "from 1/1000 to 1000"},
        {"",
         {"info", "-odd.so"},
         2,
         "a PATH that starts with '-' goes after --, e.g. ffgl-host info -- -odd.so"},
        {"", {"render", "--frames", "1", "-odd.so"}, 2, "ffgl-host render -- -odd.so"},
        {"", {"info", "--", "-odd.so"}, 3, "no such file: -odd.so"},
        {"",
         {"view", FAKE_PLUGIN, "--key-at", "1", "Enter"},
         2,
         "one of the keys P, Space, N, T, R, S, B, H, Q or Esc"},
        {"",
         {"view", FAKE_PLUGIN, "--frames", "3", "--key-at", "3", "R"},
         2,
         "--key-at 3 comes after the last frame; with --frames 3 it must be at most 2"},
        {"",
         {"view", FAKE_PLUGIN, "--frames", "3", "--key-at", "1", "Esc", "--key-at", "9", "P"},
         2,
         "--key-at 9 comes after"},
        {"",
         {"view", FAKE_PLUGIN, "--frames", "3", "--resize-at", "5", "10x10"},
         2,
         "--resize-at 5 comes after"},
        // A missing PATH without a dashed argument gets no such hint.
        {"", {"info", "--json"}, 2, "PATH is required"},
    });
    const Outcome plain = Run({"", {"info", "--json"}, 2});
    EXPECT_FALSE(Contains(plain.err, "goes after --")) << plain.err;
}

} // namespace
