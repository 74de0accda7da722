// GLEW has no pointers for OpenGL 1.1, so the name ledger sees textures made
// and freed only through these two, interposed here: the test executable
// exports them (ENABLE_EXPORTS), so a module dlopen'd into it binds to these
// before libGL's.
#include "host/GlNameLedger.h"

#include <GL/gl.h>
#include <dlfcn.h>

namespace {

using TextureNamesFn = void(GLAPIENTRY*)(GLsizei, GLuint*);
using ConstTextureNamesFn = void(GLAPIENTRY*)(GLsizei, const GLuint*);

// The next definition after this executable's: libGL's (or libOpenGL's).
template <class F> F Next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" __attribute__((visibility("default"))) void GLAPIENTRY glGenTextures(GLsizei n, GLuint* textures) {
    static const auto real = Next<TextureNamesFn>("glGenTextures");
    real(n, textures);
    host::GlNameLedger::Made(host::NameKind::Texture, n, textures);
}

extern "C" __attribute__((visibility("default"))) void GLAPIENTRY glDeleteTextures(GLsizei n,
                                                                                   const GLuint* textures) {
    static const auto real = Next<ConstTextureNamesFn>("glDeleteTextures");
    host::GlNameLedger::Freed(host::NameKind::Texture, n, textures);
    real(n, textures);
}
