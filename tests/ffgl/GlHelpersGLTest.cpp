// The GL helpers in a real 4.1 core context: shader program, screen quad,
// framebuffer object and the four scoped bindings. Every test ends with the
// context back in its default state and fails on any GL error.
#include "ffgl/FFGLFBO.h"
#include "ffgl/FFGLScopedBindings.h"
#include "ffgl/FFGLScreenQuad.h"
#include "ffgl/FFGLShader.h"

#include "host/Framebuffer.h"
#include "host/GlDebug.h"
#include "support/GlTest.h"

#include <gtest/gtest.h>

#include <ostream>

#include <memory>
#include <string>
#include <vector>

namespace {

using testsupport::GlTest;
class FfglShader : public GlTest {};
class FfglQuad : public GlTest {};
class FfglScopes : public GlTest {};

GLint Integer(GLenum name) {
    GLint value = -1;
    glGetIntegerv(name, &value);
    return value;
}

const char* const QuadVertex = R"(#version 410 core
layout(location = 0) in vec4 position;
layout(location = 1) in vec2 texCoord;
out vec2 uv;
void main() { uv = texCoord; gl_Position = position; }
)";

const char* const UvFragment = R"(#version 410 core
in vec2 uv;
out vec4 colour;
void main() { colour = vec4(uv, 0.0, 1.0); }
)";

const char* const UniformFragment = R"(#version 410 core
uniform float Scale;
uniform vec2 Pair;
uniform vec3 Triple;
uniform int Count;
out vec4 colour;
void main() { colour = vec4(Scale * Pair.x, Triple.y, float(Count), Pair.y + Triple.x + Triple.z); }
)";

// glGetUniformLocation through a counter, so the cache is visible.
int uniformLookups = 0;
PFNGLGETUNIFORMLOCATIONPROC realGetUniformLocation = nullptr;
GLint GLAPIENTRY CountingGetUniformLocation(GLuint program, const GLchar* name) {
    ++uniformLookups;
    return realGetUniformLocation(program, name);
}

class UniformLookupCounter {
  public:
    UniformLookupCounter() {
        realGetUniformLocation = glGetUniformLocation;
        glGetUniformLocation = CountingGetUniformLocation;
        uniformLookups = 0;
    }
    ~UniformLookupCounter() { glGetUniformLocation = realGetUniformLocation; }
};

// ---- FFGLShader -----------------------------------------------------------

struct BadProgram {
    const char* what;
    const char* vertex;
    const char* fragment;
    const char* prefix;
};
// A case is shown by its name, not by its bytes.
void PrintTo(const BadProgram& c, std::ostream* os) {
    *os << c.what;
}

class FfglShaderFailure : public GlTest, public testing::WithParamInterface<BadProgram> {};

TEST_P(FfglShaderFailure, PrintsStageAndLogAndLeavesObjectEmpty) {
    const BadProgram& bad = GetParam();
    ffglex::FFGLShader shader;
    testing::internal::CaptureStdout();
    const bool compiled = shader.Compile(bad.vertex, bad.fragment);
    const std::string printed = testing::internal::GetCapturedStdout();
    // The driver reports the failed stage through KHR_debug too; that is the
    // expected outcome here, not an API error.
    for (const std::string& message : host::TakeGlErrors())
        EXPECT_NE(message.find("error"), std::string::npos) << message;

    EXPECT_FALSE(compiled);
    EXPECT_EQ(shader.GetGLID(), 0u);
    EXPECT_EQ(shader.FindUniform("Scale"), -1);
    EXPECT_EQ(printed.rfind(bad.prefix, 0), 0u) << printed;
    // The info log follows the prefix.
    EXPECT_GT(printed.size(), std::string(bad.prefix).size() + 1) << printed;
    // Nothing left to free: the object is empty, so freeing is a no-op.
    shader.FreeGLResources();
}

INSTANTIATE_TEST_SUITE_P(
    Stages, FfglShaderFailure,
    testing::Values(BadProgram{"Vertex", "#version 410 core\nvoid main() { gl_Position = undeclared; }\n",
                               UvFragment, "Vertex Shader error: "},
                    BadProgram{"Fragment", QuadVertex, "#version 410 core\nvoid main() { broken }\n",
                               "Fragment Shader error: "},
                    // Both stages compile; linking finds no main in the vertex stage.
                    BadProgram{"Link", "#version 410 core\nvoid helper() {}\n", UvFragment,
                               "Fragment Shader error: "}),
    [](const testing::TestParamInfo<BadProgram>& info) { return std::string(info.param.what); });

