// ZelSnow FREE as a host sees it: the built module loaded with dlopen and
// driven through plugMain in a real GL context. Identity, capabilities, the
// twelve parameters, the value store and its display texts, instances and
// the failure answers of every code. The module is loaded afresh per test.
#include "host/Framebuffer.h"
#include "host/GlState.h"
#include "host/Module.h"
#include "support/GlTest.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* ModulePath = ZEL_MODULE_PATH;

constexpr const char* Description =
    "Free snow for LED walls and IMAG: gentle, heavy, blizzard, bokeh flakes, "
    "sparkle. Transparent overlay. More effects: kvqlvideo.test/effects";
constexpr const char* About = "ZelSnow FREE 1.0 (c) 2026 KVQL Video - free download - kvqlvideo.test/effects";

// The whole union, so a result with a stray upper half shows.
std::uint64_t Bits(FFMixed m) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &m, sizeof m < sizeof bits ? sizeof m : sizeof bits);
    return bits;
}

const char* Text(FFMixed m) {
    return static_cast<const char*>(m.PointerValue);
}

std::string Printed(float value) {
    char text[64];
    std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
    return text;
}

struct ParamRow {
    FFUInt32 index;
    const char* name;
    FFUInt32 type;
    float defaultValue;
    RangeStruct range;
    FFUInt32 elements;
};

const ParamRow Params[] = {
    {0, "Look", FF_TYPE_OPTION, 0.0f, {0, 1}, 5},
    {1, "Amount", FF_TYPE_STANDARD, 0.5f, {0, 1}, 1},
    {2, "Speed", FF_TYPE_STANDARD, 0.5f, {0, 1}, 1},
    {3, "Size", FF_TYPE_STANDARD, 0.5f, {0, 1}, 1},
    {4, "Wind", FF_TYPE_STANDARD, 0.0f, {-1, 1}, 1},
    {5, "Depth Blur", FF_TYPE_STANDARD, 0.5f, {0, 1}, 1},
    {6, "Brightness", FF_TYPE_STANDARD, 0.5f, {0, 1}, 1},
    {7, "Colour", FF_TYPE_RED, 1.0f, {0, 1}, 1},
    {8, "Colour G", FF_TYPE_GREEN, 1.0f, {0, 1}, 1},
    {9, "Colour B", FF_TYPE_BLUE, 1.0f, {0, 1}, 1},
    {10, "Background", FF_TYPE_OPTION, 0.0f, {0, 1}, 2},
    {11, "Credit", FF_TYPE_BOOLEAN, 0.0f, {0, 1}, 0},
};

class PluginModule : public testsupport::GlTest {
  protected:
    void SetUp() override {
        GlTest::SetUp();
        std::string error;
        module = host::Module::Load(ModulePath, &error);
        ASSERT_TRUE(module) << error;
    }
    void TearDown() override {
        for (FFInstanceID id : live)
            module->Call(ffcode::DeinstantiateGL, 0u, id);
        module->Call(ffcode::Deinitialise, 0u);
        module.reset();
        GlTest::TearDown();
    }

    FFMixed Call(FFUInt32 code, FFUInt32 value, FFInstanceID instance = nullptr) {
        return module->Call(code, value, instance);
    }
    FFMixed CallWith(FFUInt32 code, const void* record, FFInstanceID instance = nullptr) {
        return module->Call(code, record, instance);
    }
    FFInstanceID Instantiate(FFGLViewportStruct viewport = {0, 0, 32, 16}) {
        FFMixed r = CallWith(ffcode::InstantiateGL, &viewport);
        if (r.UIntValue == FF_FAIL || !r.PointerValue)
            return nullptr;
        live.push_back(r.PointerValue);
        return r.PointerValue;
    }
    void Deinstantiate(FFInstanceID id) {
        EXPECT_EQ(Bits(Call(ffcode::DeinstantiateGL, 0, id)), FF_SUCCESS);
        live.erase(std::find(live.begin(), live.end(), id));
    }
    FFResult Set(FFInstanceID id, FFUInt32 index, FFUInt32 bits) {
        SetParameterStruct set{index, {}};
        set.NewParameterValue.PointerValue = nullptr;
        set.NewParameterValue.UIntValue = bits;
        return static_cast<FFResult>(Bits(CallWith(ffcode::SetParameter, &set, id)));
    }
    FFUInt32 Get(FFInstanceID id, FFUInt32 index) {
        return static_cast<FFUInt32>(Bits(Call(ffcode::GetParameter, index, id)));
    }
    std::string Display(FFInstanceID id, FFUInt32 index) {
        const char* text = Text(Call(ffcode::GetParameterDisplay, index, id));
        return text ? std::string(text, strnlen(text, 16)) : "(null)";
    }

