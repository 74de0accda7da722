// GLSL of the flake sprite program: one point sprite per live flake, drawn
// additively into the accumulation target. The vertex text carries the
// "//COMMON" marker and must go through InjectPrelude before compiling.
// Expects an attribute-less VAO, state textures on units 0 and 1,
// GL_PROGRAM_POINT_SIZE on, blend (ONE, ONE), point-coord origin upper-left.
//
// Uniforms: SizePx base diameter in pixels, SizeSpd streak strength, Gain
// brightness, Sparkle glint strength, Time the frame clock (twinkle, glints),
// MaxPt the point-size limit, HalfH pixels per world unit, Colour the tint.
// Varyings: vCol the flake's light, vDir its direction of motion, vK its
// stretch along it (1 = round), vDisc its share of soft bokeh disc, vGl its glint.
#pragma once

namespace shaders {

extern const char SpriteVertexSource[];
extern const char SpriteFragmentSource[];

} // namespace shaders