TEST_F(FfglShader, CompilesAndCachesUniformLocations) {
    ffglex::FFGLShader shader;
    ASSERT_TRUE(shader.Compile(std::string(QuadVertex), std::string(UniformFragment)));
    ASSERT_NE(shader.GetGLID(), 0u);
    EXPECT_EQ(glIsProgram(shader.GetGLID()), GL_TRUE);

    UniformLookupCounter counter;
    const GLint scale = shader.FindUniform("Scale");
    EXPECT_GE(scale, 0);
    EXPECT_EQ(shader.FindUniform("Scale"), scale);
    EXPECT_EQ(shader.FindUniform("Absent"), -1);
    EXPECT_EQ(shader.FindUniform("Absent"), -1);
    EXPECT_EQ(uniformLookups, 2);

    // A recompile starts a fresh cache for the new program.
    ASSERT_TRUE(shader.Compile(QuadVertex, UniformFragment));
    EXPECT_EQ(shader.FindUniform("Scale"), glGetUniformLocation(shader.GetGLID(), "Scale"));
    EXPECT_EQ(uniformLookups, 2 + 2);
    shader.FreeGLResources();
}

TEST_F(FfglShader, SetWritesUniformsOfTheBoundProgram) {
    ffglex::FFGLShader shader;
    ASSERT_TRUE(shader.Compile(QuadVertex, UniformFragment));
    const GLuint program = shader.GetGLID();
    {
        ffglex::ScopedShaderBinding bound(program);
        shader.Set("Scale", 2.5f);
        shader.Set("Pair", 0.25f, -4.0f);
        shader.Set("Triple", 1.0f, 2.0f, 3.0f);
        shader.Set("Count", 7);
        shader.Set("Absent", 1.0f); // ignored, no GL error
    }
    GLfloat scale = 0, pair[2] = {}, triple[3] = {};
    GLint count = 0;
    glGetUniformfv(program, shader.FindUniform("Scale"), &scale);
    glGetUniformfv(program, shader.FindUniform("Pair"), pair);
    glGetUniformfv(program, shader.FindUniform("Triple"), triple);
    glGetUniformiv(program, shader.FindUniform("Count"), &count);
    EXPECT_EQ(scale, 2.5f);
    EXPECT_EQ(pair[0], 0.25f);
    EXPECT_EQ(pair[1], -4.0f);
    EXPECT_EQ(triple[0], 1.0f);
    EXPECT_EQ(triple[1], 2.0f);
    EXPECT_EQ(triple[2], 3.0f);
    EXPECT_EQ(count, 7);
    shader.FreeGLResources();
}

TEST_F(FfglShader, FreeDeletesProgramAndForgetsLocations) {
    ffglex::FFGLShader shader;
    ASSERT_TRUE(shader.Compile(QuadVertex, UniformFragment));
    const GLuint program = shader.GetGLID();
    ASSERT_GE(shader.FindUniform("Scale"), 0);
    shader.FreeGLResources();
    EXPECT_EQ(shader.GetGLID(), 0u);
    EXPECT_EQ(glIsProgram(program), GL_FALSE);
    EXPECT_EQ(shader.FindUniform("Scale"), -1);
    shader.FreeGLResources();
    EXPECT_EQ(shader.GetGLID(), 0u);
}

// ---- FFGLScreenQuad -------------------------------------------------------

class FfglQuadDraw : public GlTest, public testing::WithParamInterface<bool> {};

