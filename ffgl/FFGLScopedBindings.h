// Scoped GL bindings. Only the framebuffer scope puts back what was bound
// before it; the shader, sampler and texture scopes end at the default (0).
// EndScope may be called early and more than once; the destructor ends the
// scope if it is still open. All need the owning context current.
#pragma once

#include <GL/glew.h>

namespace ffglex {

enum RevertMode { RB_REVERT, RB_UNBIND };

class ScopedFBOBinding {
  public:
    // Binds fbo to GL_FRAMEBUFFER; RB_REVERT rebinds the draw and read
    // framebuffers of before at the end, RB_UNBIND binds 0.
    ScopedFBOBinding(GLuint fbo, RevertMode mode);
    ~ScopedFBOBinding();
    ScopedFBOBinding(const ScopedFBOBinding&) = delete;
    ScopedFBOBinding& operator=(const ScopedFBOBinding&) = delete;
    void EndScope();

  private:
    RevertMode mode;
    GLuint previousDraw = 0;
    GLuint previousRead = 0;
    bool ended = false;
};

class ScopedShaderBinding {
  public:
    explicit ScopedShaderBinding(GLuint program);
    ~ScopedShaderBinding();
    ScopedShaderBinding(const ScopedShaderBinding&) = delete;
    ScopedShaderBinding& operator=(const ScopedShaderBinding&) = delete;
    void EndScope();

  private:
    bool ended = false;
};

// Makes texture unit `unit` active; unit 0 afterwards.
class ScopedSamplerActivation {
  public:
    explicit ScopedSamplerActivation(GLuint unit);
    ~ScopedSamplerActivation();
    ScopedSamplerActivation(const ScopedSamplerActivation&) = delete;
    ScopedSamplerActivation& operator=(const ScopedSamplerActivation&) = delete;
    void EndScope();

  private:
    bool ended = false;
};

// Binds to GL_TEXTURE_2D of the active unit; 0 afterwards.
class Scoped2DTextureBinding {
  public:
    explicit Scoped2DTextureBinding(GLuint texture);
    ~Scoped2DTextureBinding();
    Scoped2DTextureBinding(const Scoped2DTextureBinding&) = delete;
    Scoped2DTextureBinding& operator=(const Scoped2DTextureBinding&) = delete;
    void EndScope();

  private:
    bool ended = false;
};

} // namespace ffglex
