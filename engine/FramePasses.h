// The passes of one frame, each on its own, as the frame driver runs them in
// order: target fitting, simulation, sprite-target clear, sprites, mip rebuild
// and composite. Exposed so that a bench can time them apart; ProcessFrame is
// the only caller in the module. All need the host's context current.
#pragma once

#include "engine/FrameDriver.h"

namespace engine {

// Recreates the accumulation target at the frame size when its size differs,
// clears it and forces a step; false when the target cannot be created.
bool FitAccumulationTarget(GpuResources& gpu, FrameTiming& timing, const FrameSettings& s);

// Advances the particle state by one step into the other copy.
void RunSimulation(GpuResources& gpu, const FrameSettings& s, const StepValues& step);

// Clears the sprite target, whose framebuffer the caller has bound.
void ClearSpriteTarget(const FrameSettings& s);

// Every active flake, additively, into the bound accumulation target.
void RunSprites(GpuResources& gpu, const FrameSettings& s, float frameTime);

// The mip filter and the mip chain of the accumulation target; the caller
// then ends the target's framebuffer binding.
void RebuildMips(GpuResources& gpu);

// One step: bookkeeping, simulation, sprites and mips, in the driver's order.
void RunStep(GpuResources& gpu, FrameTiming& timing, const FrameSettings& s);

// The accumulation target through the composite program into the host's
// framebuffer, which stays bound.
void RunComposite(GpuResources& gpu, const FrameInputs& in, const FrameSettings& s);

} // namespace engine
