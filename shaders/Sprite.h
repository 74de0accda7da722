// GLSL of the flake sprite program: one point sprite per live flake, drawn
// additively into the accumulation target. The vertex text carries the
// "//COMMON" marker and must go through InjectPrelude before compiling.
// Expects an attribute-less VAO, state textures on units 0 and 1,
// GL_PROGRAM_POINT_SIZE on, blend (ONE, ONE), point-coord origin upper-left.
#pragma once

namespace shaders {

extern const char SpriteVertexSource[];
extern const char SpriteFragmentSource[];

} // namespace shaders
