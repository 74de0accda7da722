// Simulation rig: raw GL mirroring the frame driver's pass (bindings, uniform
// order, viewport), so the shader is tested under the conditions it ships in.
#include "support/SimRig.h"

#include "shaders/Prelude.h"
#include "shaders/Simulation.h"

namespace testsupport {

namespace {

constexpr int Size = reference::StateSize;

void SetFloat(GLuint program, const char* name, float value) {
    glUniform1f(glGetUniformLocation(program, name), value);
}

} // namespace

bool SimRig::Init(std::string* error) {
    program = LinkProgram(shaders::QuadVertexSource, shaders::SimulationFragmentSource, {}, error);
    if (!program)
        return false;
    quad.Make();
    glGenTextures(4, textures);
    for (GLuint texture : textures) {
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, Size, Size, 0, GL_RGBA, GL_FLOAT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(2, fbos);
    const GLenum buffers[2] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
    bool complete = true;
    for (int c = 0; c < 2; ++c) {
        glBindFramebuffer(GL_FRAMEBUFFER, fbos[c]);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, textures[2 * c], 0);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D, textures[2 * c + 1], 0);
        glDrawBuffers(2, buffers);
        complete = complete && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        *error += "state framebuffer incomplete";
        Release();
        return false;
    }
    current = 0;
    return true;
}

void SimRig::Release() {
    if (fbos[0])
        glDeleteFramebuffers(2, fbos);
    fbos[0] = fbos[1] = 0;
    if (textures[0])
        glDeleteTextures(4, textures);
    for (GLuint& t : textures)
        t = 0;
    quad.Release();
    if (program)
        glDeleteProgram(program);
    program = 0;
}

void SimRig::Upload(int copy, const reference::ParticleState& state) {
    for (int k = 0; k < 2; ++k) {
        glBindTexture(GL_TEXTURE_2D, textures[2 * copy + k]);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, Size, Size, GL_RGBA, GL_FLOAT,
                        (k == 0 ? state.s0 : state.s1).data());
    }
    glBindTexture(GL_TEXTURE_2D, 0);
}

reference::ParticleState SimRig::Read(int copy, int rows) const {
    reference::ParticleState state;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbos[copy]);
    for (int k = 0; k < 2; ++k) {
        glReadBuffer(GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(k));
        glReadPixels(0, 0, Size, rows, GL_RGBA, GL_FLOAT, (k == 0 ? state.s0 : state.s1).data());
    }
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return state;
}

void SimRig::Pass(const reference::SimUniforms& u) {
    const int source = current;
    const int target = current ^ 1;
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);

    glBindFramebuffer(GL_FRAMEBUFFER, fbos[target]);
    glViewport(0, 0, Size, reference::SimulationRows(u.Count));
    glUseProgram(program);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, textures[2 * source]);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, textures[2 * source + 1]);
    // The frame driver's order.
    glUniform1i(glGetUniformLocation(program, "S0"), 0);
    glUniform1i(glGetUniformLocation(program, "S1"), 1);
    glUniform1i(glGetUniformLocation(program, "Count"), u.Count);
    glUniform1ui(glGetUniformLocation(program, "Frame"), u.Frame);
    SetFloat(program, "Dt", u.Dt);
    SetFloat(program, "FlowT", u.FlowT);
    SetFloat(program, "FlowFreq", u.FlowFreq);
    SetFloat(program, "Turb", u.Turb);
    SetFloat(program, "Drag", u.Drag);
    SetFloat(program, "Grav", u.Grav);
    SetFloat(program, "Aspect", u.Aspect);
    SetFloat(program, "YS", u.YS);
    SetFloat(program, "YD", u.YD);
    SetFloat(program, "DepthK", u.DepthK);
    SetFloat(program, "Life", u.Life);
    SetFloat(program, "Time", u.Time);
    SetFloat(program, "Wind", u.Wind);
    quad.Draw();
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glUseProgram(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    current = target;
}

reference::ParticleState SimRig::Step(const reference::ParticleState& currentState,
                                      const reference::ParticleState& targetState,
                                      const reference::SimUniforms& u) {
    Upload(0, currentState);
    Upload(1, targetState);
    current = 0;
    Pass(u);
    return Read(1);
}

} // namespace testsupport
