// The largest point size the sprite program may emit, from what the context
// reports for GL_POINT_SIZE_RANGE. Pure: the caller makes the GL query.
#pragma once

namespace engine {

// Limited to [8, 256]: first the larger of the report and 8, then the smaller
// of that and 256. A NaN report falls back to the preset of 64, which
// std::max/std::min would otherwise pass through to the shader.
inline float LimitPointSize(float reported) {
    if (reported != reported)
        return 64.0f;
    const float atLeast = reported > 8.0f ? reported : 8.0f;
    return atLeast < 256.0f ? atLeast : 256.0f;
}

} // namespace engine
