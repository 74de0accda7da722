#include "LeftoverRows.h"

#include "HabitFrames.h"
#include "host/HostLeftovers.h"

#include <GL/glew.h>

namespace habits {

namespace {

// The layer's box in the host's target when the host scissors to it.
constexpr GLint BoxX = 37, BoxY = 23, BoxWidth = 80, BoxHeight = 50;
constexpr int SamplerUnits = 8;

std::string Expect(bool held, const char* what) {
    return held ? std::string() : std::string(what);
}

GLint Integer(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

// Sampler objects with NEAREST filters and REPEAT wrapping, kept for the test.
std::vector<GLuint>& HostSamplers() {
    static std::vector<GLuint> samplers;
    if (samplers.empty())
        samplers = host::MakeHostSamplers(SamplerUnits);
    return samplers;
}

GLuint unpackBuffer = 0;

GLuint HostUnpackBuffer() {
    GLuint& buffer = unpackBuffer;
    if (!buffer) {
        glGenBuffers(1, &buffer);
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, buffer);
        glBufferData(GL_PIXEL_UNPACK_BUFFER, 16, nullptr, GL_STATIC_DRAW);
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    }
    return buffer;
}

// Blending on: additive, with MAX as the equation; the host target is
// cleared before each frame so that the composite lands on zero, where
// (ONE, ONE) and MAX both give the plain frame.
void LeaveBlending() {
    const GLfloat zero[4] = {0, 0, 0, 0};
    glClearBufferfv(GL_COLOR, 0, zero);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glBlendEquation(GL_MAX);
}

std::string CheckBlending(const char* call) {
    // A frame's sprite pass ends with blending off.
    const bool frame = std::string(call) == StepFrame;
    const bool on = glIsEnabled(GL_BLEND);
    const bool func = frame ? Integer(GL_BLEND_SRC_RGB) == GL_ONE && Integer(GL_BLEND_DST_RGB) == GL_ZERO
                            : Integer(GL_BLEND_SRC_RGB) == GL_ONE && Integer(GL_BLEND_DST_RGB) == GL_ONE;
    return Expect(on != frame && func && Integer(GL_BLEND_EQUATION_RGB) == GL_MAX,
                  frame ? "blending not off with (ONE, ZERO) and the host's equation"
                        : "blending not as found");
}

void ResetBlending() {
    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ZERO);
    glBlendEquation(GL_FUNC_ADD);
}

void LeaveSamplers() {
    for (int unit = 0; unit < SamplerUnits; ++unit)
        glBindSampler(static_cast<GLuint>(unit), HostSamplers()[static_cast<size_t>(unit)]);
}

std::string CheckSamplers(const char*) {
    bool held = true;
    for (int unit = 0; unit < SamplerUnits; ++unit) {
        glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
        held = held &&
               static_cast<GLuint>(Integer(GL_SAMPLER_BINDING)) == HostSamplers()[static_cast<size_t>(unit)];
    }
    glActiveTexture(GL_TEXTURE0);
    return Expect(held, "sampler bindings not as found");
}

void ResetSamplers() {
    for (int unit = 0; unit < SamplerUnits; ++unit)
        glBindSampler(static_cast<GLuint>(unit), 0);
}

} // namespace

