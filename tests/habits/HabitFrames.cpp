#include "HabitFrames.h"

#include "host/Framebuffer.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstdlib>

namespace habits {

namespace {

std::size_t LitPixels(const std::vector<std::uint8_t>& rgba) {
    std::size_t lit = 0;
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4)
        if (rgba[i] || rgba[i + 1] || rgba[i + 2])
            ++lit;
    return lit;
}

} // namespace

Frames Render(hardening::DrivenModule& driven, const Habit& habit) {
    Frames out;
    const host::Plugin& plugin = driven.Plugin();
    host::Framebuffer target;
    std::string error;
    if (!target.Create(FrameWidth, FrameHeight, host::PixelFormat::RGBA8, &error)) {
        out.problems.push_back(error);
        return out;
    }
    target.Bind();
    target.Clear(0, 0, 0, 0);
    auto before = [&] {
        target.Bind();
        if (habit.before)
            habit.before();
    };
    auto after = [&](const char* call) {
        if (habit.after)
            habit.after(call, out.problems);
    };
    before();
    const FFInstanceID id = plugin.InstantiateGL({0, 0, FrameWidth, FrameHeight});
    after("InstantiateGL");
    if (!id)
        out.problems.push_back("InstantiateGL failed");
    const bool set = id && plugin.SetParameter(id, 0, 2.0f) && plugin.SetParameter(id, 1, 1.0f) &&
                     plugin.SetParameter(id, 11, 1.0f);
    // The last frame comes at once after the one before: composite only.
    for (int frame = 0; set && frame <= FrameCount; ++frame) {
        const bool step = frame < FrameCount;
        driven.Advance(step ? 16'666'667 : 0);
        before();
        if (!plugin.ProcessOpenGL(id, target.Name()))
            out.problems.push_back("ProcessOpenGL failed at frame " + std::to_string(frame));
        after(step ? StepFrame : CompositeOnlyFrame);
    }
    if (habit.reset)
        habit.reset();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    out.last = target.ReadBytes();
    out.lit = LitPixels(out.last);
    if (id && !plugin.DeinstantiateGL(id))
        out.problems.push_back("DeinstantiateGL failed");
    target.Release();
    return out;
}

Difference Compare(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    Difference d;
    if (a.size() != b.size()) {
        d.bytes = std::max(a.size(), b.size());
        d.largest = 255;
        return d;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        const int delta = std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i]));
        if (delta) {
            ++d.bytes;
            d.largest = std::max(d.largest, delta);
        }
    }
    return d;
}

} // namespace habits
