// GLSL of the particle simulation pass: one fragment per flake slot, copying,
// spawning or moving it from the current state copy into the other. The text
// carries the "//COMMON" marker and must go through InjectPrelude; the vertex
// stage is QuadVertexSource. Expects the current copy on texture units 0 and 1,
// both target textures as draw buffers, blending off. Pure text: no GL.
//
// Uniforms: S0, S1 the current copy (position, age, life / velocity, seed);
// Count active flakes; Frame the step number; Dt the step length; FlowT,
// FlowFreq and Turb the flow field's time, frequency and strength; Drag and
// Grav; Aspect half the visible width; Life the longest lifetime; Time the
// sway clock; Wind this step's wind. Outputs o0 and o1 mirror S0 and S1.
#pragma once

namespace shaders {

extern const char SimulationFragmentSource[];

} // namespace shaders
