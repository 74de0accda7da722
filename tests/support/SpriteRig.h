// Test rig for the flake sprite program: builds it from the real sources,
// holds a pair of 512x512 RGBA32F state textures filled from fixture flakes,
// captures the vertex stage by transform feedback and renders sprites into
// float targets. Needs the test context current; Release frees everything.
#pragma once

#include "reference/Simulation.h"
#include "reference/Sprite.h"

#include <GL/glew.h>

#include <string>
#include <vector>

namespace testsupport {

// A colour texture with its framebuffer, of one level unless mips are made later.
struct Target {
    GLuint texture = 0;
    GLuint fbo = 0;
    int width = 0;
    int height = 0;
};
Target MakeTarget(int width, int height, GLenum internalFormat);
void ReleaseTarget(Target& target);
// The RGBA floats of level 0, bottom row first.
std::vector<float> ReadTarget(const Target& target);

class SpriteRig {
  public:
    static constexpr int StateSize = reference::StateSize;

    bool Init(std::string* error);
    void Release();

    // Fixture flakes at ids first, first + 1, ...; every other texel is zero.
    void SetFlakes(const std::vector<reference::FlakeTexels>& flakes, int first = 0);
    void SetUniforms(const reference::SpriteUniforms& u);

    // The vertex stage's outputs for ids first .. first + count - 1, with the
    // rasteriser off.
    std::vector<reference::SpriteVertex> Capture(int first, int count);

    struct DrawOptions {
        // Off, fragments replace the clear value, so discarded ones show it.
        bool additive = true;
        float clear[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    };
    // Draws ids first .. first + count - 1 into target the way a step does:
    // cleared, full viewport, blend (ONE, ONE), program point size; then puts
    // the default state back.
    void Draw(const Target& target, int first, int count, const DrawOptions& options);
    void Draw(const Target& target, int first, int count) { Draw(target, first, count, DrawOptions{}); }

    GLuint Program() const { return program; }

  private:
    // The program with state 0 on unit 0 and state 1 on unit 1, and back to 0.
    void BindProgram() const;
    void UnbindProgram() const;

    GLuint program = 0;
    GLuint state[2] = {0, 0};
    GLuint vao = 0;
    GLuint feedback = 0;
    Target sink;
    std::vector<float> texels[2];
};

} // namespace testsupport