TEST_P(FfglQuadDraw, CoversTheViewportWithTextureCoordinates) {
    const bool flipped = GetParam();
    const int w = 8, h = 6;
    host::Framebuffer target;
    std::string error;
    ASSERT_TRUE(target.Create(w, h, host::PixelFormat::RGBA32F, &error)) << error;
    target.Clear(0, 0, 0, 0);

    ffglex::FFGLShader shader;
    ffglex::FFGLScreenQuad quad;
    ASSERT_TRUE(shader.Compile(QuadVertex, UvFragment));
    ASSERT_TRUE(quad.Initialise(flipped));
    EXPECT_TRUE(quad.Initialise(flipped)); // already there: still true
    EXPECT_EQ(Integer(GL_VERTEX_ARRAY_BINDING), 0);
    EXPECT_EQ(Integer(GL_ARRAY_BUFFER_BINDING), 0);

    target.Bind();
    {
        ffglex::ScopedShaderBinding bound(shader.GetGLID());
        quad.Draw();
    }
    EXPECT_EQ(Integer(GL_VERTEX_ARRAY_BINDING), 0);

    const std::vector<float> pixels = target.ReadFloat();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const float* p = &pixels[4 * (y * w + x)];
            const float u = (x + 0.5f) / w;
            const float v = flipped ? 1.0f - (y + 0.5f) / h : (y + 0.5f) / h;
            EXPECT_NEAR(p[0], u, 1e-4f) << x << "," << y;
            EXPECT_NEAR(p[1], v, 1e-4f) << x << "," << y;
            EXPECT_EQ(p[3], 1.0f) << x << "," << y;
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    quad.Release();
    quad.Release();
    shader.FreeGLResources();
    target.Release();
}

INSTANTIATE_TEST_SUITE_P(Orientation, FfglQuadDraw, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Flipped" : "Unflipped");
                         });

TEST_F(FfglQuad, DrawsNothingBeforeInitialise) {
    host::Framebuffer target;
    std::string error;
    ASSERT_TRUE(target.Create(4, 4, host::PixelFormat::RGBA8, &error)) << error;
    target.Clear(0, 0, 0, 0);
    ffglex::FFGLShader shader;
    ASSERT_TRUE(shader.Compile(QuadVertex, UvFragment));
    target.Bind();
    ffglex::FFGLScreenQuad quad;
    {
        ffglex::ScopedShaderBinding bound(shader.GetGLID());
        quad.Draw();
    }
    for (std::uint8_t byte : target.ReadBytes())
        EXPECT_EQ(byte, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    quad.Release();
    shader.FreeGLResources();
    target.Release();
}

// ---- FFGLFBO --------------------------------------------------------------

class FfglFbo : public GlTest {
  protected:
    void SetUp() override {
        GlTest::SetUp();
        // Distinct draw and read bindings and a bound texture, to see them restored.
        glGenFramebuffers(2, outer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, outer[0]);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, outer[1]);
        glGenTextures(1, &outerTexture);
        glBindTexture(GL_TEXTURE_2D, outerTexture);
    }
    void TearDown() override {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glBindTexture(GL_TEXTURE_2D, 0);
        glDeleteFramebuffers(2, outer);
        glDeleteTextures(1, &outerTexture);
        GlTest::TearDown();
    }
    void ExpectOuterBindings() {
        EXPECT_EQ(Integer(GL_DRAW_FRAMEBUFFER_BINDING), static_cast<GLint>(outer[0]));
        EXPECT_EQ(Integer(GL_READ_FRAMEBUFFER_BINDING), static_cast<GLint>(outer[1]));
        EXPECT_EQ(Integer(GL_TEXTURE_BINDING_2D), static_cast<GLint>(outerTexture));
        EXPECT_EQ(Integer(GL_RENDERBUFFER_BINDING), 0);
    }
    GLuint outer[2] = {0, 0};
    GLuint outerTexture = 0;
};

