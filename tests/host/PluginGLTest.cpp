// Library-wide typed calls and the one-go description, against the fake
// module. No GL context is needed for any of these; the fake links GL.
#include "host/Description.h"
#include "host/Plugin.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <unistd.h>

namespace {

std::unique_ptr<host::Module> LoadOrFail(const char* path) {
    std::string error;
    auto module = host::Module::Load(path, &error);
    EXPECT_TRUE(module) << error;
    return module;
}

TEST(HostModule, MissingFileNamesThePath) {
    std::string error;
    EXPECT_FALSE(host::Module::Load("/nonexistent/plugin.so", &error));
    EXPECT_NE(error.find("/nonexistent/plugin.so"), std::string::npos) << error;
}

TEST(HostModule, LibraryWithoutPlugMainIsRejected) {
    std::string error;
    EXPECT_FALSE(host::Module::Load(NOT_A_PLUGIN, &error));
    EXPECT_NE(error.find("no plugMain"), std::string::npos) << error;
}

TEST(HostModule, BareFileNameMeansTheFileInTheWorkingFolder) {
    const std::string path = FAKE_PLUGIN;
    const size_t slash = path.rfind('/');
    ASSERT_NE(slash, std::string::npos);
    char old[4096];
    ASSERT_TRUE(getcwd(old, sizeof old));
    ASSERT_EQ(chdir(path.substr(0, slash).c_str()), 0);
    std::string error;
    // dlopen itself would search the library path for a name without a slash.
    auto module = host::Module::Load(path.substr(slash + 1), &error);
    EXPECT_TRUE(module) << error;
    ASSERT_EQ(chdir(old), 0);
}

TEST(HostModule, FailedPointerPatterns) {
    struct Case {
        std::uintptr_t bits;
        bool failed;
    };
    const Case cases[] = {
        {0, true},
        {0xFFFFFFFFu, true},
        {0x1000, false},
        // Only the exact 32-bit pattern is the sentinel, not any pointer with those low bits.
        {0x1FFFFFFFFull, false},
    };
    for (const Case& c : cases) {
        const FFMixed m = MixedPointer(reinterpret_cast<const void*>(c.bits));
        EXPECT_EQ(host::IsFailedPointer(m), c.failed) << std::hex << c.bits;
        // Never dereferenced when failed (the addresses are not readable).
        if (c.failed) {
            EXPECT_FALSE(host::ReadText(m));
        }
    }
}

TEST(HostModule, ReadTextStopsAtTheLimitWithoutATerminator) {
    const char unterminated[8] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};
    const FFMixed m = MixedPointer(unterminated);
    EXPECT_EQ(host::ReadText(m, 8), "abcdefgh");
    EXPECT_EQ(host::ReadText(m, 3), "abc");
}

class HostFakePlugin : public ::testing::Test {
  protected:
    void SetUp() override {
        module = LoadOrFail(FAKE_PLUGIN);
        ASSERT_TRUE(module);
        plugin = std::make_unique<host::Plugin>(*module);
    }
    void TearDown() override {
        if (plugin)
            plugin->Deinitialise();
    }
    std::unique_ptr<host::Module> module;
    std::unique_ptr<host::Plugin> plugin;
};

TEST_F(HostFakePlugin, InfoBeforeInitialiseReadsFixedFieldsToTheirLimits) {
    auto info = plugin->GetInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->apiMajor, 2u);
    EXPECT_EQ(info->apiMinor, 1u);
    // Neither field is terminated; reading further would run into the next field.
    EXPECT_EQ(info->id, "FAKE");
    EXPECT_EQ(info->name, "Fake Source 16ch");
    EXPECT_EQ(info->type, FF_SOURCE);
}

TEST_F(HostFakePlugin, InitialiseAndMetadata) {
    ASSERT_TRUE(plugin->Initialise());
    auto extended = plugin->GetExtendedInfo();
    ASSERT_TRUE(extended);
    EXPECT_EQ(extended->versionMajor, 1u);
    EXPECT_EQ(extended->versionMinor, 2u);
    EXPECT_EQ(extended->description, "Fake plug-in for host tests");
    EXPECT_EQ(extended->about, "About the fake");
    EXPECT_EQ(plugin->GetCaps(ffcap::SetTime), 1u);
    EXPECT_EQ(plugin->GetCaps(ffcap::MinimumInputFrames), 0u);
    EXPECT_EQ(plugin->GetCaps(ffcap::TopLeftTextureOrientation), 0u);
    EXPECT_EQ(plugin->GetShortName(), "Fake");
}

TEST_F(HostFakePlugin, ParameterQueries) {
    ASSERT_TRUE(plugin->Initialise());
    EXPECT_EQ(plugin->GetNumParameters(), 4u);
    EXPECT_EQ(plugin->GetParameterName(1), "Mode");
    EXPECT_EQ(plugin->GetParameterType(1), FF_TYPE_OPTION);
    EXPECT_EQ(plugin->GetParameterDefault(0), 0.25f);
    EXPECT_EQ(plugin->GetParameterDefaultText(3), "hello");
    auto range = plugin->GetRange(0);
    ASSERT_TRUE(range);
    EXPECT_EQ(range->min, 0.0f);
    EXPECT_EQ(range->max, 4.0f);
    EXPECT_EQ(plugin->GetNumElements(1), 3u);
    EXPECT_EQ(plugin->GetElementName(1, 2), "Blue");
    EXPECT_EQ(plugin->GetElementValue(1, 2), 2.0f);
    EXPECT_EQ(plugin->GetParameterVisible(2), false);
    // The plug-in writes the group without a terminator.
    EXPECT_EQ(plugin->GetParameterGroup(3), "Text");
}

