// The Windows loader's check before LoadLibrary: damaged or foreign files are
// refused with the reason, never handed to the loader. Each case is a copy of
// the fake plug-in DLL with one fault, or a file that is no DLL at all.
#include "host/Module.h"
#include "host/ModuleCheck.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<char> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const fs::path& path, const std::vector<char>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::uint32_t PeOffset(const std::vector<char>& dll) {
    std::uint32_t at = 0;
    std::memcpy(&at, dll.data() + 0x3C, sizeof at);
    return at;
}

IMAGE_FILE_HEADER FileHeader(const std::vector<char>& dll) {
    IMAGE_FILE_HEADER header;
    std::memcpy(&header, dll.data() + PeOffset(dll) + 4, sizeof header);
    return header;
}

std::size_t SectionTableAt(const std::vector<char>& dll) {
    return PeOffset(dll) + 4 + sizeof(IMAGE_FILE_HEADER) + FileHeader(dll).SizeOfOptionalHeader;
}

// The file offset where the last section's bytes end.
std::size_t SectionsEnd(const std::vector<char>& dll) {
    const IMAGE_FILE_HEADER header = FileHeader(dll);
    const std::size_t sectionsAt = SectionTableAt(dll);
    std::size_t end = 0;
    for (int i = 0; i < header.NumberOfSections; ++i) {
        IMAGE_SECTION_HEADER s;
        std::memcpy(&s, dll.data() + sectionsAt + i * sizeof s, sizeof s);
        end = std::max<std::size_t>(end, s.PointerToRawData + s.SizeOfRawData);
    }
    return end;
}

class PeCheck : public ::testing::Test {
  protected:
    void SetUp() override {
        dll = ReadAll(FAKE_PLUGIN);
        ASSERT_GT(dll.size(), 4096u);
        scratch = fs::temp_directory_path() / ("pe-check-" + std::to_string(GetCurrentProcessId()));
        fs::create_directories(scratch);
    }
    void TearDown() override { fs::remove_all(scratch); }

    std::vector<char> dll;
    fs::path scratch;
};

TEST_F(PeCheck, DamagedAndForeignFilesAreRefusedWithTheReason) {
    struct Case {
        const char* name;
        std::function<std::vector<char>(std::vector<char>)> damage;
        const char* reason;
    };
    const auto cut = [](std::size_t size) {
        return [size](std::vector<char> d) {
            d.resize(std::min(size, d.size()));
            return d;
        };
    };
    const auto machine = [](WORD value) {
        return [value](std::vector<char> d) {
            std::memcpy(d.data() + PeOffset(d) + 4, &value, sizeof value);
            return d;
        };
    };
    const Case cases[] = {
        {"empty", cut(0), "no MZ header"},
        {"dos-stub-cut", cut(32), "no MZ header"},
        {"pe-header-cut", cut(PeOffset(dll) + 10), "no PE header"},
        {"section-table-cut", cut(SectionTableAt(dll) + 8), "truncated"},
        {"half", cut(dll.size() / 2), "truncated"},
        {"last-byte-cut", cut(SectionsEnd(dll) - 1), "truncated"},
        {"text",
         [](std::vector<char>) { return std::vector<char>{'n', 'o', 't', ' ', 'a', ' ', 'D', 'L', 'L'}; },
         "no MZ header"},
        {"x86", machine(IMAGE_FILE_MACHINE_I386), "built for 32-bit x86, this host is x64"},
        {"arm64", machine(0xAA64), "built for ARM64"},
        {"program",
         [](std::vector<char>) {
             char self[MAX_PATH] = {};
             GetModuleFileNameA(nullptr, self, sizeof self);
             return ReadAll(self);
         },
         "a program, not a DLL"},
    };
    for (const Case& c : cases) {
        const fs::path file = scratch / (std::string(c.name) + ".dll");
        WriteAll(file, c.damage(dll));
        std::string why;
        EXPECT_FALSE(host::CheckModuleFile(file.string(), &why)) << c.name;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.name << ": " << why;
        std::string error;
        EXPECT_FALSE(host::Module::Load(file.string(), &error)) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
        EXPECT_NE(error.find(file.string()), std::string::npos) << c.name << ": " << error;
    }
}

TEST_F(PeCheck, TheIntactDllPasses) {
    std::string why;
    EXPECT_TRUE(host::CheckModuleFile(FAKE_PLUGIN, &why)) << why;
    const fs::path copy = scratch / "copy.dll";
    WriteAll(copy, dll);
    EXPECT_TRUE(host::CheckModuleFile(copy.string(), &why)) << why;
    // Ending where the last section's bytes end (what follows, the COFF
    // symbols, gone) is whole; one byte less is refused above.
    const fs::path whole = scratch / "sections-only.dll";
    ASSERT_LE(SectionsEnd(dll), dll.size());
    WriteAll(whole,
             std::vector<char>(dll.begin(), dll.begin() + static_cast<std::ptrdiff_t>(SectionsEnd(dll))));
    EXPECT_TRUE(host::CheckModuleFile(whole.string(), &why)) << why;
    std::string error;
    EXPECT_TRUE(host::Module::Load(whole.string(), &error)) << error;
}

TEST_F(PeCheck, WhatIsNoFileIsRefused) {
    std::string why;
    EXPECT_FALSE(host::CheckModuleFile(scratch.string(), &why));
    EXPECT_NE(why.find("directory"), std::string::npos) << why;
    EXPECT_FALSE(host::CheckModuleFile((scratch / "missing.dll").string(), &why));
    EXPECT_FALSE(why.empty());

    // A pipe with nobody writing: refused at once, not waited on.
    const std::string pipe = "\\\\.\\pipe\\pe-check-" + std::to_string(GetCurrentProcessId());
    HANDLE server = CreateNamedPipeA(pipe.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE, 1, 0, 0, 0, nullptr);
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(host::CheckModuleFile(pipe, &why));
    EXPECT_FALSE(why.empty());
    CloseHandle(server);
}

TEST_F(PeCheck, AVariableNamedPlugMainIsNoEntryPoint) {
    std::string error;
    EXPECT_FALSE(host::Module::Load(DATA_ENTRY_PLUGIN, &error));
    EXPECT_NE(error.find("its plugMain is not a function"), std::string::npos) << error;
}

} // namespace
