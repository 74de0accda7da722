// Counting hooks for GL calls. GLEW entry points are reached through shared
// pointers in libGLEW, so one swap counts the host's and every module's calls;
// GL 1.x entry points are bound by the dynamic linker, so this file defines
// them, exported from the executable, and forwards to the next definition.
#include "bench/kit/GlCallCounter.h"

#include <GL/glew.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// GLEW functions a plug-in may call; any not listed here go uncounted.
// clang-format off
#define ZEL_GLEW_FUNCTIONS(X) \
    X(ActiveTexture) \
    X(AttachShader) \
    X(BeginQuery) \
    X(BindAttribLocation) \
    X(BindBuffer) \
    X(BindBufferBase) \
    X(BindBufferRange) \
    X(BindFragDataLocation) \
    X(BindFramebuffer) \
    X(BindRenderbuffer) \
    X(BindSampler) \
    X(BindVertexArray) \
    X(BlendColor) \
    X(BlendEquation) \
    X(BlendEquationSeparate) \
    X(BlendFuncSeparate) \
    X(BlendFunci) \
    X(BlitFramebuffer) \
    X(BufferData) \
    X(BufferSubData) \
    X(CheckFramebufferStatus) \
    X(ClampColor) \
    X(ClearBufferfi) \
    X(ClearBufferfv) \
    X(ClearBufferiv) \
    X(ClearBufferuiv) \
    X(ClientWaitSync) \
    X(ColorMaski) \
    X(CompileShader) \
    X(CompressedTexImage2D) \
    X(CreateProgram) \
    X(CreateShader) \
    X(DebugMessageCallback) \
    X(DebugMessageControl) \
    X(DeleteBuffers) \
    X(DeleteFramebuffers) \
    X(DeleteProgram) \
    X(DeleteQueries) \
    X(DeleteRenderbuffers) \
    X(DeleteSamplers) \
    X(DeleteShader) \
    X(DeleteSync) \
    X(DeleteVertexArrays) \
    X(DetachShader) \
    X(DisableVertexAttribArray) \
    X(Disablei) \
    X(DrawArraysInstanced) \
    X(DrawBuffers) \
    X(DrawElementsBaseVertex) \
    X(DrawElementsInstanced) \
    X(DrawRangeElements) \
    X(Enablei) \
    X(EnableVertexAttribArray) \
    X(EndQuery) \
    X(FenceSync) \
    X(FramebufferRenderbuffer) \
    X(FramebufferTexture) \
    X(FramebufferTexture2D) \
    X(GenBuffers) \
    X(GenerateMipmap) \
    X(GenFramebuffers) \
    X(GenQueries) \
    X(GenRenderbuffers) \
    X(GenSamplers) \
    X(GenVertexArrays) \
    X(GetActiveUniform) \
    X(GetAttribLocation) \
    X(GetBufferParameteriv) \
    X(GetFramebufferAttachmentParameteriv) \
    X(GetInteger64v) \
    X(GetIntegeri_v) \
    X(GetProgramBinary) \
    X(GetProgramInfoLog) \
    X(GetProgramiv) \
    X(GetQueryObjectiv) \
    X(GetQueryObjectui64v) \
    X(GetQueryObjectuiv) \
    X(GetShaderInfoLog) \
    X(GetShaderiv) \
    X(GetStringi) \
    X(GetUniformBlockIndex) \
    X(GetUniformLocation) \
    X(IsFramebuffer) \
    X(IsProgram) \
    X(IsShader) \
    X(IsVertexArray) \
    X(LinkProgram) \
    X(MapBuffer) \
    X(MapBufferRange) \
    X(MultiDrawArrays) \
    X(ObjectLabel) \
    X(PointParameteri) \
    X(PopDebugGroup) \
    X(ProgramParameteri) \
    X(ProgramUniform1f) \
    X(ProgramUniform1i) \
    X(PushDebugGroup) \
    X(QueryCounter) \
    X(RenderbufferStorage) \
    X(RenderbufferStorageMultisample) \
    X(SamplerParameterf) \
    X(SamplerParameteri) \
    X(ShaderSource) \
    X(TexImage3D) \
    X(TexStorage2D) \
    X(TexSubImage3D) \
    X(Uniform1f) \
    X(Uniform1fv) \
    X(Uniform1i) \
    X(Uniform1iv) \
    X(Uniform1ui) \
    X(Uniform1uiv) \
    X(Uniform2f) \
    X(Uniform2fv) \
    X(Uniform2i) \
    X(Uniform2iv) \
    X(Uniform2ui) \
    X(Uniform2uiv) \
    X(Uniform3f) \
    X(Uniform3fv) \
    X(Uniform3i) \
    X(Uniform3iv) \
    X(Uniform3ui) \
    X(Uniform3uiv) \
    X(Uniform4f) \
    X(Uniform4fv) \
    X(Uniform4i) \
    X(Uniform4iv) \
    X(Uniform4ui) \
    X(Uniform4uiv) \
    X(UniformBlockBinding) \
    X(UniformMatrix2fv) \
    X(UniformMatrix3fv) \
    X(UniformMatrix4fv) \
    X(UnmapBuffer) \
    X(UseProgram) \
    X(ValidateProgram) \
    X(VertexAttribDivisor) \
    X(VertexAttribIPointer) \
    X(VertexAttribPointer) \
    X(WaitSync)