    std::unique_ptr<host::Module> module;
    std::vector<FFInstanceID> live;
};

TEST_F(PluginModule, InfoIsTheSameBeforeAndAfterInitialise) {
    const FFMixed before = Call(ffcode::GetInfo, 0);
    ASSERT_NE(Bits(before), FF_FAIL);
    ASSERT_NE(before.PointerValue, nullptr);
    ASSERT_EQ(Bits(Call(ffcode::InitialiseV2, 0)), FF_SUCCESS);
    const FFMixed after = Call(ffcode::GetInfo, 0);
    EXPECT_EQ(after.PointerValue, before.PointerValue);

    const auto* info = static_cast<const PluginInfoStruct*>(after.PointerValue);
    EXPECT_EQ(info->APIMajorVersion, 2u);
    EXPECT_EQ(info->APIMinorVersion, 3u);
    EXPECT_EQ(std::memcmp(info->PluginUniqueID, "KVQL", 4), 0);
    EXPECT_EQ(std::memcmp(info->PluginName, "ZelSnow FREE\0\0\0\0", 16), 0);
    EXPECT_EQ(info->PluginType, FF_SOURCE);
}

TEST_F(PluginModule, ExtendedInfoTextsStayAtTheSameAddress) {
    const FFMixed first = Call(ffcode::GetExtendedInfo, 0);
    ASSERT_NE(Bits(first), FF_FAIL);
    const auto* ext = static_cast<const PluginExtendedInfoStruct*>(first.PointerValue);
    EXPECT_EQ(ext->PluginMajorVersion, 1u);
    EXPECT_EQ(ext->PluginMinorVersion, 0u);
    EXPECT_STREQ(ext->Description, Description);
    EXPECT_STREQ(ext->About, About);
    EXPECT_EQ(ext->FreeFrameExtendedDataSize, 0u);
    EXPECT_EQ(ext->FreeFrameExtendedDataBlock, nullptr);
    const char* description = ext->Description;
    const char* about = ext->About;

    // Across a whole library cycle and an instance.
    Call(ffcode::InitialiseV2, 0);
    Deinstantiate(Instantiate());
    Call(ffcode::Deinitialise, 0);
    Call(ffcode::InitialiseV2, 0);
    const auto* again =
        static_cast<const PluginExtendedInfoStruct*>(Call(ffcode::GetExtendedInfo, 0).PointerValue);
    EXPECT_EQ(again->Description, description);
    EXPECT_EQ(again->About, about);
    EXPECT_STREQ(again->Description, Description);
}

TEST_F(PluginModule, Capabilities) {
    const struct {
        FFUInt32 cap;
        std::uint64_t answer;
    } table[] = {{ffcap::SetTime, 1},
                 {ffcap::MinimumInputFrames, 0},
                 {ffcap::MaximumInputFrames, 0},
                 {ffcap::TopLeftTextureOrientation, 0},
                 {0, 0},
                 {4, 0}, // process OpenGL: a 1.x question
                 {15, 0},
                 {17, 0},
                 {0xFFFFFFFFu, 0}};
    for (const auto& row : table)
        EXPECT_EQ(Bits(Call(ffcode::GetPluginCaps, row.cap)), row.answer) << row.cap;
}

