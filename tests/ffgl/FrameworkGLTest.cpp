// The framework behind plugMain, in-process, with a probe plug-in that logs
// every call the framework makes on it: declarations as hosts read them, the
// instantiation order and its failures, the prototype's life, the library
// hooks, stored host values and the fixed-size texts. Instantiation needs the
// test context current (GLEW); nothing else here touches GL.
#include "ffgl/FFGLEntry.h"
#include "ffgl/FFGLPluginSDK.h"
#include "ffgl/InitGlew.h"

#include "support/GlTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// What the probe does, and what it saw. One test at a time sets it.
struct Script {
    std::vector<std::string> log;
    int failSetIndex = -1;
    bool throwOnSet = false;
    bool throwInConstructor = false;
    bool throwInInitGL = false;
    FFResult initResult = FF_SUCCESS;
    bool topLeft = false;
    FFResult factoryResult = FF_SUCCESS;
    bool factoryHandsNull = false;
    FFResult startupResult = FF_SUCCESS;
};
Script script;

class Probe : public CFFGLPlugin {
  public:
    Probe() : CFFGLPlugin(script.topLeft) {
        if (script.throwInConstructor)
            throw std::runtime_error("probe refuses");
        SetMinInputs(1);
        SetMaxInputs(2);
        SetParamInfof(0, "Standard", FF_TYPE_STANDARD, 1.5f); // clamped to 1
        SetParamInfof(1, "Red", FF_TYPE_RED, 2.0f);           // not a standard one: kept
        SetParamRange(1, -3.0f, 3.0f);
        SetParamRange(9, -7.0f, 7.0f); // undeclared: dropped
        SetParamInfo(2, "Switch", FF_TYPE_BOOLEAN, true);
        SetOptionParamInfo(3, "Choice", 3, 2.0f);
        SetParamElementInfo(3, 0, "First", 10.0f);
        SetParamElementInfo(3, 3, "Past the end", 13.0f); // dropped
        SetParamElementInfo(8, 0, "Undeclared", 1.0f);    // dropped
        SetParamInfof(4, "Text", FF_TYPE_TEXT, 0.0f);
        SetParamInfof(5, "Old name", FF_TYPE_STANDARD, 0.25f);
        SetParamInfof(5, "Integer", FF_TYPE_INTEGER, 0.75f); // replaces the one above
        script.log.push_back("construct");
    }
    ~Probe() override { script.log.push_back("destroy"); }

    FFResult InitGL(const FFGLViewportStruct* vp) override {
        script.log.push_back("InitGL");
        if (script.throwInInitGL)
            throw std::bad_alloc();
        if (script.initResult == FF_SUCCESS)
            currentViewport = *vp;
        return script.initResult;
    }
    FFResult DeInitGL() override {
        script.log.push_back("DeInitGL");
        return FF_SUCCESS;
    }
    FFResult SetFloatParameter(unsigned int index, float value) override {
        script.log.push_back("set " + std::to_string(index) + " " + std::to_string(value));
        if (script.throwOnSet)
            throw std::runtime_error("probe setter throws");
        if (static_cast<int>(index) == script.failSetIndex || index >= 6)
            return FF_FAIL;
        values[index] = value;
        return FF_SUCCESS;
    }
    float GetFloatParameter(unsigned int index) override { return index < 6 ? values[index] : 0.0f; }
    FFResult SetTextParameter(unsigned int index, const char* value) override {
        script.log.push_back("text " + std::to_string(index) + " '" + (value ? value : "(null)") + "'");
        text = value ? value : "";
        return FF_SUCCESS;
    }
    char* GetTextParameter(unsigned int) override { return text.data(); }

    float values[6] = {};
    std::string text = "unset";
    // What the framework stored for the plug-in.
    const FFGLViewportStruct& Viewport() const { return currentViewport; }
    double Time() const { return hostTime; }
    float Bpm() const { return hostBpm; }
    float BarPhase() const { return hostBarPhase; }
    const std::string& HostName() const { return hostName; }
    const std::string& HostVersion() const { return hostVersion; }
    unsigned int SampleRate() const { return hostSampleRate; }
};