TEST_F(FfglFbo, InitialiseMakesACompleteTargetWithTheStatedAttachments) {
    ffglex::FFGLFBO fbo;
    ASSERT_TRUE(fbo.Initialise(16, 8, GL_RGBA16F));
    ExpectOuterBindings();
    EXPECT_EQ(fbo.GetWidth(), 16);
    EXPECT_EQ(fbo.GetHeight(), 8);
    ASSERT_NE(fbo.GetGLID(), 0u);
    const FFGLTextureStruct info = fbo.GetTextureInfo();
    EXPECT_EQ(info.Width, 16u);
    EXPECT_EQ(info.Height, 8u);
    EXPECT_EQ(info.HardwareWidth, 16u);
    EXPECT_EQ(info.HardwareHeight, 8u);

    glBindFramebuffer(GL_FRAMEBUFFER, fbo.GetGLID());
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    GLint type = 0, name = 0, depthType = 0, depthName = 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                          GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                          GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT,
                                          GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &depthType);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT,
                                          GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &depthName);
    EXPECT_EQ(type, GL_TEXTURE);
    EXPECT_EQ(static_cast<GLuint>(name), info.Handle);
    EXPECT_EQ(depthType, GL_RENDERBUFFER);

    glBindTexture(GL_TEXTURE_2D, info.Handle);
    GLint format = 0, width = 0, level1Width = -1, minFilter = 0, magFilter = 0, wrapS = 0, wrapT = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &level1Width);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrapS);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrapT);
    EXPECT_EQ(format, GL_RGBA16F);
    EXPECT_EQ(width, 16);
    EXPECT_EQ(level1Width, 0); // level 0 only
    EXPECT_EQ(minFilter, GL_LINEAR);
    EXPECT_EQ(magFilter, GL_LINEAR);
    EXPECT_EQ(wrapS, GL_CLAMP_TO_EDGE);
    EXPECT_EQ(wrapT, GL_CLAMP_TO_EDGE);

    glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(depthName));
    GLint depthFormat = 0, depthBits = 0;
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_INTERNAL_FORMAT, &depthFormat);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_DEPTH_SIZE, &depthBits);
    EXPECT_EQ(depthFormat, GL_DEPTH_COMPONENT24);
    EXPECT_EQ(depthBits, 24);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);

    const GLuint fboName = fbo.GetGLID();
    fbo.Release();
    EXPECT_EQ(glIsFramebuffer(fboName), GL_FALSE);
    EXPECT_EQ(glIsTexture(info.Handle), GL_FALSE);
    EXPECT_EQ(glIsRenderbuffer(static_cast<GLuint>(depthName)), GL_FALSE);
    EXPECT_EQ(fbo.GetGLID(), 0u);
    EXPECT_EQ(fbo.GetWidth(), 0);
    EXPECT_EQ(fbo.GetHeight(), 0);
    EXPECT_EQ(fbo.GetTextureInfo().Handle, 0u);
    fbo.Release();
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, outer[0]);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, outer[1]);
}

TEST_F(FfglFbo, DefaultFormatIsRgba8AndASecondInitialiseChangesNothing) {
    ffglex::FFGLFBO fbo;
    ASSERT_TRUE(fbo.Initialise(4, 4));
    const GLuint name = fbo.GetGLID();
    const GLuint texture = fbo.GetTextureInfo().Handle;
    EXPECT_FALSE(fbo.Initialise(8, 2, GL_RGBA32F));
    EXPECT_EQ(fbo.GetGLID(), name);
    EXPECT_EQ(fbo.GetTextureInfo().Handle, texture);
    EXPECT_EQ(fbo.GetWidth(), 4);
    EXPECT_EQ(fbo.GetHeight(), 4);
    ExpectOuterBindings();

    glBindTexture(GL_TEXTURE_2D, texture);
    GLint format = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    EXPECT_EQ(format, GL_RGBA8);
    glBindTexture(GL_TEXTURE_2D, outerTexture);
    fbo.Release();
}

// A side of Limit is the smaller of the texture and renderbuffer limits;
// PastLimit is one more.
constexpr GLsizei Limit = -1;
constexpr GLsizei PastLimit = -2;

struct SizeCase {
    const char* what;
    GLsizei width;
    GLsizei height;
    bool allocates;
};
// A case is shown by its name, not by its bytes.
void PrintTo(const SizeCase& c, std::ostream* os) {
    *os << c.what;
}

class FfglFboSize : public FfglFbo, public testing::WithParamInterface<SizeCase> {};

TEST_P(FfglFboSize, AllocatesUpToTheLimitAndRefusesPastItWithoutAGlError) {
    const GLint limit = std::min(Integer(GL_MAX_TEXTURE_SIZE), Integer(GL_MAX_RENDERBUFFER_SIZE));
    auto side = [&](GLsizei s) { return s == Limit ? limit : s == PastLimit ? limit + 1 : s; };
    const GLsizei w = side(GetParam().width);
    const GLsizei h = side(GetParam().height);
    ffglex::FFGLFBO fbo;
    if (GetParam().allocates) {
        ASSERT_TRUE(fbo.Initialise(w, h, GL_RGBA16F)) << w << " x " << h;
        EXPECT_NE(fbo.GetGLID(), 0u);
        EXPECT_NE(fbo.GetTextureInfo().Handle, 0u);
        EXPECT_EQ(fbo.GetWidth(), w);
        EXPECT_EQ(fbo.GetHeight(), h);
        ExpectOuterBindings();
        fbo.Release();
        return;
    }
    EXPECT_FALSE(fbo.Initialise(w, h, GL_RGBA16F));
    EXPECT_EQ(fbo.GetGLID(), 0u);
    EXPECT_EQ(fbo.GetTextureInfo().Handle, 0u);
    EXPECT_EQ(fbo.GetWidth(), 0);
    EXPECT_EQ(fbo.GetHeight(), 0);
    ExpectOuterBindings();
    // Still usable at a sane size afterwards.
    EXPECT_TRUE(fbo.Initialise(2, 2, GL_RGBA16F));
    fbo.Release();
}

