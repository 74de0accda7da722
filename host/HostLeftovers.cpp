// Undo sets the FFGL default of each piece rather than what Apply found: the
// host under test is a conforming one apart from its one habit.
#include "host/HostLeftovers.h"

#include "host/GlProgram.h"
#include "host/GlState.h"

#include <GL/glew.h>

namespace host {

namespace {

constexpr GLuint SamplerUnits = 8;
constexpr GLsizeiptr UnpackBufferBytes = 1 << 16;

const char* const HostVertex = "#version 410 core\nvoid main() { gl_Position = vec4(0.0); }\n";
const char* const HostFragment = "#version 410 core\nout vec4 colour;\nvoid main() { colour = vec4(1.0); }\n";

// Sampler objects as a wrapper host keeps them for its own layers: NEAREST
// filters and REPEAT wrapping, the opposite of what the plug-in wants.
std::vector<GLuint> MakeHostSamplers(int count) {
    std::vector<GLuint> samplers(static_cast<size_t>(count), 0);
    glGenSamplers(count, samplers.data());
    for (GLuint s : samplers) {
        glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glSamplerParameteri(s, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glSamplerParameteri(s, GL_TEXTURE_WRAP_T, GL_REPEAT);
    }
    return samplers;
}

} // namespace

bool HostLeftovers::Create(Leftover leftover, const FFGLViewportStruct& scissor, std::string* error) {
    Release();
    kind = leftover;
    box = scissor;
    if (kind == Leftover::PixelUnpackBuffer) {
        glGenBuffers(1, &buffer);
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, buffer);
        glBufferData(GL_PIXEL_UNPACK_BUFFER, UnpackBufferBytes, nullptr, GL_STREAM_DRAW);
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    } else if (kind == Leftover::Samplers) {
        samplers = MakeHostSamplers(static_cast<int>(SamplerUnits));
    } else if (kind == Leftover::ProgramAndVao) {
        std::string log;
        program = LinkProgram(HostVertex, HostFragment, &log);
        if (!program) {
            if (error)
                *error = "the host's own program: " + log;
            return false;
        }
        // Bound once here, so it is an object before the name ledger starts.
        glGenVertexArrays(1, &vertexArray);
        glBindVertexArray(vertexArray);
        glBindVertexArray(0);
    }
    return true;
}

void HostLeftovers::Release() {
    if (buffer)
        glDeleteBuffers(1, &buffer);
    buffer = 0;
    if (!samplers.empty())
        glDeleteSamplers(static_cast<GLsizei>(samplers.size()), samplers.data());
    samplers.clear();
    if (program)
        glDeleteProgram(program);
    program = 0;
    if (vertexArray)
        glDeleteVertexArrays(1, &vertexArray);
    vertexArray = 0;
    kind = Leftover::Nothing;
}

void HostLeftovers::Apply() const {
    switch (kind) {
    case Leftover::Nothing:
        break;
    case Leftover::ScissorBox:
        glEnable(GL_SCISSOR_TEST);
        glScissor(static_cast<GLint>(box.x), static_cast<GLint>(box.y), static_cast<GLsizei>(box.width),
                  static_cast<GLsizei>(box.height));
        break;
    case Leftover::Blending:
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        break;
    case Leftover::BlendingMax:
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
        glBlendEquation(GL_MAX);
        break;
    case Leftover::ColourMaskAlphaOff:
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
        break;
    case Leftover::CullingClockwise:
        glEnable(GL_CULL_FACE);
        glFrontFace(GL_CW);
        break;
    case Leftover::FramebufferSrgb:
        glEnable(GL_FRAMEBUFFER_SRGB);
        break;
    case Leftover::PixelUnpackBuffer:
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, buffer);
        break;
    case Leftover::Samplers:
        for (GLuint unit = 0; unit < samplers.size(); ++unit)
            glBindSampler(unit, samplers[unit]);
        break;
    case Leftover::ActiveTextureUnit:
        glActiveTexture(GL_TEXTURE5);
        break;
    case Leftover::ProgramAndVao:
        glUseProgram(program);
        glBindVertexArray(vertexArray);
        break;
    case Leftover::PointSpriteOrigin:
        glPointParameteri(GL_POINT_SPRITE_COORD_ORIGIN, GL_LOWER_LEFT);
        break;
    }
}

