// The reference programs draw a two-triangle quad from gl_VertexID, so they
// need no buffer. The thirteen-read pass scales its two rings of taps and their
// mip levels with the shorter side, as the composite's pixel scale does
// (levels about 2.3 and 3.7 at 1080 lines), with trilinear filtering.
#include "bench/kit/Reference.h"

#include "host/GlProgram.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace bench::kit {

namespace {

const char* const QuadVertex = R"(#version 410 core
const vec2 corners[6] = vec2[6](vec2(-1, -1), vec2(1, -1), vec2(1, 1), vec2(-1, -1), vec2(1, 1), vec2(-1, 1));
void main() {
    gl_Position = vec4(corners[gl_VertexID], 0.0, 1.0);
}
)";

const char* const CopyFragment = R"(#version 410 core
uniform sampler2D Src;
uniform vec2 Texel;
out vec4 fragColor;
void main() {
    fragColor = texture(Src, gl_FragCoord.xy * Texel);
}
)";

const char* const ThirteenFragment = R"(#version 410 core
uniform sampler2D Src;
uniform vec2 Texel;
uniform vec2 Ring[6];
uniform float Px;
uniform float Lod1;
uniform float Lod2;
out vec4 fragColor;
void main() {
    vec2 uv = gl_FragCoord.xy * Texel;
    vec4 c = texture(Src, uv);
    vec4 g = vec4(0.0);
    for (int i = 0; i < 6; ++i) {
        g += textureLod(Src, uv + Ring[i] * 5.0 * Px, Lod1) * 0.55;
        g += textureLod(Src, uv + Ring[i] * 13.0 * Px, Lod2) * 0.45;
    }
    fragColor = c + g / 6.0;
}
)";

GLuint Link(const char* fragment, std::string* error) {
    std::string log;
    const GLuint program = host::LinkProgram(QuadVertex, fragment, &log);
    if (!program && error)
        *error = "reference program: " + log;
    return program;
}

} // namespace

bool ReferencePasses::Create(int w, int h, std::string* error) {
    Release();
    width = w;
    height = h;
    copyProgram = Link(CopyFragment, error);
    thirteenProgram = copyProgram ? Link(ThirteenFragment, error) : 0;
    if (!thirteenProgram) {
        Release();
        return false;
    }
    glGenVertexArrays(1, &vertexArray);

    // Some light in the source so that no stage can skip work on zeros.
    glGenTextures(1, &source);
    glBindTexture(GL_TEXTURE_2D, source);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, w, h, 0, GL_RGBA, GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, source, 0);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (complete) {
        const GLfloat light[4] = {0.25f, 0.5f, 0.75f, 0.0f};
        glClearBufferfv(GL_COLOR, 0, light);
        glGenerateMipmap(GL_TEXTURE_2D);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    glBindTexture(GL_TEXTURE_2D, 0);
    if (!complete) {
        if (error)
            *error = "reference source texture cannot be drawn into at " + std::to_string(w) + " x " +
                     std::to_string(h);
        Release();
        return false;
    }

    const GLfloat texel[2] = {1.0f / static_cast<float>(w), 1.0f / static_cast<float>(h)};
    std::vector<GLfloat> ring;
    for (int i = 0; i < 6; ++i) {
        const double angle = i * 1.0472 + 0.3;
        ring.push_back(static_cast<GLfloat>(std::cos(angle) * texel[0] * 0.6));
        ring.push_back(static_cast<GLfloat>(std::sin(angle) * texel[1] * 0.6));
    }
    for (GLuint program : {copyProgram, thirteenProgram}) {
        glUseProgram(program);
        glUniform1i(glGetUniformLocation(program, "Src"), 0);
        glUniform2fv(glGetUniformLocation(program, "Texel"), 1, texel);
    }
    glUniform2fv(glGetUniformLocation(thirteenProgram, "Ring"), 6, ring.data());
    const float px = static_cast<float>(std::min(w, h)) / 1080.0f;
    glUniform1f(glGetUniformLocation(thirteenProgram, "Px"), px);
    glUniform1f(glGetUniformLocation(thirteenProgram, "Lod1"), std::log2(std::max(5.0f * px, 1.0f)));
    glUniform1f(glGetUniformLocation(thirteenProgram, "Lod2"), std::log2(std::max(13.0f * px, 1.0f)));
    glUseProgram(0);
    return true;
}

void ReferencePasses::Release() {
    if (copyProgram)
        glDeleteProgram(copyProgram);
    if (thirteenProgram)
        glDeleteProgram(thirteenProgram);
    if (vertexArray)
        glDeleteVertexArrays(1, &vertexArray);
    if (source)
        glDeleteTextures(1, &source);
    copyProgram = thirteenProgram = vertexArray = source = 0;
    width = height = 0;
}

void ReferencePasses::Empty(const host::Framebuffer& target) const {
    glBindFramebuffer(GL_FRAMEBUFFER, target.Name());
    glViewport(0, 0, target.Width(), target.Height());
}

void ReferencePasses::Draw(unsigned int program, const host::Framebuffer& target) const {
    glBindFramebuffer(GL_FRAMEBUFFER, target.Name());
    glViewport(0, 0, target.Width(), target.Height());
    glUseProgram(program);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, source);
    glBindVertexArray(vertexArray);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glUseProgram(0);
}

void ReferencePasses::Copy(const host::Framebuffer& target) const {
    Draw(copyProgram, target);
}

void ReferencePasses::Thirteen(const host::Framebuffer& target) const {
    Draw(thirteenProgram, target);
}

void MeasureReferenceFrames(FrameTimer& timer, const ReferencePasses& passes, const host::Framebuffer& target,
                            ReferenceSamples& samples) {
    samples.empty.push_back(timer.Measure([&] { passes.Empty(target); }));
    samples.copy.push_back(timer.Measure([&] { passes.Copy(target); }));
    samples.thirteen.push_back(timer.Measure([&] { passes.Thirteen(target); }));
}

} // namespace bench::kit
