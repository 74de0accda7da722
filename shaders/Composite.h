// GLSL of the composite program's fragment stage: glow, tone map and coverage
// from the accumulation target, plus the optional credit tag. Its vertex stage
// is QuadVertexSource. Expects the target's colour texture with a complete mip
// chain (LINEAR_MIPMAP_LINEAR, clamp to edge) on texture unit 0.
#pragma once

namespace shaders {

extern const char CompositeFragmentSource[];

} // namespace shaders