INSTANTIATE_TEST_SUITE_P(
    Limits, FfglFboSize,
    testing::Values(SizeCase{"WidthAtLimit", Limit, 1, true}, SizeCase{"HeightAtLimit", 1, Limit, true},
                    SizeCase{"WidthPastLimit", PastLimit, 4, false},
                    SizeCase{"HeightPastLimit", 4, PastLimit, false},
                    SizeCase{"BothPastLimit", PastLimit, PastLimit, false},
                    SizeCase{"ZeroWidth", 0, 4, false}, SizeCase{"ZeroHeight", 4, 0, false},
                    SizeCase{"Negative", -5, 4, false}),
    [](const testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.what); });

TEST_F(FfglFbo, IncompleteTargetIsReleasedWhole) {
    // RGB9_E5 is a texture format but not colour-renderable.
    ffglex::FFGLFBO fbo;
    EXPECT_FALSE(fbo.Initialise(4, 4, GL_RGB9_E5));
    EXPECT_EQ(fbo.GetGLID(), 0u);
    EXPECT_EQ(fbo.GetTextureInfo().Handle, 0u);
    EXPECT_EQ(fbo.GetWidth(), 0);
    ExpectOuterBindings();
    EXPECT_TRUE(fbo.Initialise(4, 4, GL_RGBA8));
    fbo.Release();
}

// ---- Scoped bindings ------------------------------------------------------

TEST_F(FfglScopes, FboBindingRevertsDrawAndReadBindings) {
    GLuint fbos[4];
    glGenFramebuffers(4, fbos);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbos[0]);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbos[1]);
    {
        ffglex::ScopedFBOBinding scope(fbos[2], ffglex::RB_REVERT);
        EXPECT_EQ(Integer(GL_DRAW_FRAMEBUFFER_BINDING), static_cast<GLint>(fbos[2]));
        EXPECT_EQ(Integer(GL_READ_FRAMEBUFFER_BINDING), static_cast<GLint>(fbos[2]));
        scope.EndScope();
        EXPECT_EQ(Integer(GL_DRAW_FRAMEBUFFER_BINDING), static_cast<GLint>(fbos[0]));
        EXPECT_EQ(Integer(GL_READ_FRAMEBUFFER_BINDING), static_cast<GLint>(fbos[1]));
        // Ended: neither a second EndScope nor the destructor binds again.
        glBindFramebuffer(GL_FRAMEBUFFER, fbos[3]);
        scope.EndScope();
        EXPECT_EQ(Integer(GL_DRAW_FRAMEBUFFER_BINDING), static_cast<GLint>(fbos[3]));
    }
    EXPECT_EQ(Integer(GL_DRAW_FRAMEBUFFER_BINDING), static_cast<GLint>(fbos[3]));
    { ffglex::ScopedFBOBinding scope(fbos[2], ffglex::RB_REVERT); }
    EXPECT_EQ(Integer(GL_DRAW_FRAMEBUFFER_BINDING), static_cast<GLint>(fbos[3]));
    EXPECT_EQ(Integer(GL_READ_FRAMEBUFFER_BINDING), static_cast<GLint>(fbos[3]));
    {
        ffglex::ScopedFBOBinding scope(fbos[2], ffglex::RB_UNBIND);
        EXPECT_EQ(Integer(GL_DRAW_FRAMEBUFFER_BINDING), static_cast<GLint>(fbos[2]));
    }
    EXPECT_EQ(Integer(GL_DRAW_FRAMEBUFFER_BINDING), 0);
    EXPECT_EQ(Integer(GL_READ_FRAMEBUFFER_BINDING), 0);
    glDeleteFramebuffers(4, fbos);
}

