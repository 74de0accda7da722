// A process that never has a GL context and never starts GLEW: GLEW's entry
// points stay null (any call through them would crash) and the GL 1.1 exports
// the framework and plug-in use are replaced here by counters. So the factory,
// the prototype (codes 34, 4, 2) and destruction are shown to make no GL call.
// Allocation failures are injected through a replaced operator new.
#include "ffgl/FFGLEntry.h"
#include "ffgl/FFGLFBO.h"
#include "plugin/ZelSnowFree.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

namespace {

std::vector<std::string> glCalls;

// -1: allocate normally; n >= 0: the allocation after n more succeeds fails.
long allocationsBeforeFailure = -1;

} // namespace

// Link-time replacements of the GL 1.1 exports; the executable's definitions
// win over libOpenGL's for every static library linked into it.
extern "C" {
void GLAPIENTRY glBindTexture(GLenum, GLuint) {
    glCalls.push_back("glBindTexture");
}
void GLAPIENTRY glClear(GLbitfield) {
    glCalls.push_back("glClear");
}
void GLAPIENTRY glClearColor(GLfloat, GLfloat, GLfloat, GLfloat) {
    glCalls.push_back("glClearColor");
}
void GLAPIENTRY glDeleteTextures(GLsizei, const GLuint*) {
    glCalls.push_back("glDeleteTextures");
}
void GLAPIENTRY glDrawArrays(GLenum, GLint, GLsizei) {
    glCalls.push_back("glDrawArrays");
}
void GLAPIENTRY glGenTextures(GLsizei, GLuint*) {
    glCalls.push_back("glGenTextures");
}
void GLAPIENTRY glGetFloatv(GLenum, GLfloat* v) {
    glCalls.push_back("glGetFloatv");
    *v = 0.0f;
}
void GLAPIENTRY glGetIntegerv(GLenum, GLint* v) {
    glCalls.push_back("glGetIntegerv");
    *v = 0;
}
const GLubyte* GLAPIENTRY glGetString(GLenum) {
    glCalls.push_back("glGetString");
    return nullptr;
}
void GLAPIENTRY glTexImage2D(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*) {
    glCalls.push_back("glTexImage2D");
}
void GLAPIENTRY glTexParameteri(GLenum, GLenum, GLint) {
    glCalls.push_back("glTexParameteri");
}
void GLAPIENTRY glViewport(GLint, GLint, GLsizei, GLsizei) {
    glCalls.push_back("glViewport");
}
void GLAPIENTRY glEnable(GLenum) {
    glCalls.push_back("glEnable");
}
void GLAPIENTRY glDisable(GLenum) {
    glCalls.push_back("glDisable");
}
void GLAPIENTRY glBlendFunc(GLenum, GLenum) {
    glCalls.push_back("glBlendFunc");
}
GLenum GLAPIENTRY glGetError() {
    glCalls.push_back("glGetError");
    return GL_NO_ERROR;
}
}

// Out of line, so the compiler cannot see free() meet a pointer from new.
__attribute__((noinline)) void* operator new(std::size_t size) {
    if (allocationsBeforeFailure == 0)
        throw std::bad_alloc();
    if (allocationsBeforeFailure > 0)
        --allocationsBeforeFailure;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
__attribute__((noinline)) void operator delete(void* p) noexcept {
    std::free(p);
}
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

FFMixed Call(FFUInt32 code) {
    return plugMain(code, MixedValue(0), nullptr);
}

TEST(PluginNoContext, CountersSeeTheLibrariesGlCalls) {
    // The counters are live for code in the static libraries too: a helper
    // that asks for the size limits is seen (and refused by the 0 limit).
    glCalls.clear();
    ffglex::FFGLFBO fbo;
    EXPECT_FALSE(fbo.Initialise(4, 4));
    EXPECT_FALSE(glCalls.empty());
}

TEST(PluginNoContext, PrototypeAndInstancesMakeNoGlCall) {
    ASSERT_EQ(glGenFramebuffers, nullptr); // GLEW never started here
    glCalls.clear();
    EXPECT_EQ(Call(ffcode::InitialiseV2).UIntValue, FF_SUCCESS);
    EXPECT_EQ(Call(ffcode::GetNumParameters).UIntValue, 12u);
    EXPECT_NE(Call(ffcode::GetParameterName).PointerValue, nullptr);
    EXPECT_EQ(Call(ffcode::Deinitialise).UIntValue, FF_SUCCESS);
    EXPECT_EQ(Call(ffcode::GetNumParameters).UIntValue, 12u); // a new one, lazily
    EXPECT_EQ(Call(ffcode::Deinitialise).UIntValue, FF_SUCCESS);

    CFFGLPlugin* made = nullptr;
    ASSERT_EQ(createInstance(&made), FF_SUCCESS);
    delete made;

    EXPECT_TRUE(glCalls.empty()) << glCalls.front();
    EXPECT_EQ(glGenFramebuffers, nullptr);
}

TEST(PluginNoContext, AllocationFailureInTheFactoryHandsOutNothing) {
    int failures = 0;
    for (long n = 0;; ++n) {
        ASSERT_LT(n, 10000) << "construction never succeeded";
        CFFGLPlugin* made = reinterpret_cast<CFFGLPlugin*>(1);
        allocationsBeforeFailure = n;
        const FFResult result = createInstance(&made);
        allocationsBeforeFailure = -1;
        if (result == FF_SUCCESS) {
            ASSERT_NE(made, nullptr);
            delete made;
            break;
        }
        EXPECT_EQ(result, FF_FAIL);
        EXPECT_EQ(made, nullptr);
        ++failures;
    }
    // The object itself and its declarations all allocate.
    EXPECT_GT(failures, 12);
}

TEST(PluginNoContext, AllocationFailureFailsTheHostRequest) {
    for (long n = 0; n < 4; ++n) {
        allocationsBeforeFailure = n;
        const FFResult initialised = Call(ffcode::InitialiseV2).UIntValue;
        allocationsBeforeFailure = -1;
        EXPECT_EQ(initialised, FF_FAIL) << n;
    }
    EXPECT_EQ(Call(ffcode::InitialiseV2).UIntValue, FF_SUCCESS);
    EXPECT_EQ(Call(ffcode::Deinitialise).UIntValue, FF_SUCCESS);
}

} // namespace
