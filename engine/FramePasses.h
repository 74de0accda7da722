// The passes of one frame, each on its own, as the frame driver runs them in
// order: target fitting, simulation, sprite-target clear, sprites, mip rebuild
// and composite. ProcessFrame is their only caller; a bench times them
// through its PassHook. All need the host's context current.
#pragma once

#include "engine/FrameDriver.h"

namespace engine {

// Whether the accumulation target's size is not the frame's.
bool TargetNeedsFit(const GpuResources& gpu, const FrameSettings& s);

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

// One step: bookkeeping, simulation, sprites and mips, in the driver's order,
// each pass through hook when one is given.
void RunStep(GpuResources& gpu, FrameTiming& timing, const FrameSettings& s, PassHook* hook = nullptr);

// The accumulation target through the composite program into the host's
// framebuffer, which stays bound.
void RunComposite(GpuResources& gpu, const FrameInputs& in, const FrameSettings& s);

} // namespace engine
