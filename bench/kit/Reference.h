// The floor a plug-in frame is measured against, drawn on the bench's own
// context into the same host framebuffer: an empty frame, a full-screen copy
// of one texture, and a full-screen pass of thirteen texture reads per pixel
// (one base read and twelve from mip levels, as a mip-glow composite does).
// Owns its programs, vertex array and source texture between Create and Release.
#pragma once

#include "bench/kit/Report.h"
#include "bench/kit/Timer.h"
#include "host/Framebuffer.h"

#include <string>

namespace bench::kit {

class ReferencePasses {
  public:
    ReferencePasses() = default;
    // Makes no GL call: Release must have run with the context current.
    ~ReferencePasses() = default;
    ReferencePasses(const ReferencePasses&) = delete;
    ReferencePasses& operator=(const ReferencePasses&) = delete;

    // A source texture of width x height (RGBA16F with a full mip chain).
    // Leaves the default state bound.
    bool Create(int width, int height, std::string* error);
    void Release();

    // Each draws one frame into target over its whole size and leaves the
    // default state (target bound, as a plug-in frame does).
    void Empty(const host::Framebuffer& target) const;
    void Copy(const host::Framebuffer& target) const;
    void Thirteen(const host::Framebuffer& target) const;

  private:
    void Draw(unsigned int program, const host::Framebuffer& target) const;

    unsigned int copyProgram = 0;
    unsigned int thirteenProgram = 0;
    unsigned int vertexArray = 0;
    unsigned int source = 0;
    int width = 0;
    int height = 0;
};

// One frame of each reference pass into target, timed and appended.
void MeasureReferenceFrames(FrameTimer& timer, const ReferencePasses& passes, const host::Framebuffer& target,
                            ReferenceSamples& samples);

} // namespace bench::kit