TEST_F(HostFakePlugin, FailedAnswersBecomeNoValue) {
    ASSERT_TRUE(plugin->Initialise());
    EXPECT_FALSE(plugin->GetParameterName(4));
    EXPECT_FALSE(plugin->GetParameterType(4));
    EXPECT_FALSE(plugin->GetParameterDefault(4));
    EXPECT_FALSE(plugin->GetRange(9));
    EXPECT_FALSE(plugin->GetNumElements(4));
    EXPECT_FALSE(plugin->GetElementName(1, 3));
    EXPECT_FALSE(plugin->GetElementValue(1, 3));
    EXPECT_FALSE(plugin->GetParameterGroup(4));
    EXPECT_FALSE(plugin->GetParameterVisible(4));
}

// A group name longer than the host's buffer, written to the full length the
// host allows with no terminator: the text stops exactly at the limit, and
// nothing past the buffer is read (AddressSanitizer watches the stack).
TEST(HostLongText, GroupNameIsCutAtTheLimit) {
    auto module = LoadOrFail(FAKE_PLUGIN_LONG_GROUP);
    ASSERT_TRUE(module);
    host::Plugin plugin(*module);
    ASSERT_TRUE(plugin.Initialise());
    const auto group = plugin.GetParameterGroup(0);
    ASSERT_TRUE(group);
    ASSERT_EQ(group->size(), host::MaxTextLength);
    for (size_t i = 0; i < group->size(); ++i)
        ASSERT_EQ((*group)[i], static_cast<char>('a' + i % 26)) << "at " << i;
    EXPECT_EQ(plugin.GetParameterGroup(3), "Text");
    EXPECT_TRUE(plugin.Deinitialise());
}

TEST_F(HostFakePlugin, DescribeReadsTheWholeTable) {
    std::string error;
    auto d = host::Describe(*plugin, &error);
    ASSERT_TRUE(d) << error;
    EXPECT_TRUE(d->warnings.empty());
    EXPECT_EQ(d->info.name, "Fake Source 16ch");
    ASSERT_TRUE(d->extended);
    EXPECT_EQ(d->extended->description, "Fake plug-in for host tests");
    EXPECT_EQ(d->caps.setTime, 1u);
    EXPECT_EQ(d->shortName, "Fake");
    ASSERT_EQ(d->parameters.size(), 4u);

    const host::ParameterDescription& level = d->parameters[0];
    EXPECT_EQ(level.name, "Level");
    EXPECT_EQ(level.type, FF_TYPE_STANDARD);
    EXPECT_EQ(level.defaultValue, 0.25f);
    ASSERT_TRUE(level.range);
    EXPECT_EQ(level.range->max, 4.0f);
    EXPECT_EQ(level.numElements, 1u);
    EXPECT_TRUE(level.elements.empty());
    EXPECT_EQ(level.group, "Main");

    const host::ParameterDescription& mode = d->parameters[1];
    ASSERT_EQ(mode.elements.size(), 3u);
    EXPECT_EQ(mode.elements[0].name, "Red");
    EXPECT_EQ(mode.elements[2].name, "Blue");
    EXPECT_EQ(mode.elements[2].value, 2.0f);

    EXPECT_FALSE(d->parameters[2].visible);
    EXPECT_EQ(d->parameters[3].type, FF_TYPE_TEXT);
    EXPECT_EQ(d->parameters[3].defaultText, "hello");
    EXPECT_FALSE(d->parameters[3].defaultValue);
}

TEST(HostDescribe, InitialiseFailureIsReported) {
    auto module = LoadOrFail(FAKE_PLUGIN_NOINIT);
    ASSERT_TRUE(module);
    host::Plugin plugin(*module);
    std::string error;
    EXPECT_FALSE(host::Describe(plugin, &error));
    EXPECT_NE(error.find("failed to initialise"), std::string::npos) << error;
}

std::string lastLog;
void FFGL_CALL RecordLog(const char* text) {
    lastLog = text;
}

TEST_F(HostFakePlugin, LogCallbackIsRegisteredBeforeInitialise) {
    ASSERT_TRUE(module->HasSetLogCallback());
    lastLog.clear();
    module->SetLogCallback(RecordLog);
    ASSERT_TRUE(plugin->Initialise());
    EXPECT_EQ(lastLog, "fake: initialised");
    module->SetLogCallback(nullptr);
}

TEST(HostNames, TypeNames) {
    EXPECT_STREQ(host::PluginTypeName(FF_SOURCE), "source");
    EXPECT_STREQ(host::PluginTypeName(7), "unknown");
    EXPECT_STREQ(host::ParameterTypeName(FF_TYPE_OPTION), "option");
    EXPECT_STREQ(host::ParameterTypeName(FF_TYPE_RED), "red");
    EXPECT_STREQ(host::ParameterTypeName(FF_TYPE_TEXT), "text");
    EXPECT_STREQ(host::ParameterTypeName(99), "unknown");
}

} // namespace
