// Composite fragment source: summed flake light in, premultiplied colour out.
// The credit tag works in integers on gl_FragCoord so its pixels stay exact
// at any viewport origin and scale.
#include "shaders/Composite.h"

namespace shaders {

const char CompositeFragmentSource[] = R"(#version 410 core
uniform sampler2D Acc;
uniform vec2 Texel;
uniform float Glow;
uniform float Black;
uniform float Px;
uniform int Credit;
uniform int CRB[28];
uniform ivec2 Res;
uniform ivec2 Org;
in vec2 uv;
out vec4 fragColor;
void main() {
    vec3 c = texture(Acc, uv).rgb;

    // glow from the mip chain (smooth; a sparse tap ring would print dotted halos around tiny flakes)
    float l1 = log2(max(5.0 * Px, 1.0));
    float l2 = log2(max(13.0 * Px, 1.0));
    vec3 g = vec3(0.0);
    for (int i = 0; i < 6; ++i) {
        float th = float(i) * 1.0472 + 0.3;
        vec2 o = vec2(cos(th), sin(th)) * Texel * 0.6;
        g = g + textureLod(Acc, uv + o * 5.0 * Px, l1).rgb * 0.55
              + textureLod(Acc, uv + o * 13.0 * Px, l2).rgb * 0.45;
    }
    c = c + g / 6.0 * Glow * 1.4;

    // soft tone-map: hot cores go white-ish but never clip hard
    c = 1.0 - exp(-c * 1.15);
    float a = clamp(max(c.r, max(c.g, c.b)), 0.0, 1.0);
    if (Black > 0.5)
        a = 1.0;

    if (Credit == 1) {
        // Row 0 at the top of the viewport, whatever its window origin.
        ivec2 p = ivec2(gl_FragCoord.xy) - Org;
        p.y = Res.y - 1 - p.y;
        int sc = max(1, min(Res.x, Res.y) / 360);
        int pad = max(2, sc * 2);
        int tw = (14 * 6 - 1) * sc;
        int th = 7 * sc;
        ivec2 d = p - ivec2(Res.x - pad * 2 - tw, Res.y - pad * 2 - th);
        if (d.x >= -pad && d.y >= -pad && d.x < tw + pad && d.y < th + pad) {
            float ink = 0.0;
            if (d.x >= 0 && d.y >= 0 && d.x < tw && d.y < th) {
                int cw = 6 * sc;
                int ci = d.x / cw;
                int gx = (d.x - ci * cw) / sc;
                // Column 5 of a cell is the gap between characters.
                if (gx < 5) {
                    int b = (d.y / sc) * 5 + gx;
                    int w = b < 30 ? CRB[ci * 2] : CRB[ci * 2 + 1];
                    ink = float((w >> (b < 30 ? b : b - 30)) & 1);
                }
            }
            c = vec3(0.75 * ink);
            a = 1.0;
        }
    }
    fragColor = vec4(c, a);
}
)";

} // namespace shaders