FFResult ProbeFactory(CFFGLPlugin** instance) {
    script.log.push_back("factory");
    if (script.factoryResult != FF_SUCCESS)
        return script.factoryResult;
    *instance = script.factoryHandsNull ? nullptr : new Probe;
    return FF_SUCCESS;
}

FFResult ProbeStartup() {
    script.log.push_back("startup");
    return script.startupResult;
}

FFResult ProbeShutdown() {
    script.log.push_back("shutdown");
    return FF_SUCCESS;
}

FFMixed Call(FFUInt32 code, FFUInt32 value, FFInstanceID instance = nullptr) {
    return plugMain(code, MixedValue(value), instance);
}

FFMixed CallWith(FFUInt32 code, const void* record, FFInstanceID instance = nullptr) {
    return plugMain(code, MixedPointer(record), instance);
}

// The whole union, so a result with a stray upper half shows.
std::uint64_t Bits(FFMixed m) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &m, sizeof m < sizeof bits ? sizeof m : sizeof bits);
    return bits;
}

const char* Text(FFMixed m) {
    return static_cast<const char*>(m.PointerValue);
}

class FfglFramework : public testsupport::GlTest {
  protected:
    void SetUp() override {
        GlTest::SetUp();
        script = Script{};
        record = std::make_unique<CFFGLPluginInfo>(ProbeFactory, "PRB1", "Probe", 2, 1, 3, 4, FF_EFFECT,
                                                   "probe description", "probe about", 0, nullptr,
                                                   ProbeStartup, ProbeShutdown);
    }
    void TearDown() override {
        Call(ffcode::Deinitialise, 0);
        record.reset();
        GlTest::TearDown();
    }
    FFInstanceID Instantiate() {
        const FFGLViewportStruct viewport{1, 2, 64, 32};
        FFMixed r = CallWith(ffcode::InstantiateGL, &viewport);
        return r.UIntValue == FF_FAIL ? nullptr : r.PointerValue;
    }
    Probe& Of(FFInstanceID id) { return *static_cast<Probe*>(static_cast<CFFGLPlugin*>(id)); }
    std::unique_ptr<CFFGLPluginInfo> record;
};

using Log = std::vector<std::string>;

TEST(FfglPluginInfo, CopiesNameAndIdIntoFixedFieldsAndKeepsItsOwnTexts) {
    struct Case {
        const char* name;
        const char* id;
        const char* name16; // the 16 bytes expected
        const char* id4;
    } cases[] = {
        {"ZelSnow FREE", "KVQL", "ZelSnow FREE\0\0\0\0", "KVQL"},
        {"Sixteen chars ok", "AB", "Sixteen chars ok", "AB\0\0"},
        {"Twenty characters!!", "ABCDEF", "Twenty character", "ABCD"},
        {"", "", "\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", "\0\0\0\0"},
    };
    for (const Case& c : cases) {
        std::string description = "changing description";
        std::string about = "changing about";
        {
            CFFGLPluginInfo info(ProbeFactory, c.id, c.name, 2, 1, 1, 0, FF_SOURCE, description.c_str(),
                                 about.c_str());
            EXPECT_EQ(CFFGLPluginInfo::Current(), &info);
            description.assign("overwritten by the caller");
            about.assign("overwritten too");
            const PluginInfoStruct* basic = info.GetPluginInfo();
            EXPECT_EQ(std::memcmp(basic->PluginName, c.name16, 16), 0) << c.name;
            EXPECT_EQ(std::memcmp(basic->PluginUniqueID, c.id4, 4), 0) << c.id;
            EXPECT_EQ(basic->PluginType, FF_SOURCE);
            const PluginExtendedInfoStruct* extended = info.GetPluginExtendedInfo();
            EXPECT_STREQ(extended->Description, "changing description");
            EXPECT_STREQ(extended->About, "changing about");
            EXPECT_EQ(extended->FreeFrameExtendedDataSize, 0u);
            EXPECT_EQ(extended->FreeFrameExtendedDataBlock, nullptr);
        }
        EXPECT_EQ(CFFGLPluginInfo::Current(), nullptr);
    }
}

