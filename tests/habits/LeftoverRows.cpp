#include "LeftoverRows.h"

#include "HabitFrames.h"
#include "host/HostLeftovers.h"

#include <GL/glew.h>

#include <memory>

namespace habits {

namespace {

// The layer's box in the host's target when the host scissors to it.
constexpr GLint BoxX = 37, BoxY = 23, BoxWidth = 80, BoxHeight = 50;

GLint Integer(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

// The host state the rows leave, made in the context of the rows' test.
std::vector<std::unique_ptr<host::HostLeftovers>>& Made() {
    static std::vector<std::unique_ptr<host::HostLeftovers>> made;
    return made;
}

// A row whose state is one kind of host leftover: set before each call,
// checked after it, put back to the default at the end.
Row Piece(const char* name, Shows shows, host::Leftover kind,
          const FFGLViewportStruct& box = {0, 0, FrameWidth, FrameHeight}) {
    Made().push_back(std::make_unique<host::HostLeftovers>());
    const host::HostLeftovers* left = Made().back().get();
    std::string error;
    if (!Made().back()->Create(kind, box, &error))
        return {name, shows, [] {}, [error](const char*) { return error; }, [] {}};
    return {name, shows, [left] { left->Apply(); }, [left](const char*) { return left->NotAsLeft(); },
            [left] { left->Undo(); }};
}

// Blending (ONE, ONE) with MAX: the host target is cleared before each
// frame so that the composite lands on zero, where it gives the plain frame.
// A frame's sprite pass ends with blending off at (ONE, ZERO), the host's
// equation kept.
Row Blending() {
    Row row = Piece("blending on, (ONE, ONE), MAX", Shows::Plain, host::Leftover::BlendingMax);
    row.leave = [apply = row.leave] {
        const GLfloat zero[4] = {0, 0, 0, 0};
        glClearBufferfv(GL_COLOR, 0, zero);
        apply();
    };
    row.check = [asLeft = row.check](const char* call) {
        if (std::string(call) != StepFrame)
            return asLeft(call);
        const bool held = !glIsEnabled(GL_BLEND) && Integer(GL_BLEND_SRC_RGB) == GL_ONE &&
                          Integer(GL_BLEND_DST_RGB) == GL_ZERO && Integer(GL_BLEND_EQUATION_RGB) == GL_MAX;
        return held ? std::string()
                    : std::string("blending not off with (ONE, ZERO) and the host's equation");
    };
    return row;
}

} // namespace

std::vector<Row> LeftoverRows() {
    using host::Leftover;
    std::vector<Row> rows = {
        Piece("scissor on, the layer's box", Shows::InsideBoxOnly, Leftover::ScissorBox,
              {BoxX, BoxY, BoxWidth, BoxHeight}),
        Piece("scissor on, the whole target", Shows::Plain, Leftover::ScissorBox),
        Blending(),
        Piece("colour mask with alpha off", Shows::NoAlpha, Leftover::ColourMaskAlphaOff),
        Piece("face culling on, clockwise front faces", Shows::Plain, Leftover::CullingClockwise),
        Piece("a pixel-unpack buffer bound", Shows::Plain, Leftover::PixelUnpackBuffer),
        Piece("sampler objects (NEAREST, REPEAT) on units 0-7", Shows::Plain, Leftover::Samplers),
        Piece("sRGB encoding on", Shows::Plain, Leftover::FramebufferSrgb),
        Piece("point sprite origin lower left", Shows::Plain, Leftover::PointSpriteOrigin),
    };
    // Everything at once that still shows the plain frame.
    std::vector<Row> each = rows;
    rows.push_back({"all of the above that keep the plain frame", Shows::Plain,
                    [each] {
                        for (const Row& r : each)
                            if (r.shows == Shows::Plain)
                                r.leave();
                    },
                    [each](const char* call) {
                        std::string all;
                        for (const Row& r : each)
                            if (r.shows == Shows::Plain)
                                all += r.check(call);
                        return all;
                    },
                    [each] {
                        for (const Row& r : each)
                            r.reset();
                    }});
    return rows;
}

std::vector<std::uint8_t> AsShown(std::vector<std::uint8_t> plain, Shows shows) {
    for (int y = 0; y < FrameHeight; ++y)
        for (int x = 0; x < FrameWidth; ++x) {
            std::uint8_t* p = &plain[(static_cast<size_t>(y) * FrameWidth + x) * 4];
            const bool inside = x >= BoxX && x < BoxX + BoxWidth && y >= BoxY && y < BoxY + BoxHeight;
            if (shows == Shows::InsideBoxOnly && !inside)
                p[0] = p[1] = p[2] = p[3] = 0;
            if (shows == Shows::NoAlpha)
                p[3] = 0;
        }
    return plain;
}

void ReleaseLeftovers() {
    for (const std::unique_ptr<host::HostLeftovers>& left : Made())
        left->Release();
    Made().clear();
}

} // namespace habits
