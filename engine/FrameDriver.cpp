// The passes of a frame in their fixed order. Every uniform of a pass is sent
// on every run of it, in one order, after its program is bound; locations come
// from the shader helper's cache. State a host left bound is set our way for
// the off-screen passes and given back for the composite (HostState.h); the
// host's framebuffer stays bound on return.
#include "engine/FrameDriver.h"

#include "engine/Clock.h"
#include "engine/FramePasses.h"
#include "engine/HostState.h"
#include "ffgl/FFGLScopedBindings.h"

#include <algorithm>
#include <climits>

namespace engine {

namespace {

GLint ClampToGLint(std::uint32_t v) {
    return static_cast<GLint>(std::min<std::uint32_t>(v, INT_MAX));
}

void BindStateCopy(const GpuResources& gpu, int copy) {
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, gpu.stateTextures[2 * copy]);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, gpu.stateTextures[2 * copy + 1]);
}

// Leaves unit 0 active with nothing bound on units 0 and 1.
void UnbindStateCopy() {
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void SendSimulationUniforms(ffglex::FFGLShader& sh, const FrameSettings& s, const StepValues& step) {
    sh.Set("S0", 0);
    sh.Set("S1", 1);
    sh.Set("Count", s.particleCount);
    glUniform1ui(sh.FindUniform("Frame"), step.frame);
    sh.Set("Dt", step.dt);
    sh.Set("FlowT", step.flowT);
    sh.Set("FlowFreq", s.FlowFreq);
    sh.Set("Turb", s.Turb);
    sh.Set("Drag", s.Drag);
    sh.Set("Grav", s.Grav);
    sh.Set("Aspect", s.Aspect);
    sh.Set("YS", s.YS);
    sh.Set("YD", s.YD);
    sh.Set("DepthK", s.DepthK);
    sh.Set("Life", s.Life);
    sh.Set("Time", step.simTime);
    sh.Set("Wind", step.wind);
}

void SendSpriteUniforms(ffglex::FFGLShader& sh, const FrameSettings& s, float frameTime, float maxPointSize) {
    sh.Set("S0", 0);
    sh.Set("S1", 1);
    sh.Set("Aspect", s.Aspect);
    sh.Set("YS", s.YS);
    sh.Set("YD", s.YD);
    sh.Set("DepthK", s.DepthK);
    sh.Set("SizePx", s.SizePx);
    sh.Set("SizeSpd", s.SizeSpd);
    sh.Set("Gain", s.Gain);
    sh.Set("Sparkle", s.Sparkle);
    sh.Set("Time", frameTime);
    sh.Set("MaxPt", maxPointSize);
    sh.Set("HalfH", s.HalfH);
    sh.Set("Colour", s.Colour[0], s.Colour[1], s.Colour[2]);
}

void SendCompositeUniforms(ffglex::FFGLShader& sh, const FrameSettings& s,
                           const std::int32_t (&creditWords)[shaders::CreditWordCount]) {
    sh.Set("Acc", 0);
    sh.Set("Texel", s.Texel[0], s.Texel[1]);
    sh.Set("Px", s.Px);
    sh.Set("Glow", s.Glow);
    sh.Set("Black", s.Black);
    glUniform1i(sh.FindUniform("Credit"), s.Credit);
    glUniform1iv(sh.FindUniform("CRB"), shaders::CreditWordCount, creditWords);
    glUniform2i(sh.FindUniform("Res"), s.Res[0], s.Res[1]);
    glUniform2i(sh.FindUniform("Org"), s.Org[0], s.Org[1]);
}

// Without a hook the pass runs directly: no std::function on the module's path.
template <typename Pass> void RunPass(PassHook* hook, const char* name, Pass&& pass) {
    if (hook)
        hook->Run(name, pass);
    else
        pass();
}

} // namespace

bool TargetNeedsFit(const GpuResources& gpu, const FrameSettings& s) {
    return gpu.accTarget.GetWidth() != s.frameWidth || gpu.accTarget.GetHeight() != s.frameHeight;
}

// Recreates the target at the frame size; a new target forces a step so the
// composite never samples a target without mips.
bool FitAccumulationTarget(GpuResources& gpu, FrameTiming& timing, const FrameSettings& s) {
    if (!TargetNeedsFit(gpu, s))
        return true;
    gpu.accTarget.Release();
    {
        UnpackBufferCleared unpack;
        if (!gpu.accTarget.Initialise(s.frameWidth, s.frameHeight, GL_RGBA16F))
            return false;
    }
    ffglex::ScopedFBOBinding binding(gpu.accTarget.GetGLID(), ffglex::RB_REVERT);
    glViewport(0, 0, s.frameWidth, s.frameHeight);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    timing.forceStep = true;
    binding.EndScope();
    return true;
}