TEST(FfglPluginInfo, WithoutARecordEveryQueryFails) {
    ASSERT_EQ(CFFGLPluginInfo::Current(), nullptr);
    for (FFUInt32 code : {ffcode::GetInfo, ffcode::GetExtendedInfo, ffcode::InitialiseV2,
                          ffcode::GetNumParameters, ffcode::GetPluginCaps})
        EXPECT_EQ(Call(code, 0).UIntValue, FF_FAIL) << code;
    const FFGLViewportStruct viewport{0, 0, 4, 4};
    EXPECT_EQ(CallWith(ffcode::InstantiateGL, &viewport).UIntValue, FF_FAIL);
    EXPECT_EQ(Call(ffcode::Deinitialise, 0).UIntValue, FF_SUCCESS);
}

TEST_F(FfglFramework, DeclarationsAsTheHostReadsThem) {
    struct Expect {
        FFUInt32 index;
        const char* name;
        FFUInt32 type;
        float defaultValue;
        FFUInt32 elements;
        RangeStruct range;
    } table[] = {
        {0, "Standard", FF_TYPE_STANDARD, 1.0f, 1, {0, 1}}, {1, "Red", FF_TYPE_RED, 2.0f, 1, {-3, 3}},
        {2, "Switch", FF_TYPE_BOOLEAN, 1.0f, 0, {0, 1}},    {3, "Choice", FF_TYPE_OPTION, 2.0f, 3, {0, 1}},
        {5, "Integer", FF_TYPE_INTEGER, 0.75f, 1, {0, 1}},
    };
    EXPECT_EQ(Bits(Call(ffcode::GetNumParameters, 0)), 6u);
    for (const Expect& e : table) {
        SCOPED_TRACE(e.name);
        EXPECT_STREQ(Text(Call(ffcode::GetParameterName, e.index)), e.name);
        EXPECT_EQ(Bits(Call(ffcode::GetParameterType, e.index)), e.type);
        EXPECT_EQ(Bits(Call(ffcode::GetParameterDefault, e.index)), FloatToBits(e.defaultValue));
        EXPECT_EQ(Bits(Call(ffcode::GetNumParameterElements, e.index)), e.elements);
        GetRangeStruct range{e.index, {99, 99}};
        EXPECT_EQ(Bits(CallWith(ffcode::GetRange, &range)), FF_SUCCESS);
        EXPECT_EQ(range.range.min, e.range.min);
        EXPECT_EQ(range.range.max, e.range.max);
    }
    // Option elements: named where declared, valued by position otherwise.
    const float values[] = {10.0f, 1.0f, 2.0f};
    const char* names[] = {"First", "", ""};
    for (FFUInt32 k = 0; k < 3; ++k) {
        GetParameterElementNameStruct name{3, k};
        GetParameterElementValueStruct value{3, k};
        EXPECT_STREQ(Text(CallWith(ffcode::GetParameterElementName, &name)), names[k]);
        EXPECT_EQ(Bits(CallWith(ffcode::GetParameterElementValue, &value)), FloatToBits(values[k]));
    }
    GetParameterElementNameStruct pastName{3, 3};
    GetParameterElementValueStruct pastValue{3, 3};
    EXPECT_EQ(Bits(CallWith(ffcode::GetParameterElementName, &pastName)), 0u);
    EXPECT_EQ(Bits(CallWith(ffcode::GetParameterElementValue, &pastValue)), FF_FAIL);
    // Undeclared indices: nothing to name, and the default range.
    for (FFUInt32 index : {6u, 8u, 9u, 0xFFFFFFFFu}) {
        EXPECT_EQ(Bits(Call(ffcode::GetParameterName, index)), 0u);
        EXPECT_EQ(Bits(Call(ffcode::GetParameterType, index)), FF_FAIL);
        EXPECT_EQ(Bits(Call(ffcode::GetParameterDefault, index)), FF_FAIL);
        EXPECT_EQ(Bits(Call(ffcode::GetNumParameterElements, index)), FF_FAIL);
        GetRangeStruct range{index, {99, 99}};
        EXPECT_EQ(Bits(CallWith(ffcode::GetRange, &range)), FF_SUCCESS);
        EXPECT_EQ(range.range.min, 0.0f);
        EXPECT_EQ(range.range.max, 1.0f);
    }
    EXPECT_EQ(Bits(Call(ffcode::GetPluginCaps, ffcap::MinimumInputFrames)), 1u);
    EXPECT_EQ(Bits(Call(ffcode::GetPluginCaps, ffcap::MaximumInputFrames)), 2u);
}

