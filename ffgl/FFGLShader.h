// ffglex::FFGLShader: one linked program of a vertex and a fragment stage, with
// its uniform locations cached by name. GL objects exist between a successful
// Compile and FreeGLResources, both called with the owning context current;
// the destructor makes no GL call.
#pragma once

#include <GL/glew.h>

#include <string>
#include <unordered_map>

namespace ffglex {

class FFGLShader {
  public:
    FFGLShader() = default;
    FFGLShader(const FFGLShader&) = delete;
    FFGLShader& operator=(const FFGLShader&) = delete;

    // True when both stages compile and the program links. A failure prints
    // the stage and the info log to standard output and leaves the object
    // empty; a program compiled before is freed first either way.
    bool Compile(const char* vertexSource, const char* fragmentSource);
    bool Compile(const std::string& vertexSource, const std::string& fragmentSource);

    GLuint GetGLID() const { return program; }
    // -1 when the program has no such active uniform, or there is no program.
    GLint FindUniform(const char* name);

    // On the bound program; names it does not have are ignored.
    void Set(const char* name, float v);
    void Set(const char* name, float a, float b);
    void Set(const char* name, float a, float b, float c);
    void Set(const char* name, int v);

    // Deletes the shaders and the program and forgets the locations; no GL
    // call when there is nothing to free.
    void FreeGLResources();

  private:
    GLuint vertexShader = 0;
    GLuint fragmentShader = 0;
    GLuint program = 0;
    std::unordered_map<std::string, GLint> uniforms;
};

} // namespace ffglex
