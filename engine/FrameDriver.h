// One host frame of one instance: clock, accumulation target size, the step
// (simulation, sprite and mip passes) when due, and the composite into the
// host's framebuffer. Runs with the host's context current.
#pragma once

#include "engine/FrameSettings.h"
#include "engine/GpuResources.h"
#include "engine/StepClock.h"
#include "shaders/CreditGlyphs.h"

#include <cstdint>
#include <functional>

namespace engine {

struct FrameInputs {
    const float (&paramValues)[ParamCount];
    const std::int32_t (&creditWords)[shaders::CreditWordCount];
    Viewport viewport;
    GLuint hostFBO;
};

// Handed each pass of a frame by name ("simulation", "clear", "sprites",
// "mips", "composite") in the driver's order, so a bench can time the
// driver's own sequence; Run must call pass() exactly once. The module passes
// none, and each pass then runs directly.
class PassHook {
  public:
    virtual void Run(const char* name, const std::function<void()>& pass) = 0;

  protected:
    ~PassHook() = default;
};

// FF_FAIL only when the accumulation target cannot be created; the host
// framebuffer is then untouched and the next frame tries again.
FFResult ProcessFrame(GpuResources& gpu, FrameTiming& timing, const FrameInputs& inputs,
                      PassHook* hook = nullptr);

} // namespace engine
