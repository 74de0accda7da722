// Composite rig: the real composite sources over the GPU rig's screen quad,
// laid out as the FFGL helper lays it.
// GL objects are made in Init and MakeAccumulation, freed in Release and by the
// test that owns an accumulation texture.
#include "support/CompositeRig.h"

#include "shaders/Composite.h"
#include "shaders/Prelude.h"

namespace testsupport {

bool CompositeRig::Init(std::string* error) {
    // On failure program is 0 and the quad is never made. Release can still be called then, since
    // it skips names that are 0.
    program = LinkProgram(shaders::QuadVertexSource, shaders::CompositeFragmentSource, {}, error);
    if (!program)
        return false;
    quad.Make();
    return true;
}

void CompositeRig::Release() {
    if (program)
        glDeleteProgram(program);
    // Zeroed so that a second Release deletes nothing and Program() stops handing out a dead name.
    program = 0;
    quad.Release();
}

GLuint CompositeRig::MakeAccumulation(int width, int height, const float* rgba) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    std::vector<float> zeros;
    // A null pointer passed to glTexImage2D would leave the texels undefined, so zeros are
    // uploaded explicitly. The vector sits outside the if because rgba points into it until the
    // upload; 4 x 2 texels take 32 floats.
    if (!rgba) {
        zeros.assign(static_cast<size_t>(width) * height * 4, 0.0f);
        rgba = zeros.data();
    }
    // GL rounds the 32-bit input to half floats here, so ReadMips returns the rounded values, not
    // the caller's exact ones.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, width, height, 0, GL_RGBA, GL_FLOAT, rgba);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    // Must follow the level 0 upload, which the chain is computed from. It also sets the minifying
    // filter that is not set above.
    BuildMips(texture);
    return texture;
}

void CompositeRig::BuildMips(GLuint texture) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glGenerateMipmap(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
}

reference::MipChain CompositeRig::ReadMips(GLuint texture) {
    reference::MipChain chain;
    glBindTexture(GL_TEXTURE_2D, texture);
    // Each level halves both sides, rounding down but not below 1: 8 x 2 gives 8 x 2, 4 x 1, 2 x 1
    // and 1 x 1, four entries. Hence the last level is the one where both sides are 1.
    for (int level = 0;; ++level) {
        GLint w = 0, h = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &w);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &h);
        // A level with no image reports size 0, which ends the loop for a texture whose chain
        // stops early.
        if (w == 0 || h == 0)
            break;
        reference::MipLevel l;
        l.width = w;
        l.height = h;
        l.rgba.resize(static_cast<size_t>(w) * h * 4);
        glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_FLOAT, l.rgba.data());
        chain.push_back(std::move(l));
        if (w == 1 && h == 1)
            break;
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    return chain;
}

std::vector<float> CompositeRig::Draw(GLuint acc, const reference::CompositeUniforms& u, const Target& target,
                                      const float clearValue[4]) {
    glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
    glViewport(0, 0, target.width, target.height);
    glClearColor(clearValue[0], clearValue[1], clearValue[2], clearValue[3]);
    // glClear ignores the viewport, so the whole target takes clearValue. Pixels outside the Org
    // and Res rectangle keep it after the draw, which lets a test see where the composite wrote.
    glClear(GL_COLOR_BUFFER_BIT);
    // The clear colour is context state, so it goes back to GL's default for later clears.
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glViewport(u.Org[0], u.Org[1], u.Res[0], u.Res[1]);

    glUseProgram(program);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, acc);
    glUniform1i(glGetUniformLocation(program, "Acc"), 0);
    glUniform2f(glGetUniformLocation(program, "Texel"), u.Texel[0], u.Texel[1]);
    glUniform1f(glGetUniformLocation(program, "Px"), u.Px);
    glUniform1f(glGetUniformLocation(program, "Glow"), u.Glow);
    glUniform1f(glGetUniformLocation(program, "Black"), u.Black);
    glUniform1i(glGetUniformLocation(program, "Credit"), u.Credit);
    // Reads 28 ints from u.CRB, so it must hold at least that many.
    glUniform1iv(glGetUniformLocation(program, "CRB"), 28, u.CRB.data());
    glUniform2i(glGetUniformLocation(program, "Res"), u.Res[0], u.Res[1]);
    glUniform2i(glGetUniformLocation(program, "Org"), u.Org[0], u.Org[1]);
    quad.Draw();
    glBindTexture(GL_TEXTURE_2D, 0);
    glUseProgram(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, target.width, target.height);
    return ReadTarget(target);
}

} // namespace testsupport