TEST_F(FfglFramework, InstantiationSetsEveryDefaultInOrderThenInitGL) {
    Call(ffcode::InitialiseV2, 0);
    script.log.clear();
    FFInstanceID id = Instantiate();
    ASSERT_NE(id, nullptr);
    EXPECT_EQ(script.log, (Log{"factory", "construct", "set 0 1.000000", "set 1 2.000000", "set 2 1.000000",
                               "set 3 2.000000", "text 4 ''", "set 5 0.750000", "InitGL"}));
    const FFGLViewportStruct& vp = Of(id).Viewport();
    EXPECT_EQ(vp.x, 1u);
    EXPECT_EQ(vp.y, 2u);
    EXPECT_EQ(vp.width, 64u);
    EXPECT_EQ(vp.height, 32u);

    script.log.clear();
    EXPECT_EQ(Bits(Call(ffcode::DeinstantiateGL, 0, id)), FF_SUCCESS);
    EXPECT_EQ(script.log, (Log{"DeInitGL", "destroy"}));
    script.log.clear();
    // Gone: the id is no longer an instance.
    EXPECT_EQ(Bits(Call(ffcode::DeinstantiateGL, 0, id)), FF_FAIL);
    EXPECT_EQ(Bits(Call(ffcode::GetParameter, 0, id)), FF_FAIL);
    EXPECT_TRUE(script.log.empty());
}

TEST_F(FfglFramework, RefusedDefaultDeletesTheObjectBeforeInitGL) {
    script.failSetIndex = 1;
    EXPECT_EQ(Instantiate(), nullptr);
    EXPECT_EQ(script.log, (Log{"factory", "construct", "set 0 1.000000", "set 1 2.000000", "destroy"}));
}

TEST_F(FfglFramework, FailedInitGLIsFollowedByDeInitGLAndDelete) {
    // A thrown InitGL may have made GL objects before it threw: they are
    // freed the same way as after a failure result.
    struct Case {
        FFResult result;
        bool throws;
    } cases[] = {{FF_FAIL, false}, {FFResult{1}, false}, {FF_SUCCESS, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.throws ? "throws" : std::to_string(c.result));
        script.log.clear();
        script.initResult = c.result;
        script.throwInInitGL = c.throws;
        EXPECT_EQ(Instantiate(), nullptr);
        ASSERT_GE(script.log.size(), 3u);
        EXPECT_EQ(Log(script.log.end() - 3, script.log.end()), (Log{"InitGL", "DeInitGL", "destroy"}));
    }
}