namespace {

bool BlendIs(GLenum src, GLenum dst, GLenum srcAlpha, GLenum dstAlpha, GLenum equation) {
    return glIsEnabled(GL_BLEND) && GlInteger(GL_BLEND_SRC_RGB) == static_cast<int>(src) &&
           GlInteger(GL_BLEND_DST_RGB) == static_cast<int>(dst) &&
           GlInteger(GL_BLEND_SRC_ALPHA) == static_cast<int>(srcAlpha) &&
           GlInteger(GL_BLEND_DST_ALPHA) == static_cast<int>(dstAlpha) &&
           GlInteger(GL_BLEND_EQUATION_RGB) == static_cast<int>(equation) &&
           GlInteger(GL_BLEND_EQUATION_ALPHA) == static_cast<int>(equation);
}

// Each unit's sampler binding, read through the active unit, which is put back.
bool SamplersBound(const std::vector<unsigned int>& samplers) {
    const GLint active = GlInteger(GL_ACTIVE_TEXTURE);
    bool held = true;
    for (GLuint unit = 0; unit < samplers.size(); ++unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        held = held && GlBinding(GL_SAMPLER_BINDING) == samplers[unit];
    }
    glActiveTexture(static_cast<GLenum>(active));
    return held;
}

std::string Unless(bool held, const char* what) {
    return held ? std::string() : std::string(what) + " not as found";
}

} // namespace

std::string HostLeftovers::NotAsLeft() const {
    switch (kind) {
    case Leftover::Nothing:
        return {};
    case Leftover::ScissorBox: {
        GLint set[4] = {};
        glGetIntegerv(GL_SCISSOR_BOX, set);
        return Unless(glIsEnabled(GL_SCISSOR_TEST) && set[0] == static_cast<GLint>(box.x) &&
                          set[1] == static_cast<GLint>(box.y) && set[2] == static_cast<GLint>(box.width) &&
                          set[3] == static_cast<GLint>(box.height),
                      "scissor");
    }
    case Leftover::Blending:
        return Unless(
            BlendIs(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_FUNC_ADD),
            "blending");
    case Leftover::BlendingMax:
        return Unless(BlendIs(GL_ONE, GL_ONE, GL_ONE, GL_ONE, GL_MAX), "blending");
    case Leftover::ColourMaskAlphaOff: {
        GLboolean mask[4] = {};
        glGetBooleanv(GL_COLOR_WRITEMASK, mask);
        return Unless(mask[0] && mask[1] && mask[2] && !mask[3], "colour mask");
    }
    case Leftover::CullingClockwise:
        return Unless(glIsEnabled(GL_CULL_FACE) && GlInteger(GL_FRONT_FACE) == GL_CW, "culling");
    case Leftover::FramebufferSrgb:
        return Unless(glIsEnabled(GL_FRAMEBUFFER_SRGB), "sRGB");
    case Leftover::PixelUnpackBuffer:
        return Unless(GlBinding(GL_PIXEL_UNPACK_BUFFER_BINDING) == buffer, "pixel-unpack buffer");
    case Leftover::Samplers:
        return Unless(SamplersBound(samplers), "sampler bindings");
    case Leftover::ActiveTextureUnit:
        return Unless(GlInteger(GL_ACTIVE_TEXTURE) == GL_TEXTURE5, "active texture unit");
    case Leftover::ProgramAndVao:
        return Unless(GlBinding(GL_CURRENT_PROGRAM) == program &&
                          GlBinding(GL_VERTEX_ARRAY_BINDING) == vertexArray,
                      "program and vertex array");
    case Leftover::PointSpriteOrigin:
        return Unless(GlInteger(GL_POINT_SPRITE_COORD_ORIGIN) == GL_LOWER_LEFT, "point sprite origin");
    }
    return {};
}

void HostLeftovers::Undo() const {
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ZERO);
    glBlendEquation(GL_FUNC_ADD);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glDisable(GL_FRAMEBUFFER_SRGB);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    for (GLuint unit = 0; unit < samplers.size(); ++unit)
        glBindSampler(unit, 0);
    glActiveTexture(GL_TEXTURE0);
    glUseProgram(0);
    glBindVertexArray(0);
    glPointParameteri(GL_POINT_SPRITE_COORD_ORIGIN, GL_UPPER_LEFT);
}

} // namespace host
