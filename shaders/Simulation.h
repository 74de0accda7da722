// GLSL of the particle simulation pass: one fragment per flake slot, copying,
// spawning or moving it from the current state copy into the other. The text
// carries the "//COMMON" marker and must go through InjectPrelude; the vertex
// stage is QuadVertexSource. Expects the current copy on texture units 0 and 1,
// both target textures as draw buffers, blending off. Pure text: no GL.
#pragma once

namespace shaders {

extern const char SimulationFragmentSource[];

} // namespace shaders