// Advances the particle state by one step into the other copy, over the rows
// that hold active flakes only.
void RunSimulation(GpuResources& gpu, const FrameSettings& s, const StepValues& step) {
    const int source = gpu.stateIndex;
    const int target = source ^ 1;
    ffglex::ScopedFBOBinding binding(gpu.stateFBOs[target], ffglex::RB_REVERT);
    glViewport(0, 0, StateSize, (s.particleCount + StateSize - 1) / StateSize);
    ffglex::ScopedShaderBinding program(gpu.simShader.GetGLID());
    BindStateCopy(gpu, source);
    SendSimulationUniforms(gpu.simShader, s, step);
    gpu.screenQuad.Draw();
    UnbindStateCopy();
    gpu.stateIndex = target;
    program.EndScope();
    binding.EndScope();
}

// Draws every active flake of the current copy additively as a point sprite.
void RunSprites(GpuResources& gpu, const FrameSettings& s, float frameTime) {
    ffglex::ScopedShaderBinding program(gpu.spriteShader.GetGLID());
    BindStateCopy(gpu, gpu.stateIndex);
    SendSpriteUniforms(gpu.spriteShader, s, frameTime, gpu.maxPointSize);
    glEnable(GL_PROGRAM_POINT_SIZE);
    // Core contexts always make gl_PointCoord; compatibility ones only here.
    if (gpu.compatibilityProfile)
        glEnable(GL_POINT_SPRITE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glBindVertexArray(gpu.pointVAO);
    glDrawArrays(GL_POINTS, 0, s.particleCount);
    glBindVertexArray(0);
    // Reset to the default state whatever the host had set before.
    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ZERO);
    glDisable(GL_PROGRAM_POINT_SIZE);
    if (gpu.compatibilityProfile)
        glDisable(GL_POINT_SPRITE);
    UnbindStateCopy();
    program.EndScope();
}

void ClearSpriteTarget(const FrameSettings& s) {
    glViewport(0, 0, s.frameWidth, s.frameHeight);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

void RebuildMips(GpuResources& gpu) {
    // A new target starts with a plain linear filter, so the mip filter is set
    // at every step, right before the chain is rebuilt.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, gpu.accTarget.GetTextureInfo().Handle);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glGenerateMipmap(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void RunStep(GpuResources& gpu, FrameTiming& timing, const FrameSettings& s, PassHook* hook) {
    const StepValues step = TakeStep(timing, s);
    if (s.particleCount > 0)
        RunPass(hook, "simulation", [&] { RunSimulation(gpu, s, step); });

    ffglex::ScopedFBOBinding binding(gpu.accTarget.GetGLID(), ffglex::RB_REVERT);
    RunPass(hook, "clear", [&] { ClearSpriteTarget(s); });
    if (s.particleCount > 0)
        RunPass(hook, "sprites", [&] { RunSprites(gpu, s, SpriteTime(timing)); });
    RunPass(hook, "mips", [&] { RebuildMips(gpu); });
    binding.EndScope();
}

void RunComposite(GpuResources& gpu, const FrameInputs& in, const FrameSettings& s) {
    glBindFramebuffer(GL_FRAMEBUFFER, in.hostFBO);
    // The host's viewport as stored: a zero size stays zero here.
    glViewport(ClampToGLint(in.viewport.x), ClampToGLint(in.viewport.y), ClampToGLint(in.viewport.width),
               ClampToGLint(in.viewport.height));
    ffglex::ScopedShaderBinding program(gpu.compositeShader.GetGLID());
    ffglex::ScopedSamplerActivation sampler(0);
    ffglex::Scoped2DTextureBinding texture(gpu.accTarget.GetTextureInfo().Handle);
    SendCompositeUniforms(gpu.compositeShader, s, in.creditWords);
    {
        SamplerCleared ownFilters(0);
        gpu.screenQuad.Draw();
    }
    texture.EndScope();
    sampler.EndScope();
    program.EndScope();
}

FFResult ProcessFrame(GpuResources& gpu, FrameTiming& timing, const FrameInputs& in, PassHook* hook) {
    const FrameSettings s = ComputeFrameSettings(in.paramValues, in.viewport);
    AdvanceClock(timing, MonotonicNs());
    HostState host(gpu.compatibilityProfile);
    host.BeginFrame();
    // A new target forces a step, so a fit is always followed by one.
    const bool internal = TargetNeedsFit(gpu, s) || StepDue(timing);
    if (internal)
        host.BeginInternal();
    if (!FitAccumulationTarget(gpu, timing, s)) {
        host.EndFrame(false);
        return FF_FAIL;
    }
    const bool step = StepDue(timing);
    if (step)
        RunStep(gpu, timing, s, hook);
    host.EndInternal();
    RunPass(hook, "composite", [&] { RunComposite(gpu, in, s); });
    host.EndFrame(step && s.particleCount > 0);
    return FF_SUCCESS;
}

} // namespace engine