// GL 1.0 and 1.1 entry points (glDrawArrays apart): return type, name,
// parameters, arguments.
#define ZEL_CORE_FUNCTIONS(X) \
    X(void, glBindTexture, (GLenum target, GLuint texture), (target, texture)) \
    X(void, glBlendFunc, (GLenum s, GLenum d), (s, d)) \
    X(void, glClear, (GLbitfield mask), (mask)) \
    X(void, glClearColor, (GLclampf r, GLclampf g, GLclampf b, GLclampf a), (r, g, b, a)) \
    X(void, glClearDepth, (GLclampd depth), (depth)) \
    X(void, glClearStencil, (GLint s), (s)) \
    X(void, glColorMask, (GLboolean r, GLboolean g, GLboolean b, GLboolean a), (r, g, b, a)) \
    X(void, glCopyTexImage2D, (GLenum target, GLint level, GLenum format, GLint x, GLint y, GLsizei w, \
      GLsizei h, GLint border), (target, level, format, x, y, w, h, border)) \
    X(void, glCopyTexSubImage2D, (GLenum target, GLint level, GLint xo, GLint yo, GLint x, GLint y, \
      GLsizei w, GLsizei h), (target, level, xo, yo, x, y, w, h)) \
    X(void, glCullFace, (GLenum mode), (mode)) \
    X(void, glDeleteTextures, (GLsizei n, const GLuint* textures), (n, textures)) \
    X(void, glDepthFunc, (GLenum func), (func)) \
    X(void, glDepthMask, (GLboolean flag), (flag)) \
    X(void, glDepthRange, (GLclampd n, GLclampd f), (n, f)) \
    X(void, glDisable, (GLenum cap), (cap)) \
    X(void, glDrawBuffer, (GLenum mode), (mode)) \
    X(void, glDrawElements, (GLenum mode, GLsizei count, GLenum type, const void* indices), (mode, count, \
      type, indices)) \
    X(void, glEnable, (GLenum cap), (cap)) \
    X(void, glFinish, (void), ()) \
    X(void, glFlush, (void), ()) \
    X(void, glFrontFace, (GLenum mode), (mode)) \
    X(void, glGenTextures, (GLsizei n, GLuint* textures), (n, textures)) \
    X(void, glGetBooleanv, (GLenum pname, GLboolean* params), (pname, params)) \
    X(void, glGetDoublev, (GLenum pname, GLdouble* params), (pname, params)) \
    X(GLenum, glGetError, (void), ()) \
    X(void, glGetFloatv, (GLenum pname, GLfloat* params), (pname, params)) \
    X(void, glGetIntegerv, (GLenum pname, GLint* params), (pname, params)) \
    X(const GLubyte*, glGetString, (GLenum name), (name)) \
    X(void, glGetTexImage, (GLenum target, GLint level, GLenum format, GLenum type, void* pixels), \
      (target, level, format, type, pixels)) \
    X(void, glGetTexLevelParameteriv, (GLenum target, GLint level, GLenum pname, GLint* params), \
      (target, level, pname, params)) \
    X(void, glGetTexParameteriv, (GLenum target, GLenum pname, GLint* params), (target, pname, params)) \
    X(void, glHint, (GLenum target, GLenum mode), (target, mode)) \
    X(GLboolean, glIsEnabled, (GLenum cap), (cap)) \
    X(GLboolean, glIsTexture, (GLuint texture), (texture)) \
    X(void, glLineWidth, (GLfloat width), (width)) \
    X(void, glLogicOp, (GLenum op), (op)) \
    X(void, glPixelStorei, (GLenum pname, GLint param), (pname, param)) \
    X(void, glPointSize, (GLfloat size), (size)) \
    X(void, glPolygonMode, (GLenum face, GLenum mode), (face, mode)) \
    X(void, glPolygonOffset, (GLfloat factor, GLfloat units), (factor, units)) \
    X(void, glReadBuffer, (GLenum mode), (mode)) \
    X(void, glReadPixels, (GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum type, \
      void* pixels), (x, y, w, h, format, type, pixels)) \
    X(void, glScissor, (GLint x, GLint y, GLsizei w, GLsizei h), (x, y, w, h)) \
    X(void, glStencilFunc, (GLenum func, GLint ref, GLuint mask), (func, ref, mask)) \
    X(void, glStencilMask, (GLuint mask), (mask)) \
    X(void, glStencilOp, (GLenum fail, GLenum zfail, GLenum zpass), (fail, zfail, zpass)) \
    X(void, glTexImage1D, (GLenum target, GLint level, GLint internal, GLsizei w, GLint border, \
      GLenum format, GLenum type, const void* pixels), (target, level, internal, w, border, format, type, \
      pixels)) \
    X(void, glTexImage2D, (GLenum target, GLint level, GLint internal, GLsizei w, GLsizei h, \
      GLint border, GLenum format, GLenum type, const void* pixels), (target, level, internal, w, h, \
      border, format, type, pixels)) \
    X(void, glTexParameterf, (GLenum target, GLenum pname, GLfloat param), (target, pname, param)) \
    X(void, glTexParameterfv, (GLenum target, GLenum pname, const GLfloat* params), (target, pname, params)) \
    X(void, glTexParameteri, (GLenum target, GLenum pname, GLint param), (target, pname, param)) \
    X(void, glTexParameteriv, (GLenum target, GLenum pname, const GLint* params), (target, pname, params)) \
    X(void, glTexSubImage2D, (GLenum target, GLint level, GLint xo, GLint yo, GLsizei w, GLsizei h, \
      GLenum format, GLenum type, const void* pixels), (target, level, xo, yo, w, h, format, type, \
      pixels)) \
    X(void, glViewport, (GLint x, GLint y, GLsizei w, GLsizei h), (x, y, w, h))
