// ffgl-host.exe under Wine against the Linux tool on the Linux module, both
// on Mesa's llvmpipe: the same description, and for every look the same last
// frame of an offline render, byte for byte. The Linux side is rendered at
// test time by linux-reference.sh into LINUX_REFERENCE.
#include "host/Png.h"
#include "host/WindowsTextWin32.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct ToolRun {
    DWORD exitCode = 0;
    std::string out;
};

// Runs ffgl-host.exe with arguments, its standard output captured.
ToolRun RunTool(const std::vector<std::string>& arguments) {
    std::wstring line = host::QuotedArgument(host::Utf16(FFGL_HOST_EXE));
    for (const std::string& a : arguments)
        line += L" " + host::QuotedArgument(host::Utf16(a));
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    ToolRun run;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) {
        ADD_FAILURE() << "CreatePipe failed";
        return run;
    }
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION process = {};
    std::vector<wchar_t> commandLine(line.begin(), line.end());
    commandLine.push_back(L'\0');
    const BOOL started = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &startup, &process);
    CloseHandle(writeEnd);
    if (!started) {
        CloseHandle(readEnd);
        ADD_FAILURE() << "cannot start " << FFGL_HOST_EXE;
        run.exitCode = 255;
        return run;
    }
    char chunk[4096];
    DWORD got = 0;
    while (ReadFile(readEnd, chunk, sizeof chunk, &got, nullptr) && got > 0)
        run.out.append(chunk, got);
    CloseHandle(readEnd);
    WaitForSingleObject(process.hProcess, INFINITE);
    GetExitCodeProcess(process.hProcess, &run.exitCode);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return run;
}

std::vector<std::string> Looks() {
    std::vector<std::string> looks;
    std::istringstream list(ZEL_LOOKS);
    std::string look;
    while (std::getline(list, look, '|'))
        looks.push_back(look);
    return looks;
}

const fs::path Reference = LINUX_REFERENCE;
const fs::path Scratch = WINDOWS_RENDERS;

// No codec is worth listing where --video is refused.
TEST(WindowsTool, TheCodecListSaysVideoIsNotInThisBuild) {
    const ToolRun run = RunTool({"render", "--codec", "list"});
    EXPECT_EQ(run.exitCode, 2u) << run.out;
    EXPECT_EQ(run.out.find("h264"), std::string::npos) << run.out;
}

TEST(WindowsTool, InfoDescribesTheDllAsTheLinuxToolTheSo) {
    std::ifstream file(Reference / "info.json");
    ASSERT_TRUE(file) << "no Linux reference in " << Reference;
    nlohmann::json onLinux = nlohmann::json::parse(file);
    const ToolRun run = RunTool({"info", "--json", ZEL_MODULE_PATH});
    ASSERT_EQ(run.exitCode, 0u) << run.out;
    nlohmann::json onWindows = nlohmann::json::parse(run.out);
    // Identity, capabilities, parameters and warnings; only the file differs.
    ASSERT_TRUE(onLinux.contains("parameters"));
    EXPECT_FALSE(onLinux["parameters"].empty());
    onLinux.erase("file");
    onWindows.erase("file");
    EXPECT_EQ(onWindows, onLinux) << onWindows.dump(2);
}

TEST(WindowsTool, EveryLookEndsOnTheLinuxFrameByteForByte) {
    const std::vector<std::string> looks = Looks();
    // Every look the module names, from its own answers.
    std::ifstream file(Reference / "info.json");
    ASSERT_TRUE(file) << "no Linux reference in " << Reference;
    const nlohmann::json info = nlohmann::json::parse(file);
    for (const nlohmann::json& p : info["parameters"]) {
        if (p["name"] == "Look") {
            ASSERT_EQ(looks.size(), p["elements"].size());
        }
    }
    for (size_t n = 0; n < looks.size(); ++n) {
        const fs::path out = Scratch / ("look-" + std::to_string(n));
        fs::remove_all(out);
        const ToolRun run = RunTool({"render", ZEL_MODULE_PATH, "--size", "640x360", "--fps", "60",
                                     "--frames", "120", "--offline", "--background", "black", "--set",
                                     "Look=" + looks[n], "--set", "Credit=on", "--out", out.string()});
        ASSERT_EQ(run.exitCode, 0u) << looks[n] << "\n" << run.out;
        std::string error;
        const auto onWindows = host::ReadPng((out / "frame-00119.png").string(), &error);
        ASSERT_TRUE(onWindows) << error;
        const auto onLinux =
            host::ReadPng((Reference / ("look-" + std::to_string(n)) / "frame-00119.png").string(), &error);
        ASSERT_TRUE(onLinux) << error;
        ASSERT_EQ(onWindows->width, 640);
        ASSERT_EQ(onWindows->height, 360);
        ASSERT_EQ(onLinux->width, onWindows->width);
        ASSERT_EQ(onLinux->height, onWindows->height);
        // Snow was drawn: a black frame on both sides would prove nothing.
        size_t lit = 0, differ = 0, first = onWindows->pixels.size();
        for (size_t i = 0; i < onWindows->pixels.size(); ++i) {
            lit += (i % 4 != 3 && onWindows->pixels[i] != 0) ? 1 : 0;
            if (onWindows->pixels[i] != onLinux->pixels[i]) {
                ++differ;
                first = std::min(first, i);
            }
        }
        EXPECT_GT(lit, 1000u) << looks[n];
        EXPECT_EQ(differ, 0u) << looks[n] << ": " << differ << " bytes differ, the first at pixel "
                              << first / 4 % 640 << "," << first / 4 / 640;
        if (differ == 0)
            fs::remove_all(out);
    }
}

// ffgl-host.exe check on the module: WGL core for the plain run and most
// rows, a WGL compatibility context for its own, two threads with contexts of
// their own; a few triggers, as the full count would take minutes under Wine.
TEST(WindowsTool, CheckHoldsEveryRowOnTheModule) {
    const ToolRun run = RunTool({"check", ZEL_MODULE_PATH, "--triggers", "20"});
    EXPECT_EQ(run.exitCode, 0u) << run.out;
    EXPECT_NE(run.out.find("compatibility-profile   held"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("every row held (22 rows)"), std::string::npos) << run.out;
}

} // namespace