TEST_F(FfglFramework, FactoryFailuresFailTheRequestThatNeededTheObject) {
    struct Case {
        const char* what;
        FFResult result;
        bool handsNull;
        bool throws;
    } cases[] = {{"fail", FF_FAIL, false, false}, {"null", FF_SUCCESS, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        script.factoryResult = c.result;
        script.factoryHandsNull = c.handsNull;
        EXPECT_EQ(Bits(Call(ffcode::InitialiseV2, 0)), FF_FAIL);
        EXPECT_EQ(Bits(Call(ffcode::GetNumParameters, 0)), FF_FAIL);
        EXPECT_EQ(Bits(Call(ffcode::GetParameterName, 0)), FF_FAIL);
        EXPECT_EQ(Instantiate(), nullptr);
        // Identity does not need the object.
        EXPECT_NE(Bits(Call(ffcode::GetInfo, 0)), FF_FAIL);
    }
}

TEST_F(FfglFramework, NothingThrownGetsPastPlugMain) {
    // A factory that lets a constructor's exception through.
    script.throwInConstructor = true;
    EXPECT_EQ(Bits(Call(ffcode::InitialiseV2, 0)), FF_FAIL);
    EXPECT_EQ(Instantiate(), nullptr);
    script.throwInConstructor = false;

    script.throwOnSet = true;
    EXPECT_EQ(Instantiate(), nullptr);
    EXPECT_EQ(script.log.back(), "destroy");
    script.throwOnSet = false;
    FFInstanceID id = Instantiate();
    ASSERT_NE(id, nullptr);
    script.throwOnSet = true;
    SetParameterStruct set{0, {}};
    set.NewParameterValue = MixedValue(FloatToBits(0.5f));
    EXPECT_EQ(Bits(CallWith(ffcode::SetParameter, &set, id)), FF_FAIL);
    script.throwOnSet = false;
    EXPECT_EQ(Bits(Call(ffcode::DeinstantiateGL, 0, id)), FF_SUCCESS);
}

TEST_F(FfglFramework, PrototypeLivesFromFirstNeedToDeinitialise) {
    // Identity alone makes no object.
    Call(ffcode::GetInfo, 0);
    Call(ffcode::GetExtendedInfo, 0);
    EXPECT_TRUE(script.log.empty());
    EXPECT_EQ(Bits(Call(ffcode::GetNumParameters, 0)), 6u);
    EXPECT_EQ(script.log, (Log{"startup", "factory", "construct"}));
    EXPECT_EQ(Bits(Call(ffcode::InitialiseV2, 0)), FF_SUCCESS);
    EXPECT_EQ(script.log.size(), 3u); // still the same one
    script.log.clear();
    EXPECT_EQ(Bits(Call(ffcode::Deinitialise, 0)), FF_SUCCESS);
    EXPECT_EQ(script.log, (Log{"destroy", "shutdown"}));
    script.log.clear();
    // A second de-initialise has nothing to destroy.
    EXPECT_EQ(Bits(Call(ffcode::Deinitialise, 0)), FF_SUCCESS);
    EXPECT_TRUE(script.log.empty());
    EXPECT_EQ(Bits(Call(ffcode::InitialiseV2, 0)), FF_SUCCESS);
    EXPECT_EQ(script.log, (Log{"startup", "factory", "construct"}));
}

TEST_F(FfglFramework, StartupHookRefusalStopsThePrototype) {
    script.startupResult = FF_FAIL;
    EXPECT_EQ(Bits(Call(ffcode::InitialiseV2, 0)), FF_FAIL);
    EXPECT_EQ(Bits(Call(ffcode::GetNumParameters, 0)), FF_FAIL);
    EXPECT_EQ(script.log, (Log{"startup", "startup"}));
    script.log.clear();
    EXPECT_EQ(Bits(Call(ffcode::Deinitialise, 0)), FF_SUCCESS);
    EXPECT_TRUE(script.log.empty());
}

TEST_F(FfglFramework, TextParametersTravelAsPointers) {
    FFInstanceID id = Instantiate();
    ASSERT_NE(id, nullptr);
    EXPECT_STREQ(Text(Call(ffcode::GetParameterDefault, 4)), "");
    SetParameterStruct set{4, {}};
    set.NewParameterValue = MixedPointer("snow");
    EXPECT_EQ(Bits(CallWith(ffcode::SetParameter, &set, id)), FF_SUCCESS);
    EXPECT_EQ(script.log.back(), "text 4 'snow'");
    EXPECT_STREQ(Text(Call(ffcode::GetParameter, 4, id)), "snow");
    // Float parameters take the bits, and an undeclared index reaches the setter, which refuses.
    SetParameterStruct value{0, {}};
    value.NewParameterValue = MixedValue(FloatToBits(0.125f));
    EXPECT_EQ(Bits(CallWith(ffcode::SetParameter, &value, id)), FF_SUCCESS);
    EXPECT_EQ(Bits(Call(ffcode::GetParameter, 0, id)), FloatToBits(0.125f));
    value.ParameterNumber = 7;
    EXPECT_EQ(Bits(CallWith(ffcode::SetParameter, &value, id)), FF_FAIL);
    EXPECT_EQ(script.log.back(), "set 7 0.125000");
    EXPECT_EQ(Bits(Call(ffcode::DeinstantiateGL, 0, id)), FF_SUCCESS);
}

TEST_F(FfglFramework, HostValuesAreStoredForThePlugin) {
    FFInstanceID id = Instantiate();
    ASSERT_NE(id, nullptr);
    const double time = 12.75;
    EXPECT_EQ(Bits(CallWith(ffcode::SetTime, &time, id)), FF_SUCCESS);
    const SetBeatinfoStruct beat{128.0f, 0.25f};
    EXPECT_EQ(Bits(CallWith(ffcode::SetBeatInfo, &beat, id)), FF_SUCCESS);
    char name[] = "Test Host";
    char version[] = "7.4";
    const SetHostinfoStruct host{name, version};
    EXPECT_EQ(Bits(CallWith(ffcode::SetHostInfo, &host, id)), FF_SUCCESS);
    name[0] = 'X'; // the plug-in kept a copy
    EXPECT_EQ(Bits(Call(ffcode::SetSampleRate, 48000, id)), FF_SUCCESS);
    const FFGLViewportStruct resized{5, 6, 320, 200};
    EXPECT_EQ(Bits(CallWith(ffcode::Resize, &resized, id)), FF_SUCCESS);

    const Probe& probe = Of(id);
    EXPECT_EQ(probe.Time(), 12.75);
    EXPECT_EQ(probe.Bpm(), 128.0f);
    EXPECT_EQ(probe.BarPhase(), 0.25f);
    EXPECT_EQ(probe.HostName(), "Test Host");
    EXPECT_EQ(probe.HostVersion(), "7.4");
    EXPECT_EQ(probe.SampleRate(), 48000u);
    EXPECT_EQ(probe.Viewport().x, 5u);
    EXPECT_EQ(probe.Viewport().y, 6u);
    EXPECT_EQ(probe.Viewport().width, 320u);
    EXPECT_EQ(probe.Viewport().height, 200u);

    const SetHostinfoStruct nulls{nullptr, nullptr};
    EXPECT_EQ(Bits(CallWith(ffcode::SetHostInfo, &nulls, id)), FF_SUCCESS);
    EXPECT_EQ(probe.HostName(), "");
    EXPECT_EQ(probe.HostVersion(), "");
    EXPECT_EQ(Bits(Call(ffcode::DeinstantiateGL, 0, id)), FF_SUCCESS);
}

TEST_F(FfglFramework, InputStatusFollowsTheMaximumInputs) {
    FFInstanceID id = Instantiate();
    ASSERT_NE(id, nullptr);
    EXPECT_EQ(Bits(Call(ffcode::GetInputStatus, 0, id)), FF_INPUT_INUSE);
    EXPECT_EQ(Bits(Call(ffcode::GetInputStatus, 1, id)), FF_INPUT_INUSE);
    EXPECT_EQ(Bits(Call(ffcode::GetInputStatus, 2, id)), FF_FAIL);
    EXPECT_EQ(Bits(Call(ffcode::DeinstantiateGL, 0, id)), FF_SUCCESS);
}

TEST_F(FfglFramework, TopLeftOrientationEnablesOnlyWhenOffered) {
    for (bool offered : {false, true}) {
        SCOPED_TRACE(offered);
        Call(ffcode::Deinitialise, 0);
        script.topLeft = offered;
        EXPECT_EQ(Bits(Call(ffcode::GetPluginCaps, ffcap::TopLeftTextureOrientation)), offered ? 1u : 0u);
        FFInstanceID id = Instantiate();
        ASSERT_NE(id, nullptr);
        EXPECT_EQ(Bits(Call(ffcode::EnablePluginCap, ffcap::SetTime, id)), FF_FAIL);
        EXPECT_FALSE(Of(id).IsTopLeftTextureOrientationEnabled());
        EXPECT_EQ(Bits(Call(ffcode::EnablePluginCap, ffcap::TopLeftTextureOrientation, id)),
                  offered ? FF_SUCCESS : FF_FAIL);
        EXPECT_EQ(Of(id).IsTopLeftTextureOrientationEnabled(), offered);
        EXPECT_EQ(Bits(Call(ffcode::DeinstantiateGL, 0, id)), FF_SUCCESS);
    }
}

TEST_F(FfglFramework, DisplayTextEndsInsideTheSharedBuffer) {
    struct Case {
        float value;
        const char* text;
    } cases[] = {
        {0.5f, "0.500000"},         {-0.25f, "-0.250000"},
        {1e7f, "10000000.000000"},  // 15 characters: fits whole
        {1e8f, "100000000.00000"},  // 16 needed: cut to 15
        {-1e7f, "-10000000.00000"}, // 16 needed: cut to 15
        {3e38f, "3.000000e+38"},    // no longer fits whole: an exponent
        {-INFINITY, "-inf"},
    };
    FFInstanceID id = Instantiate();
    ASSERT_NE(id, nullptr);
    const char* previous = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SetParameterStruct set{1, {}};
        set.NewParameterValue = MixedValue(FloatToBits(c.value));
        ASSERT_EQ(Bits(CallWith(ffcode::SetParameter, &set, id)), FF_SUCCESS);
        const char* text = Text(Call(ffcode::GetParameterDisplay, 1, id));
        ASSERT_NE(text, nullptr);
        EXPECT_STREQ(text, c.text);
        // Cleared before each write: zeros after the text up to the end.
        for (std::size_t i = std::strlen(c.text); i < 16; ++i)
            EXPECT_EQ(text[i], '\0') << i;
        if (previous) {
            EXPECT_EQ(text, previous); // one buffer for every request
        }
        previous = text;
    }
    EXPECT_EQ(Bits(Call(ffcode::GetParameterDisplay, 6, id)), 0u);
    EXPECT_EQ(Bits(Call(ffcode::DeinstantiateGL, 0, id)), FF_SUCCESS);
}

