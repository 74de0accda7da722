// A tiny FFGL 2.1 source plug-in for the host tests: four parameters, answers
// shaped like an SDK-built plug-in's (unterminated 16-byte texts, FF_FAIL
// pointers), and a frame that clears the host framebuffer. GL 1.x calls only,
// made in the host's current context; Level above 3.5 makes a frame fail
// after a GL error. Built with FAKE_FAIL_INIT it refuses to initialise; built
// with FAKE_LONG_GROUP its first parameter's group name is 5,000 characters
// long, more than any host buffer holds; built with FAKE_ESCAPES_IN_LOG its
// log text and a parameter's name carry terminal escape codes; built with
// FAKE_FAIL_FRAMES it refuses every frame. Built with FAKE_EFFECT it is an
// effect that wants one input texture; with FAKE_PREMULTIPLIED its colour is
// half transparent and premultiplied. Each of these plants one fault for
// ffgl-host check: FAKE_LEAVES_BLEND leaves blending on after its frame,
// FAKE_LEAKS_TEXTURE never frees a texture made per instance, FAKE_GL_ERROR
// raises a GL error in every frame, FAKE_COMPAT_DIFFERS clears in another
// colour in a compatibility context, FAKE_SHARED_DISPLAY writes every
// instance's display text into one buffer, as old SDK builds did. Built with
// FAKE_NAME_FROM_BESIDE its name comes from a library beside it
// (FakeBeside.cpp); with FAKE_NEEDS_MISSING it needs a function that no
// library defines, so that an immediate-binding load fails.
#include "ffgl/FFGL.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