TEST_F(PluginModule, TwelveParametersAsDeclared) {
    ASSERT_EQ(Bits(Call(ffcode::GetNumParameters, 0)), 12u);
    for (const ParamRow& p : Params) {
        SCOPED_TRACE(p.name);
        EXPECT_STREQ(Text(Call(ffcode::GetParameterName, p.index)), p.name);
        EXPECT_EQ(Bits(Call(ffcode::GetParameterType, p.index)), p.type);
        EXPECT_EQ(Bits(Call(ffcode::GetParameterDefault, p.index)), FloatToBits(p.defaultValue));
        EXPECT_EQ(Bits(Call(ffcode::GetNumParameterElements, p.index)), p.elements);
        GetRangeStruct range{p.index, {42, 42}};
        EXPECT_EQ(Bits(CallWith(ffcode::GetRange, &range)), FF_SUCCESS);
        EXPECT_EQ(range.range.min, p.range.min);
        EXPECT_EQ(range.range.max, p.range.max);
        EXPECT_EQ(Bits(Call(ffcode::GetParameterUsage, p.index)), FF_USAGE_STANDARD);
        EXPECT_EQ(Bits(Call(ffcode::GetParameterVisibility, p.index)), 1u);
        EXPECT_EQ(Bits(Call(ffcode::GetNumFileParameterExtensions, p.index)), 0u);
        EXPECT_EQ(Bits(Call(ffcode::GetNumElementSeparators, p.index)), 0u);
        // Float-type parameters carry one unnamed element of value 0.
        if (p.type != FF_TYPE_OPTION && p.elements == 1) {
            GetParameterElementNameStruct name{p.index, 0};
            GetParameterElementValueStruct value{p.index, 0};
            EXPECT_STREQ(Text(CallWith(ffcode::GetParameterElementName, &name)), "");
            EXPECT_EQ(Bits(CallWith(ffcode::GetParameterElementValue, &value)), FloatToBits(0.0f));
        }
    }
}

TEST_F(PluginModule, OptionElements) {
    const struct {
        FFUInt32 index;
        std::vector<const char*> names;
    } options[] = {{0, {"Gentle Dora", "Heavy Dora", "Blizzard", "Bokeh Flakes", "Sparkle Dora"}},
                   {10, {"Transparent", "Black"}}};
    for (const auto& option : options) {
        const FFUInt32 count = static_cast<FFUInt32>(option.names.size());
        for (FFUInt32 k = 0; k <= count; ++k) {
            GetParameterElementNameStruct name{option.index, k};
            GetParameterElementValueStruct value{option.index, k};
            const FFMixed n = CallWith(ffcode::GetParameterElementName, &name);
            const FFMixed v = CallWith(ffcode::GetParameterElementValue, &value);
            if (k == count) { // one past the end
                EXPECT_EQ(Bits(n), 0u);
                EXPECT_EQ(Bits(v), FF_FAIL);
            } else {
                EXPECT_STREQ(Text(n), option.names[k]);
                EXPECT_EQ(Bits(v), FloatToBits(static_cast<float>(k)));
            }
        }
    }
    // Credit, a boolean, has none.
    GetParameterElementNameStruct credit{11, 0};
    EXPECT_EQ(Bits(CallWith(ffcode::GetParameterElementName, &credit)), 0u);
}

