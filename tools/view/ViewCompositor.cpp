// The source is read with texelFetch at the window pixel, so the plug-in's
// pixels reach the window unfiltered; the checkerboard is anchored to each
// instance's corner so twins show the same pattern.
#include "tools/view/ViewCompositor.h"

#include "host/GlProgram.h"

#include <GL/glew.h>

#include <vector>

namespace tools::view {

namespace {

const char* const VertexSource = R"(#version 410 core
out vec2 vUv;
void main() {
    // One triangle that covers the viewport.
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* const FragmentSource = R"(#version 410 core
uniform sampler2D Source;
uniform sampler2D Backdrop;
uniform int Mode;
uniform vec4 Cover;
uniform vec2 Origin;
// The dark and light greys and the square's side of the one checkerboard.
uniform vec3 Checker;
in vec2 vUv;
out vec4 Colour;
void main() {
    ivec2 texel = ivec2(gl_FragCoord.xy - Origin);
    vec4 src = texelFetch(Source, texel, 0);
    vec3 bg = vec3(0.0);
    if (Mode == 0) {
        vec2 c = floor(vec2(texel) / Checker.z);
        bg = vec3(mod(c.x + c.y, 2.0) < 0.5 ? Checker.x : Checker.y);
    } else if (Mode == 2) {
        vec2 p = vUv * Cover.xy + Cover.zw;
        // Picture rows are stored top first.
        bg = texture(Backdrop, vec2(p.x, 1.0 - p.y)).rgb;
    }
    // A float target may hold values outside 0..1.
    float a = clamp(src.a, 0.0, 1.0);
    Colour = vec4(clamp(src.rgb + (1.0 - a) * bg, 0.0, 1.0), 1.0);
}
)";

} // namespace

bool ViewCompositor::Create(const Picture* picture, std::string* error) {
    Release();
    std::string log;
    program = host::LinkProgram(VertexSource, FragmentSource, &log);
    if (!program) {
        if (error)
            *error = "compositor " + log;
        return false;
    }
    modeLocation = glGetUniformLocation(program, "Mode");
    coverLocation = glGetUniformLocation(program, "Cover");
    originLocation = glGetUniformLocation(program, "Origin");
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "Source"), 0);
    glUniform1i(glGetUniformLocation(program, "Backdrop"), 1);
    glUniform3f(glGetUniformLocation(program, "Checker"), common::CheckerDark / 255.0f,
                common::CheckerLight / 255.0f, static_cast<float>(common::CheckerSquare));
    glUseProgram(0);

    glGenVertexArrays(1, &vertexArray);

    if (picture && picture->width > 0 && picture->height > 0) {
        glGenTextures(1, &pictureTexture);
        glBindTexture(GL_TEXTURE_2D, pictureTexture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Rows of any width: RGBA8 rows are 4-byte aligned already.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, picture->width, picture->height, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, picture->pixels.data());
        // A large photo shrunk into a small window would shimmer without mips.
        glGenerateMipmap(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, 0);
        pictureSize = common::Size{picture->width, picture->height};
    }
    return true;
}

void ViewCompositor::Release() {
    if (program) {
        glDeleteProgram(program);
        program = 0;
    }
    if (vertexArray) {
        glDeleteVertexArrays(1, &vertexArray);
        vertexArray = 0;
    }
    if (pictureTexture) {
        glDeleteTextures(1, &pictureTexture);
        pictureTexture = 0;
    }
    pictureSize = common::Size{};
}

void ViewCompositor::Draw(const common::Rect& rect, unsigned int sourceTexture,
                          common::Background background) const {
    if (!program || rect.width <= 0 || rect.height <= 0)
        return;
    int mode = 0;
    if (background == common::Background::Black ||
        (background == common::Background::Picture && !pictureTexture))
        mode = 1;
    else if (background == common::Background::Picture)
        mode = 2;
    const Cover cover = CoverPicture(common::Size{rect.width, rect.height}, pictureSize);

    glViewport(rect.x, rect.y, rect.width, rect.height);
    glUseProgram(program);
    glUniform1i(modeLocation, mode);
    glUniform4f(coverLocation, cover.scaleX, cover.scaleY, cover.offsetX, cover.offsetY);
    glUniform2f(originLocation, static_cast<float>(rect.x), static_cast<float>(rect.y));
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, mode == 2 ? pictureTexture : 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, sourceTexture);
    glBindVertexArray(vertexArray);
    glDrawArrays(GL_TRIANGLES, 0, 3);

    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glUseProgram(0);
}

} // namespace tools::view
