// libFuzzer target over plugMain: each input is a host session, a sequence of
// function codes with live, stale and garbage instance ids, odd values and
// records, odd viewports and frames, all against a real headless GL context.
// Owns that context (made in LLVMFuzzerInitialize, current throughout) and the
// driven clock the frame driver reads. A GL error or a broken answer aborts.
#include "engine/DrivenClock.h"
#include "ffgl/FFGL.h"
#include "host/GlDebug.h"
#include "host/GlState.h"
#include "host/HeadlessContext.h"
#include "host/Module.h"

#include <GL/glew.h>
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

extern "C" FFMixed plugMain(FFUInt32 code, FFMixed input, FFInstanceID instance);

namespace {

// The frame driver's time (the driven clock), moved only by the input.
void AdvanceClock(std::int64_t ns) {
    engine::AdvanceDrivenClockNs(ns);
}

// Bounds that keep one input quick and its memory small on llvmpipe.
constexpr int MaxCalls = 96;
constexpr int MaxFrames = 12;
constexpr size_t MaxLive = 4;
constexpr FFUInt32 MaxPickedSide = 256;

struct Session {
    std::unique_ptr<host::HeadlessContext> context;
    GLuint hostTexture = 0;
    GLuint hostFbo = 0;
    GLint maxTextureSize = 0;
    GLint maxRenderbufferSize = 0;
};

Session& TheSession() {
    static Session session;
    return session;
}

[[noreturn]] void Fault(const std::string& what) {
    std::fprintf(stderr, "plugMain fuzzer: %s\n", what.c_str());
    std::abort();
}

void CheckGl(const char* after, std::optional<unsigned int> framebuffer) {
    const std::vector<std::string> errors = host::TakeGlErrors();
    if (!errors.empty())
        Fault(std::string("GL error after ") + after + ": " + errors.front());
    const std::vector<std::string> state = host::CheckDefaultGlState(framebuffer);
    if (!state.empty())
        Fault(std::string("GL state left behind by ") + after + ": " + state.front());
}

// Reads a text from the plug-in as a host would, byte by byte to its end or
// to the limit a host applies.
void Touch(const char* text, size_t limit = 4096) {
    volatile char sink = 0;
    for (size_t i = 0; i < limit && text[i] != '\0'; ++i)
        sink = text[i];
    (void)sink;
}

FFMixed Call(FFUInt32 code, FFMixed input, FFInstanceID instance) {
    return plugMain(code, input, instance);
}

FFMixed Uint(FFUInt32 value) {
    FFMixed m;
    m.PointerValue = nullptr;
    m.UIntValue = value;
    return m;
}

FFMixed Pointer(const void* p) {
    FFMixed m;
    m.PointerValue = const_cast<void*>(p);
    return m;
}

bool Failed(FFMixed result) {
    return result.UIntValue == FF_FAIL;
}

// Floats a careless or hostile host sends: the edges first, then anything.
float PickFloat(FuzzedDataProvider& in) {
    static const float odd[] = {0.0f,
                                -0.0f,
                                0.5f,
                                1.0f,
                                -1.0f,
                                2.6f,
                                3.7f,
                                -5.0f,
                                1e30f,
                                -1e30f,
                                std::numeric_limits<float>::infinity(),
                                -std::numeric_limits<float>::infinity(),
                                std::numeric_limits<float>::quiet_NaN(),
                                -std::numeric_limits<float>::quiet_NaN(),
                                std::numeric_limits<float>::denorm_min(),
                                std::numeric_limits<float>::max(),
                                std::numeric_limits<float>::lowest(),
                                4.0f,
                                262144.0f};
    if (in.ConsumeBool())
        return odd[in.ConsumeIntegralInRange<size_t>(0, std::size(odd) - 1)];
    return BitsToFloat(in.ConsumeIntegral<FFUInt32>());
}

FFUInt32 PickIndex(FuzzedDataProvider& in) {
    switch (in.ConsumeIntegralInRange<int>(0, 3)) {
    case 0:
    case 1:
        return in.ConsumeIntegralInRange<FFUInt32>(0, 12);
    case 2:
        return std::numeric_limits<FFUInt32>::max() - in.ConsumeIntegralInRange<FFUInt32>(0, 1);
    default:
        return in.ConsumeIntegral<FFUInt32>();
    }
}

// Odd viewports come from a table, including sizes past the GL limits that the
// plug-in must refuse before it allocates; picked ones stay small.
FFGLViewportStruct PickViewport(FuzzedDataProvider& in) {
    const Session& s = TheSession();
    const FFUInt32 overTexture = static_cast<FFUInt32>(s.maxTextureSize) + 1;
    const FFUInt32 overRenderbuffer = static_cast<FFUInt32>(s.maxRenderbufferSize) + 1;
    const FFGLViewportStruct odd[] = {
        {0, 0, 0, 0},
        {0, 0, 1, 1},
        {0, 0, 1, 100000},
        {0, 0, 100000, 1},
        {0, 0, 0, 64},
        {0, 0, 64, 0},
        {0, 0, overTexture, 1},
        {0, 0, 1, overTexture},
        {0, 0, overRenderbuffer, 2},
        {0, 0, 0xFFFFFFFFu, 0xFFFFFFFFu},
        {0, 0, 0x80000000u, 1},
        {0xFFFFFFFFu, 0xFFFFFFFFu, 8, 8},
        {0x7FFFFFFFu, 3, 16, 9},
    };
    FFGLViewportStruct v{};
    if (in.ConsumeBool()) {
        v = odd[in.ConsumeIntegralInRange<size_t>(0, std::size(odd) - 1)];
    } else {
        v.x = in.ConsumeIntegralInRange<FFUInt32>(0, 64);
        v.y = in.ConsumeIntegralInRange<FFUInt32>(0, 64);
        v.width = in.ConsumeIntegralInRange<FFUInt32>(0, MaxPickedSide);
        v.height = in.ConsumeIntegralInRange<FFUInt32>(0, MaxPickedSide);
    }
    return v;
}

std::int64_t PickClockStep(FuzzedDataProvider& in) {
    static const std::int64_t odd[] = {0,
                                       1,
                                       6944444,
                                       16566668,
                                       16666667,
                                       33333333,
                                       100000000,
                                       2000000000,
                                       -16666667,
                                       std::numeric_limits<std::int64_t>::max(),
                                       std::numeric_limits<std::int64_t>::min()};
    if (in.ConsumeBool())
        return odd[in.ConsumeIntegralInRange<size_t>(0, std::size(odd) - 1)];
    return in.ConsumeIntegral<std::int64_t>();
}

class Host {
  public:
    explicit Host(FuzzedDataProvider& in) : in(in) {}