// clang-format on

namespace {

// clang-format off
enum CallId : int {
#define ZEL_GLEW_ID(name) Glew##name,
    ZEL_GLEW_FUNCTIONS(ZEL_GLEW_ID)
#undef ZEL_GLEW_ID
#define ZEL_CORE_ID(ret, name, params, args) Core_##name,
    ZEL_CORE_FUNCTIONS(ZEL_CORE_ID)
#undef ZEL_CORE_ID
    Core_glDrawArrays,
    CallIdCount
};

const char* const CallNames[CallIdCount] = {
#define ZEL_GLEW_NAME(name) "gl" #name,
    ZEL_GLEW_FUNCTIONS(ZEL_GLEW_NAME)
#undef ZEL_GLEW_NAME
#define ZEL_CORE_NAME(ret, name, params, args) #name,
    ZEL_CORE_FUNCTIONS(ZEL_CORE_NAME)
#undef ZEL_CORE_NAME
    "glDrawArrays",
};
// clang-format on

// Process-wide by nature: the interposed entry points are free functions.
struct Tally {
    bool on = false;
    std::uint64_t counts[CallIdCount] = {};
    std::uint64_t points = 0;
};
Tally tally;

inline void Count(int id) {
    if (tally.on)
        ++tally.counts[id];
}

template <int Id, typename Fn> struct GlewHook;

template <int Id, typename R, typename... A> struct GlewHook<Id, R(GLAPIENTRY*)(A...)> {
    static inline R(GLAPIENTRY* real)(A...) = nullptr;
    static R GLAPIENTRY Call(A... args) {
        Count(Id);
        return real(args...);
    }
};

struct GlewSlot {
    void** slot;
    void* hook;
    void** real;
};

const GlewSlot GlewSlots[] = {
#define ZEL_GLEW_SLOT(name)                                                                                  \
    {reinterpret_cast<void**>(&__glew##name),                                                                \
     reinterpret_cast<void*>(&GlewHook<Glew##name, decltype(__glew##name)>::Call),                           \
     reinterpret_cast<void**>(&GlewHook<Glew##name, decltype(__glew##name)>::real)},
    ZEL_GLEW_FUNCTIONS(ZEL_GLEW_SLOT)
#undef ZEL_GLEW_SLOT
};

void* NextDefinition(const char* name) {
    void* f = dlsym(RTLD_NEXT, name);
    if (!f) {
        std::fprintf(stderr, "GL call counter: no definition of %s after this executable\n", name);
        std::abort();
    }
    return f;
}

} // namespace

// Exported so that modules loaded later bind to these before libGL's.
#define ZEL_CORE_DEFINE(ret, name, params, args)                                                             \
    extern "C" __attribute__((visibility("default"))) ret GLAPIENTRY name params {                           \
        static const auto next = reinterpret_cast<ret(GLAPIENTRY*) params>(NextDefinition(#name));           \
        Count(Core_##name);                                                                                  \
        return next args;                                                                                    \
    }
ZEL_CORE_FUNCTIONS(ZEL_CORE_DEFINE)
#undef ZEL_CORE_DEFINE

// By hand: it also adds up the vertices drawn as points.
extern "C" __attribute__((visibility("default"))) void GLAPIENTRY glDrawArrays(GLenum mode, GLint first,
                                                                               GLsizei count) {
    static const auto next =
        reinterpret_cast<void(GLAPIENTRY*)(GLenum, GLint, GLsizei)>(NextDefinition("glDrawArrays"));
    Count(Core_glDrawArrays);
    if (tally.on && mode == GL_POINTS && count > 0)
        tally.points += static_cast<std::uint64_t>(count);
    next(mode, first, count);
}

namespace bench::kit {

void InstallGlCallCounter() {
    for (const GlewSlot& s : GlewSlots) {
        // A missing entry point stays missing, so a module's null checks see
        // the same as without the counter.
        if (*s.slot == nullptr || *s.slot == s.hook)
            continue;
        *s.real = *s.slot;
        *s.slot = s.hook;
    }
}

std::vector<std::string> CoreCallsNotInterposed() {
    struct Entry {
        const char* name;
        void* ours;
    };
    static const Entry entries[] = {
#define ZEL_CORE_ENTRY(ret, name, params, args) {#name, reinterpret_cast<void*>(&::name)},
        ZEL_CORE_FUNCTIONS(ZEL_CORE_ENTRY)
#undef ZEL_CORE_ENTRY
            {"glDrawArrays", reinterpret_cast<void*>(&::glDrawArrays)},
    };
    std::vector<std::string> missing;
    for (const Entry& e : entries)
        if (dlsym(RTLD_DEFAULT, e.name) != e.ours)
            missing.push_back(e.name);
    return missing;
}

void SetGlCounting(bool on) {
    tally.on = on;
}

GlCalls TakeGlCalls() {
    GlCalls calls;
    calls.points = tally.points;
    tally.points = 0;
    for (int id = 0; id < CallIdCount; ++id) {
        if (tally.counts[id] == 0)
            continue;
        calls.total += tally.counts[id];
        calls.byName[CallNames[id]] = tally.counts[id];
        tally.counts[id] = 0;
    }
    return calls;
}

} // namespace bench::kit
