// GLSL of the composite program's fragment stage: glow, tone map and coverage
// from the accumulation target, plus the optional credit tag. Its vertex stage
// is QuadVertexSource. Expects the target's colour texture with a complete mip
// chain (LINEAR_MIPMAP_LINEAR, clamp to edge) on texture unit 0.
//
// Uniforms: Acc that target, Texel one texel of it, Glow glow strength, Black
// 1 for an opaque black background, Px the pixel scale of the glow radii
// (reference height / 1080), Credit 1 for the tag, CRB its glyph words, Res the
// frame size and Org the viewport origin in pixels.
#pragma once

namespace shaders {

extern const char CompositeFragmentSource[];

} // namespace shaders