namespace {

constexpr FFUInt32 NumParams = 4;
enum : FFUInt32 { Level, Mode, Mess, Caption };
// Read-only values for tests to see what arrived: GetParameter of these.
enum : FFUInt32 { LastTime = 100, ViewportWidth, ViewportHeight, Frames };

#ifdef FAKE_ESCAPES_IN_LOG
// A name that clears the screen wherever it is printed raw.
const char* const Names[NumParams] = {"Level", "Mode", "Mess", "Caption\x1b[2J"};
#else
const char* const Names[NumParams] = {"Level", "Mode", "Mess", "Caption"};
#endif
const FFUInt32 Types[NumParams] = {FF_TYPE_STANDARD, FF_TYPE_OPTION, FF_TYPE_BOOLEAN, FF_TYPE_TEXT};
const float Defaults[3] = {0.25f, 1.0f, 0.0f};
const char* const ModeNames[3] = {"Red", "Green", "Blue"};

struct Instance {
    float values[3] = {Defaults[0], Defaults[1], Defaults[2]};
    std::string caption = "hello";
    FFGLViewportStruct viewport{};
    double time = -1;
    FFUInt32 frames = 0;
    // Like the SDK's: 16 characters and no room for a terminator.
    char display[32] = {};
    GLuint leaked = 0;
};

LogCallbackFn logCallback = nullptr;
#ifdef FAKE_SHARED_DISPLAY
char sharedDisplay[32];
#endif

FFMixed Float(float f) {
    return MixedValue(FloatToBits(f));
}
FFMixed FailPointer() {
    return MixedPointer(reinterpret_cast<void*>(std::uintptr_t{FF_FAIL}));
}

#ifdef FAKE_EFFECT
PluginInfoStruct info = {2, 1, {'F', 'A', 'K', 'E'}, "Fake Effect 16c", FF_EFFECT};
#else
PluginInfoStruct info = {2, 1, {'F', 'A', 'K', 'E'}, "Fake Source 16c", FF_SOURCE};
#endif
PluginExtendedInfoStruct extendedInfo = {1, 2, "Fake plug-in for host tests", "About the fake", 0, nullptr};

#ifdef FAKE_NAME_FROM_BESIDE
extern "C" const char* FakeBesideName();
#endif
#ifdef FAKE_NEEDS_MISSING
extern "C" FFUInt32 FakeMissingFunction();
#endif

FFMixed GetInfo() {
    // All 16 bytes used, so no terminator: the type field follows directly.
    info.PluginName[15] = 'h';
#ifdef FAKE_NAME_FROM_BESIDE
    std::memcpy(info.PluginName, FakeBesideName(), sizeof info.PluginName);
#endif
    return MixedPointer(&info);
}

FFMixed Initialise() {
    if (logCallback) {
#ifdef FAKE_ESCAPES_IN_LOG
        // Clear the screen, retitle the window, ring the bell, then a C1 CSI in UTF-8.
        logCallback("fake: \x1b[2J\x1b]0;owned\x07 \xc2\x9b"
                    "31m initialised");
#else
        logCallback("fake: initialised");
#endif
    }
#ifdef FAKE_FAIL_INIT
    return MixedValue(FF_FAIL);
#else
    return MixedValue(FF_SUCCESS);
#endif
}

FFMixed Caps(FFUInt32 cap) {
#ifdef FAKE_NEEDS_MISSING
    if (cap == 0xFFFF)
        return MixedValue(FakeMissingFunction());
#endif
    return MixedValue(cap == ffcap::SetTime ? FF_SUPPORTED : FF_UNSUPPORTED);
}

FFMixed Range(GetRangeStruct* q) {
    if (q->parameterNumber >= NumParams)
        return MixedValue(FF_FAIL);
    q->range = q->parameterNumber == Level ? RangeStruct{0, 4} : RangeStruct{0, 1};
    return MixedValue(FF_SUCCESS);
}

FFMixed NumElements(FFUInt32 index) {
    if (index >= NumParams)
        return MixedValue(FF_FAIL);
    return MixedValue(index == Mode ? 3 : index == Level ? 1 : 0);
}

FFMixed ElementName(const GetParameterElementNameStruct* q) {
    if (q->ParameterNumber != Mode || q->ElementNumber >= 3)
        return MixedPointer(nullptr);
    return MixedPointer(ModeNames[q->ElementNumber]);
}

FFMixed ElementValue(const GetParameterElementValueStruct* q) {
    if (q->ParameterNumber != Mode || q->ElementNumber >= 3)
        return MixedValue(FF_FAIL);
    return Float(static_cast<float>(q->ElementNumber));
}

FFMixed Group(GetStringStruct* q) {
    if (q->parameterNumber >= NumParams || q->stringBuffer.maxToWrite == 0)
        return MixedValue(FF_FAIL);
    std::string group = q->parameterNumber == Caption ? "Text" : "Main";
#ifdef FAKE_LONG_GROUP
    if (q->parameterNumber == Level) {
        group.clear();
        for (int i = 0; i < 5000; ++i)
            group += static_cast<char>('a' + i % 26);
    }
#endif
    // No terminator written, as SDK-built plug-ins do.
    group.copy(q->stringBuffer.address, q->stringBuffer.maxToWrite);
    return MixedValue(FF_SUCCESS);
}

FFMixed Instantiate(const FFGLViewportStruct* viewport) {
    if (!viewport || viewport->width == 0 || viewport->height == 0 || !glGetString(GL_VERSION))
        return FailPointer();
    auto* instance = new Instance;
    instance->viewport = *viewport;
#ifdef FAKE_LEAKS_TEXTURE
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glGenTextures(1, &instance->leaked);
    glBindTexture(GL_TEXTURE_2D, instance->leaked);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
#endif
    return MixedPointer(instance);
}

FFMixed SetParameter(Instance* instance, const SetParameterStruct* set) {
    if (set->ParameterNumber < 3)
        instance->values[set->ParameterNumber] = BitsToFloat(set->NewParameterValue.UIntValue);
    else if (set->ParameterNumber == Caption && set->NewParameterValue.PointerValue)
        instance->caption = static_cast<const char*>(set->NewParameterValue.PointerValue);
    else
        return MixedValue(FF_FAIL);
    return MixedValue(FF_SUCCESS);
}

FFMixed GetParameter(const Instance* instance, FFUInt32 index) {
    switch (index) {
    case Caption:
        return MixedPointer(instance->caption.c_str());
    case LastTime:
        return Float(static_cast<float>(instance->time));
    case ViewportWidth:
        return MixedValue(instance->viewport.width);
    case ViewportHeight:
        return MixedValue(instance->viewport.height);
    case Frames:
        return MixedValue(instance->frames);
    default:
        return index < 3 ? Float(instance->values[index]) : MixedValue(FF_FAIL);
    }
}

FFMixed Display(Instance* instance, FFUInt32 index) {
    if (index >= 3)
        return FailPointer();
    char text[64];
    std::snprintf(text, sizeof text, "%16f", static_cast<double>(instance->values[index]));
#ifdef FAKE_SHARED_DISPLAY
    char* buffer = sharedDisplay;
#else
    char* buffer = instance->display;
#endif
    for (size_t i = 0; i < sizeof instance->display; ++i)
        buffer[i] = i < 16 ? text[i] : '#';
#ifdef FAKE_SHARED_DISPLAY
    // Widens the window in which another thread overwrites it.
    std::this_thread::yield();
#endif
    return MixedPointer(buffer);
}

// Within the viewport only, as a host with several layers in one target
// needs; the scissor state is given back as found.
void ClearViewport(const Instance* instance, float r, float g) {
    GLint box[4] = {};
    glGetIntegerv(GL_SCISSOR_BOX, box);
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    glEnable(GL_SCISSOR_TEST);
    const FFGLViewportStruct& v = instance->viewport;
    glScissor(static_cast<GLint>(v.x), static_cast<GLint>(v.y), static_cast<GLsizei>(v.width),
              static_cast<GLsizei>(v.height));
#ifdef FAKE_PREMULTIPLIED
    glClearColor(r / 2, g / 2, 0.0f, 0.5f);
#else
    glClearColor(r, g, 0.0f, 1.0f);
#endif
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(0, 0, 0, 0);
    glScissor(box[0], box[1], box[2], box[3]);
    if (!scissor)
        glDisable(GL_SCISSOR_TEST);
}

bool InputsAsExpected(const ProcessOpenGLStruct* frame) {
#ifdef FAKE_EFFECT
    return frame->numInputTextures == 1 && frame->inputTextures && frame->inputTextures[0] &&
           glIsTexture(frame->inputTextures[0]->Handle);
#else
    return frame->numInputTextures == 0;
#endif
}

FFMixed Process(Instance* instance, const ProcessOpenGLStruct* frame) {
    GLint bound = -1;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    if (!frame || !InputsAsExpected(frame) || static_cast<FFUInt32>(bound) != frame->HostFBO)
        return MixedValue(FF_FAIL);
#ifdef FAKE_FAIL_FRAMES
    return MixedValue(FF_FAIL);
#endif
    // The top of Level's range stands for a frame that fails after a GL
    // error, as one running out of memory does: the host should say why.
    if (instance->values[Level] > 3.5f) {
        glEnable(0);
        return MixedValue(FF_FAIL);
    }
    float red = instance->values[Level];
#ifdef FAKE_COMPAT_DIFFERS
    GLint profile = 0;
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    if (profile & GL_CONTEXT_COMPATIBILITY_PROFILE_BIT)
        red = 1.0f - red;
#endif
    ClearViewport(instance, red, instance->values[Mode] / 2);
    if (instance->values[Mess] >= 0.5f)
        glEnable(GL_BLEND);
#ifdef FAKE_LEAVES_BLEND
    glEnable(GL_BLEND);
#endif
#ifdef FAKE_GL_ERROR
    glEnable(0);
#endif
    ++instance->frames;
    return MixedValue(FF_SUCCESS);
}

FFMixed Dispatch(FFUInt32 code, FFMixed in, Instance* instance) {
    const FFUInt32 u = in.UIntValue;
    void* p = in.PointerValue;
    switch (code) {
    case ffcode::GetInfo:
        return GetInfo();
    case ffcode::InitialiseV2:
        return Initialise();
    case ffcode::Deinitialise:
        return MixedValue(FF_SUCCESS);
    case ffcode::GetExtendedInfo:
        return MixedPointer(&extendedInfo);
    case ffcode::GetPluginCaps:
        return Caps(u);
    case ffcode::GetPluginShortName:
        return MixedPointer("Fake");
    case ffcode::GetNumParameters:
        return MixedValue(NumParams);
    case ffcode::GetParameterName:
        return MixedPointer(u < NumParams ? Names[u] : nullptr);
    case ffcode::GetParameterType:
        return MixedValue(u < NumParams ? Types[u] : FF_FAIL);
    case ffcode::GetParameterDefault:
        return u == Caption ? MixedPointer("hello") : u < 3 ? Float(Defaults[u]) : MixedValue(FF_FAIL);
    case ffcode::GetRange:
        return Range(static_cast<GetRangeStruct*>(p));
    case ffcode::GetParameterUsage:
        return MixedValue(u < NumParams ? FF_USAGE_STANDARD : FF_FAIL);
    case ffcode::GetParameterVisibility:
        return MixedValue(u < NumParams ? (u == Mess ? 0 : 1) : FF_FAIL);
    case ffcode::GetParamGroup:
        return Group(static_cast<GetStringStruct*>(p));
    case ffcode::GetNumParameterElements:
        return NumElements(u);
    case ffcode::GetParameterElementName:
        return ElementName(static_cast<GetParameterElementNameStruct*>(p));
    case ffcode::GetParameterElementValue:
        return ElementValue(static_cast<GetParameterElementValueStruct*>(p));
    case ffcode::InstantiateGL:
        return Instantiate(static_cast<FFGLViewportStruct*>(p));
    default:
        break;
    }
    if (!instance)
        return MixedValue(FF_FAIL);
    switch (code) {
    case ffcode::DeinstantiateGL:
#ifndef FAKE_LEAKS_TEXTURE
        if (instance->leaked)
            glDeleteTextures(1, &instance->leaked);
#endif
        delete instance;
        return MixedValue(FF_SUCCESS);
    case ffcode::SetParameter:
        return SetParameter(instance, static_cast<SetParameterStruct*>(p));
    case ffcode::GetParameter:
        return GetParameter(instance, u);
    case ffcode::GetParameterDisplay:
        return Display(instance, u);
    case ffcode::ProcessOpenGL:
        return Process(instance, static_cast<ProcessOpenGLStruct*>(p));
    case ffcode::SetTime:
        instance->time = *static_cast<double*>(p);
        return MixedValue(FF_SUCCESS);
    case ffcode::Resize:
        instance->viewport = *static_cast<FFGLViewportStruct*>(p);
        return MixedValue(FF_SUCCESS);
    case ffcode::GetInputStatus:
        return MixedValue(FF_FAIL);
    default:
        return MixedValue(FF_FAIL);
    }
}

} // namespace

FFGL_EXPORT FFMixed FFGL_CALL plugMain(FFUInt32 code, FFMixed input, FFInstanceID instance) {
    return Dispatch(code, input, static_cast<Instance*>(instance));
}

FFGL_EXPORT void FFGL_CALL SetLogCallback(LogCallbackFn callback) {
    logCallback = callback;
}