TEST_F(FfglFramework, IntegerResultsLeaveTheUpperHalfZero) {
    FFInstanceID id = Instantiate();
    ASSERT_NE(id, nullptr);
    struct Case {
        FFUInt32 code;
        FFUInt32 input;
        FFInstanceID instance;
        std::uint64_t expected;
    } cases[] = {
        {ffcode::GetNumParameters, 0, nullptr, 6},
        {ffcode::GetParameterType, 3, nullptr, FF_TYPE_OPTION},
        {ffcode::GetParameterDefault, 5, nullptr, FloatToBits(0.75f)},
        {ffcode::GetPluginCaps, ffcap::SetTime, nullptr, 1},
        {ffcode::GetParameterUsage, 0, nullptr, 0},
        {ffcode::GetParameterVisibility, 0, nullptr, 1},
        {ffcode::GetParameter, 5, id, FloatToBits(0.75f)},
        {ffcode::Connect, 0, id, FF_SUCCESS},
        {ffcode::GetInputStatus, 7, id, FF_FAIL},
        {1, 0, nullptr, FF_FAIL},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Bits(Call(c.code, c.input, c.instance)), c.expected) << c.code;
    EXPECT_EQ(Bits(Call(ffcode::DeinstantiateGL, 0, id)), FF_SUCCESS);
}