TEST_F(PluginModule, UndeclaredIndicesAnswerNothing) {
    for (FFUInt32 index : {12u, 13u, 255u, 0x80000000u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(Bits(Call(ffcode::GetParameterName, index)), 0u);
        EXPECT_EQ(Bits(Call(ffcode::GetParameterType, index)), FF_FAIL);
        EXPECT_EQ(Bits(Call(ffcode::GetParameterDefault, index)), FF_FAIL);
        EXPECT_EQ(Bits(Call(ffcode::GetNumParameterElements, index)), FF_FAIL);
        EXPECT_EQ(Bits(Call(ffcode::GetParameterUsage, index)), FF_FAIL);
        EXPECT_EQ(Bits(Call(ffcode::GetParameterVisibility, index)), FF_FAIL);
        GetParameterElementNameStruct name{index, 0};
        GetParameterElementValueStruct value{index, 0};
        EXPECT_EQ(Bits(CallWith(ffcode::GetParameterElementName, &name)), 0u);
        EXPECT_EQ(Bits(CallWith(ffcode::GetParameterElementValue, &value)), FF_FAIL);
        GetRangeStruct range{index, {42, 42}};
        EXPECT_EQ(Bits(CallWith(ffcode::GetRange, &range)), FF_SUCCESS);
        EXPECT_EQ(range.range.min, 0.0f);
        EXPECT_EQ(range.range.max, 1.0f);
    }
}

TEST_F(PluginModule, CodesNoPartNeedsAnswerLikeAPlainSdkPlugin) {
    FFInstanceID id = Instantiate();
    ASSERT_NE(id, nullptr);
    EXPECT_EQ(Bits(Call(ffcode::GetPluginShortName, 0)), 0u);

    std::uint32_t pixels[4] = {};
    GetThumbnailStruct sizeOnly{0, 0, nullptr};
    GetThumbnailStruct withPixels{2, 2, pixels};
    EXPECT_EQ(Bits(CallWith(ffcode::GetThumbnail, &sizeOnly)), FF_FAIL);
    EXPECT_EQ(Bits(CallWith(ffcode::GetThumbnail, &withPixels)), FF_FAIL);

    GetFileParameterExtensionStruct extension{0, 0};
    EXPECT_EQ(Bits(CallWith(ffcode::GetFileParameterExtension, &extension)), 0u);
    GetSeparatorElementIndexStruct separator{0, 0};
    EXPECT_EQ(Bits(CallWith(ffcode::GetSeparatorElementIndex, &separator)), FF_FAIL);

    // Events: nothing pending, nothing written, with or without room.
    ParamEventStruct room[4] = {};
    GetParamEventsStruct pending{7, nullptr};
    GetParamEventsStruct fill{4, room};
    EXPECT_EQ(Bits(CallWith(ffcode::GetParameterEvents, &pending, id)), FF_SUCCESS);
    EXPECT_EQ(pending.numEvents, 0u);
    EXPECT_EQ(Bits(CallWith(ffcode::GetParameterEvents, &fill, id)), FF_SUCCESS);
    EXPECT_EQ(fill.numEvents, 0u);

    // Nothing offered, so nothing can be enabled.
    for (FFUInt32 cap : {ffcap::TopLeftTextureOrientation, ffcap::SetTime, 0u})
        EXPECT_EQ(Bits(Call(ffcode::EnablePluginCap, cap, id)), FF_FAIL) << cap;

    // Group and display name are empty: success, and not a byte written.
    for (FFUInt32 code : {ffcode::GetParamGroup, ffcode::GetParamDisplayName}) {
        SCOPED_TRACE(code);
        char buffer[8];
        std::memset(buffer, '#', sizeof buffer);
        GetStringStruct query{1, {buffer, sizeof buffer - 1}};
        EXPECT_EQ(Bits(CallWith(code, &query, id)), FF_SUCCESS);
        for (char c : buffer)
            EXPECT_EQ(c, '#');
        GetStringStruct noRoom{1, {buffer, 0}};
        EXPECT_EQ(Bits(CallWith(code, &noRoom, id)), FF_FAIL);
        GetStringStruct noAddress{1, {nullptr, 7}};
        EXPECT_EQ(Bits(CallWith(code, &noAddress, id)), FF_FAIL);
        GetStringStruct undeclared{12, {buffer, 7}};
        EXPECT_EQ(Bits(CallWith(code, &undeclared, id)), FF_FAIL);
    }
    for (FFUInt32 input : {0u, 1u, 0xFFFFFFFFu})
        EXPECT_EQ(Bits(Call(ffcode::GetInputStatus, input, id)), FF_FAIL) << input;
    EXPECT_EQ(Bits(Call(ffcode::Connect, 0, id)), FF_SUCCESS);
    EXPECT_EQ(Bits(Call(ffcode::Disconnect, 0, id)), FF_SUCCESS);
    const double time = 1.5;
    EXPECT_EQ(Bits(CallWith(ffcode::SetTime, &time, id)), FF_SUCCESS);
    const SetBeatinfoStruct beat{120.0f, 0.5f};
    EXPECT_EQ(Bits(CallWith(ffcode::SetBeatInfo, &beat, id)), FF_SUCCESS);
    const SetHostinfoStruct host{"Test", "1.0"};
    EXPECT_EQ(Bits(CallWith(ffcode::SetHostInfo, &host, id)), FF_SUCCESS);
    EXPECT_EQ(Bits(Call(ffcode::SetSampleRate, 44100, id)), FF_SUCCESS);
    const FFGLViewportStruct resized{0, 0, 64, 48};
    EXPECT_EQ(Bits(CallWith(ffcode::Resize, &resized, id)), FF_SUCCESS);
    // Only buffer parameters take element values; there are none.
    SetParameterElementValueStruct element{0, 0, {}};
    EXPECT_EQ(Bits(CallWith(ffcode::SetParameterElementValue, &element, id)), FF_FAIL);
    Deinstantiate(id);
}

TEST_F(PluginModule, RetiredAndUnknownCodesFail) {
    FFInstanceID id = Instantiate();
    ASSERT_NE(id, nullptr);
    std::vector<FFUInt32> codes = {1, 3, 11, 12, 14, 52, 53, 100, 0x7FFFFFFF, 0xFFFFFFFF};
    for (FFUInt32 code = 24; code <= 30; ++code)
        codes.push_back(code);
    for (FFUInt32 code : codes) {
        EXPECT_EQ(Bits(Call(code, 0)), FF_FAIL) << code;
        EXPECT_EQ(Bits(Call(code, 0, id)), FF_FAIL) << code;
    }
    Deinstantiate(id);
}

TEST_F(PluginModule, DefaultsRightAfterInstantiation) {
    FFInstanceID id = Instantiate();
    ASSERT_NE(id, nullptr);
    for (const ParamRow& p : Params) {
        EXPECT_EQ(Get(id, p.index), FloatToBits(p.defaultValue)) << p.name;
        EXPECT_EQ(Display(id, p.index), Printed(p.defaultValue)) << p.name;
    }
    Deinstantiate(id);
}

TEST_F(PluginModule, ValuesAreStoredRawAndShownWithSixDecimals) {
    FFInstanceID id = Instantiate();
    ASSERT_NE(id, nullptr);
    const struct {
        const char* what;
        FFUInt32 index;
        float value;
        const char* display;
    } table[] = {
        {"Amount above range", 1, 3.7f, "3.700000"},
        {"Wind inside range", 4, -0.25f, "-0.250000"},
        {"Wind below range", 4, -5.0f, "-5.000000"},
        {"Look between elements", 0, 2.6f, "2.600000"},
        {"Credit on", 11, 1.0f, "1.000000"},
        {"Credit off", 11, 0.0f, "0.000000"},
        {"Credit odd value", 11, 0.3f, "0.300000"},
        {"Colour negative zero", 7, -0.0f, "-0.000000"},
        {"Background past the end", 10, 7.0f, "7.000000"},
        {"Huge", 2, 1e8f, "100000000.00000"},
        {"Huge negative", 3, -1e7f, "-10000000.00000"},
        // The integer part of "%f" fills the 15 characters: cut as before.
        {"Widest whole number shown", 2, 999999986991104.0f, "999999986991104"},
        {"Widest negative shown", 3, -99999991988224.0f, "-99999991988224"},
        // One float further it no longer fits: an exponent form that reads
        // back as the same float, never a cut that shows another number.
        {"First with an exponent", 2, 1000000054099968.0f, "1.00000005e+15"},
        {"First negative with an exponent", 3, -100000000376832.0f, "-1.000000e+14"},
        {"Huge round value", 5, 3.4e38f, "3.400000e+38"},
        {"Largest float", 5, 3.4028235e38f, "3.4028235e+38"},
        {"Lowest float", 6, -3.4028235e38f, "-3.4028235e+38"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.what);
        ASSERT_EQ(Set(id, row.index, FloatToBits(row.value)), FF_SUCCESS);
        EXPECT_EQ(Get(id, row.index), FloatToBits(row.value));
        const char* text = Text(Call(ffcode::GetParameterDisplay, row.index, id));
        ASSERT_NE(text, nullptr);
        // Within the 16-byte buffer, terminator included.
        EXPECT_LT(strnlen(text, 16), 16u);
        EXPECT_STREQ(text, row.display);
        EXPECT_EQ(std::strtof(text, nullptr), row.value) << text;
    }
    Deinstantiate(id);
}

TEST_F(PluginModule, NaNComesBackBitForBit) {
    FFInstanceID id = Instantiate();
    ASSERT_NE(id, nullptr);
    for (FFUInt32 bits : {0x7FC00000u, 0x7FC12345u, 0xFFC00001u, 0x7FA00000u}) {
        for (FFUInt32 index : {0u, 4u, 11u}) {
            ASSERT_EQ(Set(id, index, bits), FF_SUCCESS);
            EXPECT_EQ(Get(id, index), bits) << std::hex << bits;
        }
    }
    Deinstantiate(id);
}

TEST_F(PluginModule, IndexTwelveAndAboveIsRefusedAndChangesNothing) {
    FFInstanceID id = Instantiate();
    ASSERT_NE(id, nullptr);
    for (FFUInt32 index : {12u, 13u, 1000u, 0xFFFFFFFFu}) {
        EXPECT_EQ(Set(id, index, FloatToBits(0.9f)), FF_FAIL) << index;
        EXPECT_EQ(Get(id, index), FloatToBits(0.0f)) << index;
        EXPECT_EQ(Bits(Call(ffcode::GetParameterDisplay, index, id)), 0u) << index;
    }
    for (const ParamRow& p : Params)
        EXPECT_EQ(Get(id, p.index), FloatToBits(p.defaultValue)) << p.name;
    Deinstantiate(id);
}

// Each instance has its own display text: a host thread reading one
// instance's text never sees another's written in between.
TEST_F(PluginModule, InstancesKeepTheirOwnValuesAndDisplayTexts) {
    FFInstanceID a = Instantiate();
    FFInstanceID b = Instantiate({0, 0, 8, 8});
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    ASSERT_EQ(Set(a, 1, FloatToBits(0.25f)), FF_SUCCESS);
    ASSERT_EQ(Set(b, 1, FloatToBits(0.75f)), FF_SUCCESS);
    EXPECT_EQ(Get(a, 1), FloatToBits(0.25f));
    EXPECT_EQ(Get(b, 1), FloatToBits(0.75f));
    const char* textA = Text(Call(ffcode::GetParameterDisplay, 1, a));
    EXPECT_STREQ(textA, "0.250000");
    const char* textB = Text(Call(ffcode::GetParameterDisplay, 1, b));
    EXPECT_NE(textA, textB);
    EXPECT_STREQ(textA, "0.250000");
    EXPECT_STREQ(textB, "0.750000");
    Deinstantiate(a);
    EXPECT_EQ(Get(b, 1), FloatToBits(0.75f));
    Deinstantiate(b);
}

TEST_F(PluginModule, FrameSucceedsAndLeavesTheHostStateAsFound) {
    FFInstanceID id = Instantiate({0, 0, 8, 4});
    ASSERT_NE(id, nullptr);
    host::Framebuffer target;
    std::string error;
    ASSERT_TRUE(target.Create(8, 4, host::PixelFormat::RGBA8, &error)) << error;
    target.Bind();
    ProcessOpenGLStruct frame{0, nullptr, target.Name()};
    EXPECT_EQ(Bits(CallWith(ffcode::ProcessOpenGL, &frame, id)), FF_SUCCESS);
    const std::vector<std::string> problems = host::CheckDefaultGlState(target.Name());
    EXPECT_TRUE(problems.empty()) << problems.front();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    target.Release();
    Deinstantiate(id);
}

TEST_F(PluginModule, UnknownOrNullInstanceFails) {
    FFInstanceID id = Instantiate();
    ASSERT_NE(id, nullptr);
    int stranger = 0;
    double time = 1.0;
    SetParameterStruct set{1, {}};
    set.NewParameterValue.UIntValue = FloatToBits(0.5f);
    ProcessOpenGLStruct frame{0, nullptr, 0};
    FFGLViewportStruct viewport{0, 0, 8, 8};
    SetBeatinfoStruct beat{120, 0};
    SetHostinfoStruct host{"h", "v"};
    GetParamEventsStruct events{0, nullptr};
    char buffer[4] = {};
    GetStringStruct name{1, {buffer, 3}};
    SetParameterElementValueStruct element{0, 0, {}};
    const struct {
        FFUInt32 code;
        const void* record; // null: the input is the integer 1
    } codes[] = {
        {ffcode::GetParameterDisplay, nullptr},
        {ffcode::SetParameter, &set},
        {ffcode::GetParameter, nullptr},
        {ffcode::GetInputStatus, nullptr},
        {ffcode::ProcessOpenGL, &frame},
        {ffcode::DeinstantiateGL, nullptr},
        {ffcode::SetTime, &time},
        {ffcode::Connect, nullptr},
        {ffcode::Disconnect, nullptr},
        {ffcode::Resize, &viewport},
        {ffcode::SetParameterElementValue, &element},
        {ffcode::SetBeatInfo, &beat},
        {ffcode::SetHostInfo, &host},
        {ffcode::SetSampleRate, nullptr},
        {ffcode::GetParameterEvents, &events},
        {ffcode::EnablePluginCap, nullptr},
        {ffcode::GetParamDisplayName, &name},
    };
    for (const auto& c : codes) {
        for (FFInstanceID bad : {static_cast<FFInstanceID>(nullptr), static_cast<FFInstanceID>(&stranger)}) {
            const FFMixed r = c.record ? CallWith(c.code, c.record, bad) : Call(c.code, 1, bad);
            EXPECT_EQ(Bits(r), FF_FAIL) << "code " << c.code << (bad ? " unknown" : " null");
        }
    }
    // Element and visibility queries read an instance's declarations when given one.
    GetParameterElementNameStruct elementName{0, 1};
    EXPECT_STREQ(Text(CallWith(ffcode::GetParameterElementName, &elementName, id)), "Heavy Dora");
    EXPECT_EQ(Bits(Call(ffcode::GetNumParameterElements, 10, id)), 2u);
    EXPECT_EQ(Bits(Call(ffcode::GetParameterVisibility, 3, id)), 1u);
    GetParameterElementValueStruct elementValue{0, 4};
    EXPECT_EQ(Bits(CallWith(ffcode::GetParameterElementValue, &elementValue, id)), FloatToBits(4.0f));
    EXPECT_EQ(Bits(CallWith(ffcode::GetParameterElementName, &elementName, &stranger)), FF_FAIL);
    EXPECT_EQ(Bits(CallWith(ffcode::GetParameterElementValue, &elementValue, &stranger)), FF_FAIL);
    EXPECT_EQ(Bits(Call(ffcode::GetNumParameterElements, 10, &stranger)), FF_FAIL);
    EXPECT_EQ(Bits(Call(ffcode::GetParameterVisibility, 3, &stranger)), FF_FAIL);
    // The real instance is untouched by all of that.
    EXPECT_EQ(Get(id, 1), FloatToBits(0.5f));
    Deinstantiate(id);
}

TEST_F(PluginModule, NullRecordsFail) {
    FFInstanceID id = Instantiate();
    ASSERT_NE(id, nullptr);
    const struct {
        FFUInt32 code;
        bool instance;
    } codes[] = {
        {ffcode::SetParameter, true},
        {ffcode::ProcessOpenGL, true},
        {ffcode::InstantiateGL, false},
        {ffcode::SetTime, true},
        {ffcode::Resize, true},
        {ffcode::GetParameterElementName, false},
        {ffcode::GetParameterElementValue, false},
        {ffcode::SetParameterElementValue, true},
        {ffcode::SetBeatInfo, true},
        {ffcode::SetHostInfo, true},
        {ffcode::GetRange, false},
        {ffcode::GetThumbnail, false},
        {ffcode::GetFileParameterExtension, false},
        {ffcode::GetParameterEvents, true},
        {ffcode::GetSeparatorElementIndex, false},
        {ffcode::GetParamGroup, false},
        {ffcode::GetParamDisplayName, true},
    };
    for (const auto& c : codes)
        EXPECT_EQ(Bits(CallWith(c.code, nullptr, c.instance ? id : nullptr)), FF_FAIL) << c.code;
    EXPECT_EQ(live.size(), 1u);
    Deinstantiate(id);
}

TEST_F(PluginModule, DeinstantiatedInstanceIsUnknown) {
    FFInstanceID id = Instantiate();
    ASSERT_NE(id, nullptr);
    Deinstantiate(id);
    EXPECT_EQ(Bits(Call(ffcode::DeinstantiateGL, 0, id)), FF_FAIL);
    EXPECT_EQ(Bits(Call(ffcode::GetParameter, 1, id)), FF_FAIL);
}

TEST_F(PluginModule, PrototypeCanBeDroppedAndMadeAgain) {
    EXPECT_EQ(Bits(Call(ffcode::Deinitialise, 0)), FF_SUCCESS); // none yet
    EXPECT_EQ(Bits(Call(ffcode::GetNumParameters, 0)), 12u);    // made lazily
    EXPECT_EQ(Bits(Call(ffcode::Deinitialise, 0)), FF_SUCCESS);
    EXPECT_EQ(Bits(Call(ffcode::InitialiseV2, 0)), FF_SUCCESS);
    EXPECT_EQ(Bits(Call(ffcode::InitialiseV2, 0)), FF_SUCCESS);
    EXPECT_STREQ(Text(Call(ffcode::GetParameterName, 5)), "Depth Blur");
    // An instance outlives a de-initialise of the library's prototype.
    FFInstanceID id = Instantiate();
    ASSERT_NE(id, nullptr);
    EXPECT_EQ(Bits(Call(ffcode::Deinitialise, 0)), FF_SUCCESS);
    EXPECT_EQ(Get(id, 1), FloatToBits(0.5f));
    Deinstantiate(id);
}

int logCalls = 0;
void FFGL_CALL CountLog(const char*) {
    ++logCalls;
}

TEST_F(PluginModule, LogCallbackIsKeptButNeverCalled) {
    ASSERT_TRUE(module->HasSetLogCallback());
    logCalls = 0;
    module->SetLogCallback(CountLog);
    Call(ffcode::InitialiseV2, 0);
    FFInstanceID id = Instantiate();
    ASSERT_NE(id, nullptr);
    Set(id, 12, 0);
    Call(3, 0, id);
    CallWith(ffcode::SetParameter, nullptr, id);
    Deinstantiate(id);
    Call(ffcode::Deinitialise, 0);
    EXPECT_EQ(logCalls, 0);
    module->SetLogCallback(nullptr);
}

} // namespace