    void Run() {
        for (int call = 0; call < MaxCalls && in.remaining_bytes() > 0; ++call)
            Step();
        // Tear down as a host closing would, so the next input starts afresh.
        for (FFInstanceID id : live) {
            if (Failed(Call(ffcode::DeinstantiateGL, Uint(0), id)))
                Fault("de-instantiating a live instance failed");
            CheckGl("DeinstantiateGL", std::nullopt);
        }
        if (Failed(Call(ffcode::Deinitialise, Uint(0), nullptr)))
            Fault("Deinitialise failed");
    }

  private:
    enum class Kind { None, Live, Stale, Garbage };

    // An instance argument: null, one of ours, one we freed, or made up.
    FFInstanceID PickInstance(Kind* kind) {
        int choice = in.ConsumeIntegralInRange<int>(0, 7);
        if (choice >= 2 && live.empty())
            choice = 0;
        if (choice == 6 && stale.empty())
            choice = 2;
        if (choice == 0) {
            *kind = Kind::None;
            return nullptr;
        }
        if (choice == 6) {
            *kind = Kind::Stale;
            return stale[in.ConsumeIntegralInRange<size_t>(0, stale.size() - 1)];
        }
        if (choice == 7 || choice == 1) {
            *kind = Kind::Garbage;
            std::uintptr_t bits = in.ConsumeIntegral<std::uintptr_t>();
            if (choice == 1 && !live.empty())
                bits = reinterpret_cast<std::uintptr_t>(live.front()) + in.ConsumeIntegralInRange<int>(1, 64);
            FFInstanceID id = reinterpret_cast<FFInstanceID>(bits);
            if (IsLive(id) || IsStale(id))
                *kind = IsLive(id) ? Kind::Live : Kind::Stale;
            return id;
        }
        *kind = Kind::Live;
        return live[in.ConsumeIntegralInRange<size_t>(0, live.size() - 1)];
    }