TEST_F(FfglFramework, GlewStartsOnceForTheProcess) {
    EXPECT_TRUE(ffgl::InitGlew());
    EXPECT_TRUE(ffgl::InitGlew());
}

// Whether the check notices this one GLEW pointer left null.
template <class Pointer> bool NoticedMissing(Pointer& entry) {
    const Pointer loaded = entry;
    entry = nullptr;
    const bool noticed = !ffgl::EntryPointsLoaded();
    entry = loaded;
    return noticed;
}

// Every call beyond 1.1 in the framework and the engine, so that forgiving
// GLEW's GLX error can never leave one of them null.
TEST_F(FfglFramework, EveryEntryPointCalledBeyondOneOneIsChecked) {
    ASSERT_TRUE(ffgl::InitGlew());
    ASSERT_TRUE(ffgl::EntryPointsLoaded());
    struct Entry {
        const char* name;
        bool noticed;
    };
// clang-format off
#define NEEDED(f) Entry{"gl" #f, NoticedMissing(__glew##f)}
    const Entry entries[] = {
        NEEDED(GenFramebuffers), NEEDED(BindFramebuffer), NEEDED(FramebufferTexture2D),
        NEEDED(FramebufferRenderbuffer), NEEDED(CheckFramebufferStatus), NEEDED(DeleteFramebuffers),
        NEEDED(DrawBuffers), NEEDED(ClearBufferfv), NEEDED(GenerateMipmap), NEEDED(GenRenderbuffers),
        NEEDED(BindRenderbuffer), NEEDED(RenderbufferStorage), NEEDED(DeleteRenderbuffers),
        NEEDED(GenVertexArrays), NEEDED(BindVertexArray), NEEDED(DeleteVertexArrays), NEEDED(GenBuffers),
        NEEDED(BindBuffer), NEEDED(BufferData), NEEDED(DeleteBuffers), NEEDED(VertexAttribPointer),
        NEEDED(EnableVertexAttribArray), NEEDED(ActiveTexture), NEEDED(CreateShader), NEEDED(ShaderSource),
        NEEDED(CompileShader), NEEDED(GetShaderiv), NEEDED(GetShaderInfoLog), NEEDED(DeleteShader),
        NEEDED(CreateProgram), NEEDED(AttachShader), NEEDED(LinkProgram), NEEDED(GetProgramiv),
        NEEDED(GetProgramInfoLog), NEEDED(DeleteProgram), NEEDED(UseProgram), NEEDED(GetUniformLocation),
        NEEDED(Uniform1f), NEEDED(Uniform2f), NEEDED(Uniform3f), NEEDED(Uniform1i), NEEDED(Uniform1iv),
        NEEDED(Uniform1ui), NEEDED(Uniform2i)
    };
#undef NEEDED
    // clang-format on
    for (const Entry& e : entries)
        EXPECT_TRUE(e.noticed) << e.name;
    EXPECT_TRUE(ffgl::EntryPointsLoaded());
}

TEST(FfglGlewResult, OnlyNoGlxDisplayIsForgivenAndOnlyWithAContext) {
    struct Case {
        GLenum result;
        bool context;
        bool loaded;
        bool usable;
    } cases[] = {
        {GLEW_OK, true, true, true},
        {GLEW_OK, true, false, false},
        {GLEW_ERROR_NO_GLX_DISPLAY, true, true, true},
        {GLEW_ERROR_NO_GLX_DISPLAY, false, true, false},
        {GLEW_ERROR_NO_GLX_DISPLAY, true, false, false},
        {GLEW_ERROR_NO_GL_VERSION, true, true, false},
        {GLEW_ERROR_GL_VERSION_10_ONLY, true, true, false},
        {GLEW_ERROR_GLX_VERSION_11_ONLY, true, true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ffgl::GlewResultUsable(c.result, c.context, c.loaded), c.usable)
            << c.result << " " << c.context << " " << c.loaded;
    }
}

} // namespace
