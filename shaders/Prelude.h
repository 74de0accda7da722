// The GLSL block shared by the simulation fragment and sprite vertex stages
// (world-frame uniforms and macros, hash, random fractions, depth layer), its
// injection in place of a source's "//COMMON" marker, and the full-screen quad
// vertex stage. Pure text: no GL.
#pragma once

#include <string>

namespace shaders {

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