    bool IsLive(FFInstanceID id) const { return std::find(live.begin(), live.end(), id) != live.end(); }
    bool IsStale(FFInstanceID id) const { return std::find(stale.begin(), stale.end(), id) != stale.end(); }

    // Instance codes must refuse anything that is not a live instance.
    void ExpectRefusedUnlessLive(FFMixed result, Kind kind, const char* call) {
        if (kind != Kind::Live && !Failed(result) && result.PointerValue != nullptr)
            Fault(std::string(call) + " answered for an instance that is not live");
    }

    void Step() {
        Kind kind = Kind::None;
        switch (in.ConsumeIntegralInRange<int>(0, 19)) {
        case 0:
            Instantiate();
            break;
        case 1: {
            FFInstanceID id = PickInstance(&kind);
            const FFMixed r = Call(ffcode::DeinstantiateGL, Uint(0), id);
            ExpectRefusedUnlessLive(r, kind, "DeinstantiateGL");
            if (kind == Kind::Live) {
                if (Failed(r))
                    Fault("DeinstantiateGL of a live instance failed");
                live.erase(std::find(live.begin(), live.end(), id));
                stale.push_back(id);
            }
            CheckGl("DeinstantiateGL", std::nullopt);
            break;
        }
        case 2:
        case 3:
        case 4:
            Frame();
            break;
        case 5: {
            FFInstanceID id = PickInstance(&kind);
            FFGLViewportStruct v = PickViewport(in);
            const FFMixed r = Call(ffcode::Resize, in.ConsumeBool() ? Pointer(&v) : Pointer(nullptr), id);
            ExpectRefusedUnlessLive(r, kind, "Resize");
            break;
        }
        case 6:
        case 7: {
            FFInstanceID id = PickInstance(&kind);
            SetParameterStruct set{};
            set.ParameterNumber = PickIndex(in);
            set.NewParameterValue = Uint(FloatToBits(PickFloat(in)));
            const FFMixed r =
                Call(ffcode::SetParameter, in.ConsumeBool() ? Pointer(&set) : Pointer(nullptr), id);
            ExpectRefusedUnlessLive(r, kind, "SetParameter");
            break;
        }
        case 8: {
            FFInstanceID id = PickInstance(&kind);
            const FFUInt32 code = in.PickValueInArray(
                {ffcode::GetParameter, ffcode::GetParameterDisplay, ffcode::GetInputStatus,
                 ffcode::SetSampleRate, ffcode::Connect, ffcode::Disconnect, ffcode::EnablePluginCap});
            const FFMixed r = Call(code, Uint(PickIndex(in)), id);
            // The display buffer holds 16 characters, maybe without a
            // terminator: read what a host reads, so ASan sees a short buffer.
            if (code == ffcode::GetParameterDisplay && !host::IsFailedPointer(r))
                Touch(static_cast<const char*>(r.PointerValue), 16);
            if (code != ffcode::GetParameter)
                ExpectRefusedUnlessLive(r, kind, "an instance call");
            break;
        }
        case 9:
            AdvanceClock(PickClockStep(in));
            break;
        case 10:
            Records(&kind);
            break;
        case 11:
            Queries();
            break;
        default: {
            // Any code at all, with an integer or a null input.
            const FFUInt32 code = in.ConsumeBool() ? in.ConsumeIntegralInRange<FFUInt32>(0, 60)
                                                   : in.ConsumeIntegral<FFUInt32>();
            if (code == ffcode::InstantiateGL || code == ffcode::DeinstantiateGL ||
                code == ffcode::ProcessOpenGL || code == ffcode::Deinitialise)
                break; // these keep the bookkeeping and run above
            FFInstanceID id = PickInstance(&kind);
            const FFUInt32 value = in.ConsumeBool() ? 0 : PickIndex(in);
            FFMixed r = NeedsRecord(code) ? Call(code, Pointer(nullptr), id) : Call(code, Uint(value), id);
            (void)r;
            break;
        }
        }
        const std::vector<std::string> errors = host::TakeGlErrors();
        if (!errors.empty())
            Fault("GL error outside a GL call: " + errors.front());
    }