// The shader, sampler and texture scopes share one rule: the end goes to the
// default (program 0, unit 0, texture 0), not back to what was bound before;
// an ended scope binds nothing again, neither by a second EndScope nor by its
// destructor; a scope left open ends at its destructor.
class AnyScope {
  public:
    virtual ~AnyScope() = default;
    virtual void EndScope() = 0;
};

template <class Scope> class Held : public AnyScope {
  public:
    explicit Held(GLuint name) : scope(name) {}
    void EndScope() override { scope.EndScope(); }

  private:
    Scope scope;
};

template <class Scope> std::unique_ptr<AnyScope> Open(GLuint name) {
    return std::make_unique<Held<Scope>>(name);
}

// Bound before the scope, bound by it, bound by the caller between the two
// EndScope calls, and bound by a second scope left to its destructor.
struct ScopeNames {
    GLuint outer, inner, other, last;
};

struct ScopeKind {
    const char* what;
    GLenum query;
    GLint base; // what the query answers for name 0
    void (*bind)(GLuint);
    std::unique_ptr<AnyScope> (*open)(GLuint);
    ScopeNames (*make)();
    void (*free)(const ScopeNames&);
};
// A case is shown by its name, not by its bytes.
void PrintTo(const ScopeKind& c, std::ostream* os) {
    *os << c.what;
}

const ScopeKind ScopeKinds[] = {
    {"Shader", GL_CURRENT_PROGRAM, 0, [](GLuint p) { glUseProgram(p); }, Open<ffglex::ScopedShaderBinding>,
     [] {
         ffglex::FFGLShader outer, inner;
         EXPECT_TRUE(outer.Compile(QuadVertex, UvFragment));
         EXPECT_TRUE(inner.Compile(QuadVertex, UvFragment));
         // The objects make no GL call when destroyed: the programs live on
         // until the case deletes them.
         const ScopeNames names{outer.GetGLID(), inner.GetGLID(), outer.GetGLID(), inner.GetGLID()};
         return names;
     },
     [](const ScopeNames& n) {
         glDeleteProgram(n.outer);
         glDeleteProgram(n.inner);
     }},
    {"Sampler", GL_ACTIVE_TEXTURE, GL_TEXTURE0, [](GLuint unit) { glActiveTexture(GL_TEXTURE0 + unit); },
     Open<ffglex::ScopedSamplerActivation>,
     [] {
         return ScopeNames{3, 5, 2, 1};
     },
     [](const ScopeNames&) {}},
    {"Texture", GL_TEXTURE_BINDING_2D, 0, [](GLuint t) { glBindTexture(GL_TEXTURE_2D, t); },
     Open<ffglex::Scoped2DTextureBinding>,
     [] {
         GLuint t[3];
         glGenTextures(3, t);
         return ScopeNames{t[0], t[1], t[2], t[1]};
     },
     [](const ScopeNames& n) {
         const GLuint t[3] = {n.outer, n.inner, n.other};
         glDeleteTextures(3, t);
     }},
};

class FfglScopesToDefault : public GlTest, public testing::WithParamInterface<ScopeKind> {};

TEST_P(FfglScopesToDefault, EndAtTheDefaultOnceOnly) {
    const ScopeKind& k = GetParam();
    auto bound = [&] { return Integer(k.query) - k.base; };
    auto is = [](GLuint name) { return static_cast<GLint>(name); };
    const ScopeNames n = k.make();
    k.bind(n.outer);
    {
        const std::unique_ptr<AnyScope> scope = k.open(n.inner);
        EXPECT_EQ(bound(), is(n.inner));
        scope->EndScope();
        EXPECT_EQ(bound(), 0);
        k.bind(n.other);
        scope->EndScope();
        EXPECT_EQ(bound(), is(n.other));
    }
    EXPECT_EQ(bound(), is(n.other));
    { const std::unique_ptr<AnyScope> scope = k.open(n.last); }
    EXPECT_EQ(bound(), 0);
    k.free(n);
}

INSTANTIATE_TEST_SUITE_P(Kinds, FfglScopesToDefault, testing::ValuesIn(ScopeKinds),
                         [](const testing::TestParamInfo<ScopeKind>& info) {
                             return std::string(info.param.what);
                         });

} // namespace
