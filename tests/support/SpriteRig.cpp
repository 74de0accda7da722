// Sprite rig: the real sprite sources around the real prelude, fed from CPU
// fixture state textures. GL objects are made in Init and freed in Release.
#include "support/SpriteRig.h"

#include "shaders/Sprite.h"
#include "support/GpuRig.h"

#include <cstring>

namespace testsupport {

namespace {

void Uniform1(GLuint program, const char* name, float value) {
    glUniform1f(glGetUniformLocation(program, name), value);
}

} // namespace

Target MakeTarget(int width, int height, GLenum internalFormat) {
    Target t;
    t.width = width;
    t.height = height;
    glGenTextures(1, &t.texture);
    glBindTexture(GL_TEXTURE_2D, t.texture);
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, GL_RGBA, GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &t.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.texture, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        ReleaseTarget(t);
        return t;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return t;
}

void ReleaseTarget(Target& target) {
    if (target.fbo)
        glDeleteFramebuffers(1, &target.fbo);
    if (target.texture)
        glDeleteTextures(1, &target.texture);
    target = Target{};
}

std::vector<float> ReadTarget(const Target& target) {
    std::vector<float> pixels(static_cast<size_t>(target.width) * target.height * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target.fbo);
    glReadPixels(0, 0, target.width, target.height, GL_RGBA, GL_FLOAT, pixels.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return pixels;
}

bool SpriteRig::Init(std::string* error) {
    const std::vector<const char*> varyings = {"gl_Position", "gl_PointSize", "vCol", "vDir",
                                               "vK",          "vDisc",        "vGl"};
    program = LinkProgram(shaders::SpriteVertexSource, shaders::SpriteFragmentSource, varyings, error);
    if (!program)
        return false;
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &feedback);
    sink = MakeTarget(1, 1, GL_RGBA8);
    glGenTextures(2, state);
    for (int i = 0; i < 2; ++i) {
        texels[i].assign(static_cast<size_t>(StateSize) * StateSize * 4, 0.0f);
        glBindTexture(GL_TEXTURE_2D, state[i]);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, StateSize, StateSize, 0, GL_RGBA, GL_FLOAT,
                     texels[i].data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    return true;
}

void SpriteRig::Release() {
    if (program)
        glDeleteProgram(program);
    program = 0;
    if (vao)
        glDeleteVertexArrays(1, &vao);
    vao = 0;
    if (feedback)
        glDeleteBuffers(1, &feedback);
    feedback = 0;
    ReleaseTarget(sink);
    if (state[0])
        glDeleteTextures(2, state);
    state[0] = state[1] = 0;
}

void SpriteRig::SetFlakes(const std::vector<reference::FlakeTexels>& flakes, int first) {
    for (auto& t : texels)
        std::fill(t.begin(), t.end(), 0.0f);
    for (size_t i = 0; i < flakes.size(); ++i) {
        const size_t at = (static_cast<size_t>(first) + i) * 4;
        std::memcpy(&texels[0][at], flakes[i].s0.data(), 4 * sizeof(float));
        std::memcpy(&texels[1][at], flakes[i].s1.data(), 4 * sizeof(float));
    }
    for (int i = 0; i < 2; ++i) {
        glBindTexture(GL_TEXTURE_2D, state[i]);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, StateSize, StateSize, GL_RGBA, GL_FLOAT, texels[i].data());
    }
    glBindTexture(GL_TEXTURE_2D, 0);
}

void SpriteRig::SetUniforms(const reference::SpriteUniforms& u) {
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "S0"), 0);
    glUniform1i(glGetUniformLocation(program, "S1"), 1);
    Uniform1(program, "Aspect", u.Aspect);
    Uniform1(program, "YS", u.YS);
    // The sprite stage never reads YD; a value off the world frame's would show if it did.
    Uniform1(program, "YD", 123.0f);
    Uniform1(program, "DepthK", u.DepthK);
    Uniform1(program, "SizePx", u.SizePx);
    Uniform1(program, "SizeSpd", u.SizeSpd);
    Uniform1(program, "Gain", u.Gain);
    Uniform1(program, "Sparkle", u.Sparkle);
    Uniform1(program, "Time", u.Time);
    Uniform1(program, "MaxPt", u.MaxPt);
    Uniform1(program, "HalfH", u.HalfH);
    glUniform3f(glGetUniformLocation(program, "Colour"), u.Colour[0], u.Colour[1], u.Colour[2]);
    glUseProgram(0);
}

void SpriteRig::BindProgram() const {
    glUseProgram(program);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, state[1]);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, state[0]);
}

void SpriteRig::UnbindProgram() const {
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glUseProgram(0);
}

std::vector<reference::SpriteVertex> SpriteRig::Capture(int first, int count) {
    constexpr int floats = 13;
    static_assert(sizeof(reference::SpriteVertex) == floats * sizeof(float), "interleaved layout");
    glBindBuffer(GL_TRANSFORM_FEEDBACK_BUFFER, feedback);
    glBufferData(GL_TRANSFORM_FEEDBACK_BUFFER, static_cast<GLsizeiptr>(count) * floats * sizeof(float),
                 nullptr, GL_STREAM_READ);
    glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, feedback);

    // Even with the rasteriser off a draw needs a complete framebuffer, and a
    // surfaceless context has none of its own.
    glBindFramebuffer(GL_FRAMEBUFFER, sink.fbo);
    BindProgram();
    glBindVertexArray(vao);
    glEnable(GL_RASTERIZER_DISCARD);
    glBeginTransformFeedback(GL_POINTS);
    glDrawArrays(GL_POINTS, first, count);
    glEndTransformFeedback();
    glDisable(GL_RASTERIZER_DISCARD);
    glBindVertexArray(0);
    UnbindProgram();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    std::vector<reference::SpriteVertex> out(static_cast<size_t>(count));
    glGetBufferSubData(GL_TRANSFORM_FEEDBACK_BUFFER, 0,
                       static_cast<GLsizeiptr>(count) * floats * sizeof(float), out.data());
    glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, 0);
    glBindBuffer(GL_TRANSFORM_FEEDBACK_BUFFER, 0);
    return out;
}

void SpriteRig::Draw(const Target& target, int first, int count, const DrawOptions& options) {
    glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
    glViewport(0, 0, target.width, target.height);
    glClearColor(options.clear[0], options.clear[1], options.clear[2], options.clear[3]);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    BindProgram();
    glEnable(GL_PROGRAM_POINT_SIZE);
    if (options.additive) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
    }
    glBindVertexArray(vao);
    glDrawArrays(GL_POINTS, first, count);
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ZERO);
    glDisable(GL_PROGRAM_POINT_SIZE);
    UnbindProgram();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

} // namespace testsupport