    static bool NeedsRecord(FFUInt32 code) {
        switch (code) {
        case ffcode::SetParameter:
        case ffcode::SetTime:
        case ffcode::Resize:
        case ffcode::GetParameterElementName:
        case ffcode::GetParameterElementValue:
        case ffcode::SetParameterElementValue:
        case ffcode::SetBeatInfo:
        case ffcode::SetHostInfo:
        case ffcode::GetRange:
        case ffcode::GetThumbnail:
        case ffcode::GetFileParameterExtension:
        case ffcode::GetParameterEvents:
        case ffcode::GetSeparatorElementIndex:
        case ffcode::GetParamGroup:
        case ffcode::GetParamDisplayName:
            return true;
        default:
            return false;
        }
    }

    void Instantiate() {
        if (live.size() >= MaxLive)
            return;
        FFGLViewportStruct v = PickViewport(in);
        const bool withRecord = in.ConsumeIntegralInRange<int>(0, 7) != 0;
        const FFMixed r = Call(ffcode::InstantiateGL, withRecord ? Pointer(&v) : Pointer(nullptr), nullptr);
        CheckGl("InstantiateGL", std::nullopt);
        if (host::IsFailedPointer(r))
            return;
        if (!withRecord)
            Fault("InstantiateGL without a viewport answered an instance");
        if (IsLive(r.PointerValue))
            Fault("InstantiateGL answered an instance that is already live");
        stale.erase(std::remove(stale.begin(), stale.end(), r.PointerValue), stale.end());
        live.push_back(r.PointerValue);
    }

