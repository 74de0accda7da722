// Undo sets the FFGL default of each piece rather than what Apply found: the
// host under test is a conforming one apart from its one habit.
#include "host/HostLeftovers.h"

#include "host/GlProgram.h"

#include <GL/glew.h>

namespace host {

namespace {

constexpr GLuint SamplerUnits = 8;
constexpr GLsizeiptr UnpackBufferBytes = 1 << 16;

const char* const HostVertex = "#version 410 core\nvoid main() { gl_Position = vec4(0.0); }\n";
const char* const HostFragment = "#version 410 core\nout vec4 colour;\nvoid main() { colour = vec4(1.0); }\n";

} // namespace

std::vector<unsigned int> MakeHostSamplers(int count) {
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

bool HostLeftovers::Create(Leftover leftover, const FFGLViewportStruct& box, std::string* error) {
    Release();
    kind = leftover;
    viewport = box;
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
        glScissor(static_cast<GLint>(viewport.x), static_cast<GLint>(viewport.y),
                  static_cast<GLsizei>(viewport.width), static_cast<GLsizei>(viewport.height));
        break;
    case Leftover::Blending:
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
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

void HostLeftovers::Undo() const {
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ZERO);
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
