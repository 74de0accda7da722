// The GLSL block shared by the simulation fragment and sprite vertex stages
// (world-frame uniforms and macros, hash, random fractions, depth layer), its
// injection in place of a source's "//COMMON" marker, and the full-screen quad
// vertex stage. Pure text: no GL.
#pragma once

#include <string>

namespace shaders {

// The prelude declares YS (half the visible height, world units), YD (YS - 1)
// and DepthK (depth strength); the height macros YP(x) = x + YD (from the top
// edge, YP(1) being it), YN(x) = x - YD (from the bottom edge), YM(s) = s * YS
// (s in [-1, 1] over the whole height) and YDIV(y) = y / YS (world to clip);
// pcg (hash of three words), rnd (24-bit fraction of it), depthOf (depth layer
// of a seed, 0 far .. 1 near) and fallK (fall factor of a layer).
//
// Texts are defined in Prelude.cpp as NUL-terminated arrays; every program
// source begins with "#version 410 core", the prelude (698 characters, a
// newline at each end) does not, since it lands after a source's declarations.
extern const char ShaderPrelude[];
extern const char QuadVertexSource[];

// The eight characters that InjectPrelude replaces.
extern const char PreludeMarker[];

// A copy of source with its first "//COMMON" replaced by ShaderPrelude. Only
// those eight characters go: the rest of the marker's line stays behind the
// prelude, and a later marker stays as a GLSL line comment. No marker, no change.
std::string InjectPrelude(const std::string& source);

} // namespace shaders