    void Frame() {
        if (frames >= MaxFrames)
            return;
        Kind kind = Kind::None;
        FFInstanceID id = PickInstance(&kind);
        const Session& s = TheSession();
        ProcessOpenGLStruct frame{};
        frame.HostFBO = s.hostFbo;
        glBindFramebuffer(GL_FRAMEBUFFER, s.hostFbo);
        glViewport(0, 0, 16, 16);
        const bool withRecord = in.ConsumeIntegralInRange<int>(0, 7) != 0;
        ++frames;
        const FFMixed r = Call(ffcode::ProcessOpenGL, withRecord ? Pointer(&frame) : Pointer(nullptr), id);
        ExpectRefusedUnlessLive(r, kind, "ProcessOpenGL");
        // A refused or failed frame must not have touched the host's binding.
        CheckGl("ProcessOpenGL", s.hostFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        AdvanceClock(in.ConsumeIntegralInRange<std::int64_t>(0, 40000000));
    }

    // The codes that take a record, each with null or a valid one.
    void Records(Kind* kind) {
        FFInstanceID id = PickInstance(kind);
        const bool valid = in.ConsumeIntegralInRange<int>(0, 3) != 0;
        char text[64] = {};
        const std::string name = in.ConsumeRandomLengthString(24);
        switch (in.ConsumeIntegralInRange<int>(0, 10)) {
        case 0: {
            GetRangeStruct range{PickIndex(in), {0, 0}};
            Call(ffcode::GetRange, valid ? Pointer(&range) : Pointer(nullptr), nullptr);
            break;
        }
        case 1: {
            GetParameterElementNameStruct q{PickIndex(in), in.ConsumeIntegral<FFUInt32>() % 8};
            const FFMixed r =
                Call(ffcode::GetParameterElementName, valid ? Pointer(&q) : Pointer(nullptr), id);
            if (!host::IsFailedPointer(r))
                Touch(static_cast<const char*>(r.PointerValue));
            break;
        }
        case 2: {
            GetParameterElementValueStruct q{PickIndex(in), in.ConsumeIntegral<FFUInt32>() % 8};
            Call(ffcode::GetParameterElementValue, valid ? Pointer(&q) : Pointer(nullptr), id);
            break;
        }
        case 3: {
            SetParameterElementValueStruct q{PickIndex(in), in.ConsumeIntegral<FFUInt32>(),
                                             Uint(FloatToBits(PickFloat(in)))};
            Call(ffcode::SetParameterElementValue, valid ? Pointer(&q) : Pointer(nullptr), id);
            break;
        }
        case 4: {
            double time = in.PickValueInArray<double>({0.0, -1.0, 1e300, std::nan(""), HUGE_VAL, 12.5});
            Call(ffcode::SetTime, valid ? Pointer(&time) : Pointer(nullptr), id);
            break;
        }
        case 5: {
            SetBeatinfoStruct beat{PickFloat(in), PickFloat(in)};
            Call(ffcode::SetBeatInfo, valid ? Pointer(&beat) : Pointer(nullptr), id);
            break;
        }
        case 6: {
            SetHostinfoStruct info{name.c_str(), in.ConsumeBool() ? "7.0" : name.c_str()};
            Call(ffcode::SetHostInfo, valid ? Pointer(&info) : Pointer(nullptr), id);
            break;
        }
        case 7: {
            // The host's buffer is text plus a terminator: it offers size - 1.
            GetStringStruct q{PickIndex(in), {text, in.ConsumeIntegralInRange<FFUInt32>(0, sizeof text - 1)}};
            const FFUInt32 code = in.ConsumeBool() ? ffcode::GetParamGroup : ffcode::GetParamDisplayName;
            Call(code, valid ? Pointer(&q) : Pointer(nullptr), id);
            if (text[sizeof text - 1] != '\0')
                Fault("a string request wrote past the size it was offered");
            break;
        }
        case 8: {
            ParamEventStruct events[8] = {};
            GetParamEventsStruct q{in.ConsumeIntegralInRange<FFUInt32>(0, 8),
                                   in.ConsumeBool() ? events : nullptr};
            Call(ffcode::GetParameterEvents, valid ? Pointer(&q) : Pointer(nullptr), id);
            break;
        }
        case 9: {
            GetThumbnailStruct q{0, 0, nullptr};
            Call(ffcode::GetThumbnail, valid ? Pointer(&q) : Pointer(nullptr), nullptr);
            break;
        }
        default: {
            GetSeparatorElementIndexStruct sep{PickIndex(in), in.ConsumeIntegral<FFUInt32>()};
            GetFileParameterExtensionStruct ext{PickIndex(in), in.ConsumeIntegral<FFUInt32>()};
            Call(ffcode::GetSeparatorElementIndex, valid ? Pointer(&sep) : Pointer(nullptr), nullptr);
            const FFMixed r =
                Call(ffcode::GetFileParameterExtension, valid ? Pointer(&ext) : Pointer(nullptr), nullptr);
            if (!host::IsFailedPointer(r))
                Touch(static_cast<const char*>(r.PointerValue));
            break;
        }
        }
    }

    // Global queries, read through to their last byte.
    void Queries() {
        const FFUInt32 index = PickIndex(in);
        const FFUInt32 code = in.PickValueInArray(
            {ffcode::GetInfo, ffcode::GetExtendedInfo, ffcode::InitialiseV2, ffcode::GetPluginCaps,
             ffcode::GetNumParameters, ffcode::GetParameterName, ffcode::GetParameterDefault,
             ffcode::GetParameterType, ffcode::GetNumParameterElements, ffcode::GetParameterUsage,
             ffcode::GetParameterVisibility, ffcode::GetPluginShortName, ffcode::GetNumElementSeparators,
             ffcode::GetNumFileParameterExtensions, ffcode::Initialise});
        const FFMixed r = Call(code, Uint(index), nullptr);
        if (host::IsFailedPointer(r))
            return;
        if (code == ffcode::GetParameterName)
            Touch(static_cast<const char*>(r.PointerValue));
        if (code == ffcode::GetExtendedInfo) {
            const auto* info = static_cast<const PluginExtendedInfoStruct*>(r.PointerValue);
            Touch(info->Description);
            Touch(info->About);
        }
        if (code == ffcode::GetInfo) {
            const auto* info = static_cast<const PluginInfoStruct*>(r.PointerValue);
            if (info->APIMajorVersion != 2 || info->PluginType != FF_SOURCE)
                Fault("GetInfo changed");
        }
    }

    FuzzedDataProvider& in;
    std::vector<FFInstanceID> live;
    std::vector<FFInstanceID> stale;
    int frames = 0;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The plug-in must live within OpenGL 4.1, as on the hosts it targets.
    setenv("MESA_GL_VERSION_OVERRIDE", "4.1", 0);
    setenv("MESA_GLSL_VERSION_OVERRIDE", "410", 0);
    Session& s = TheSession();
    std::string error;
    s.context = host::HeadlessContext::Create(&error);
    if (!s.context)
        Fault(error);
    host::EnableGlDebug();
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &s.maxTextureSize);
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &s.maxRenderbufferSize);
    glGenTextures(1, &s.hostTexture);
    glBindTexture(GL_TEXTURE_2D, s.hostTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 16, 16, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &s.hostFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, s.hostFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, s.hostTexture, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Fault("the host framebuffer is incomplete");
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    CheckGl("setting up the host framebuffer", 0u);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    Host(in).Run();
    return 0;
}