std::vector<Row> LeftoverRows() {
    std::vector<Row> rows;
    rows.push_back({"scissor on, the layer's box", Shows::InsideBoxOnly,
                    [] {
                        glEnable(GL_SCISSOR_TEST);
                        glScissor(BoxX, BoxY, BoxWidth, BoxHeight);
                    },
                    [](const char*) {
                        GLint box[4] = {};
                        glGetIntegerv(GL_SCISSOR_BOX, box);
                        return Expect(glIsEnabled(GL_SCISSOR_TEST) && box[0] == BoxX && box[2] == BoxWidth,
                                      "scissor not as found");
                    },
                    [] { glDisable(GL_SCISSOR_TEST); }});
    rows.push_back({"scissor on, the whole target", Shows::Plain,
                    [] {
                        glEnable(GL_SCISSOR_TEST);
                        glScissor(0, 0, FrameWidth, FrameHeight);
                    },
                    [](const char*) { return Expect(glIsEnabled(GL_SCISSOR_TEST), "scissor not as found"); },
                    [] { glDisable(GL_SCISSOR_TEST); }});
    rows.push_back(
        {"blending on, (ONE, ONE), MAX", Shows::Plain, LeaveBlending, CheckBlending, ResetBlending});
    rows.push_back({"colour mask with alpha off", Shows::NoAlpha,
                    [] { glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE); },
                    [](const char*) {
                        GLboolean mask[4] = {};
                        glGetBooleanv(GL_COLOR_WRITEMASK, mask);
                        return Expect(mask[0] && mask[1] && mask[2] && !mask[3], "colour mask not as found");
                    },
                    [] { glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE); }});
    rows.push_back({"face culling on, clockwise front faces", Shows::Plain,
                    [] {
                        glEnable(GL_CULL_FACE);
                        glFrontFace(GL_CW);
                    },
                    [](const char*) {
                        return Expect(glIsEnabled(GL_CULL_FACE) && Integer(GL_FRONT_FACE) == GL_CW,
                                      "culling not as found");
                    },
                    [] {
                        glDisable(GL_CULL_FACE);
                        glFrontFace(GL_CCW);
                    }});
    rows.push_back({"a pixel-unpack buffer bound", Shows::Plain,
                    [] { glBindBuffer(GL_PIXEL_UNPACK_BUFFER, HostUnpackBuffer()); },
                    [](const char*) {
                        return Expect(static_cast<GLuint>(Integer(GL_PIXEL_UNPACK_BUFFER_BINDING)) ==
                                          HostUnpackBuffer(),
                                      "pixel-unpack buffer not as found");
                    },
                    [] { glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0); }});
    rows.push_back({"sampler objects (NEAREST, REPEAT) on units 0-7", Shows::Plain, LeaveSamplers,
                    CheckSamplers, ResetSamplers});
    rows.push_back({"sRGB encoding on", Shows::Plain, [] { glEnable(GL_FRAMEBUFFER_SRGB); },
                    [](const char*) { return Expect(glIsEnabled(GL_FRAMEBUFFER_SRGB), "sRGB not as found"); },
                    [] { glDisable(GL_FRAMEBUFFER_SRGB); }});
    rows.push_back({"point sprite origin lower left", Shows::Plain,
                    [] { glPointParameteri(GL_POINT_SPRITE_COORD_ORIGIN, GL_LOWER_LEFT); },
                    [](const char*) {
                        return Expect(Integer(GL_POINT_SPRITE_COORD_ORIGIN) == GL_LOWER_LEFT,
                                      "point sprite origin not as found");
                    },
                    [] { glPointParameteri(GL_POINT_SPRITE_COORD_ORIGIN, GL_UPPER_LEFT); }});
    // Everything at once that still shows the plain frame.
    std::vector<Row> each = rows;
    rows.push_back({"all of the above that keep the plain frame", Shows::Plain,
                    [each] {
                        for (const Row& r : each)
                            if (r.shows == Shows::Plain)
                                r.leave();
                    },
                    [each](const char* call) {
                        std::string all;
                        for (const Row& r : each)
                            if (r.shows == Shows::Plain)
                                all += r.check(call);
                        return all;
                    },
                    [each] {
                        for (const Row& r : each)
                            r.reset();
                    }});
    return rows;
}

std::vector<std::uint8_t> AsShown(std::vector<std::uint8_t> plain, Shows shows) {
    for (int y = 0; y < FrameHeight; ++y)
        for (int x = 0; x < FrameWidth; ++x) {
            std::uint8_t* p = &plain[(static_cast<size_t>(y) * FrameWidth + x) * 4];
            const bool inside = x >= BoxX && x < BoxX + BoxWidth && y >= BoxY && y < BoxY + BoxHeight;
            if (shows == Shows::InsideBoxOnly && !inside)
                p[0] = p[1] = p[2] = p[3] = 0;
            if (shows == Shows::NoAlpha)
                p[3] = 0;
        }
    return plain;
}

void ReleaseLeftovers() {
    glDeleteSamplers(SamplerUnits, HostSamplers().data());
    HostSamplers().clear();
    glDeleteBuffers(1, &unpackBuffer);
    unpackBuffer = 0;
}

} // namespace habits
