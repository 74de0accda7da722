// Program building and uniform lookup. Errors go to standard output (and the
// debugger on Windows) prefixed with the stage, as FFGL plug-ins report them;
// link failures are reported as the fragment stage's.
#include "ffgl/FFGLShader.h"

#include "ffgl/DebuggerOutput.h"

#include <cstdio>
#include <vector>

namespace ffglex {

namespace {

void Report(const char* prefix, const std::string& log) {
    const std::string text = prefix + log + "\n";
    WriteToDebugger(text.c_str());
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
}

std::string ShaderLog(GLuint shader) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> log(length > 0 ? length : 1, '\0');
    glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
    return log.data();
}

std::string ProgramLog(GLuint program) {
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> log(length > 0 ? length : 1, '\0');
    glGetProgramInfoLog(program, static_cast<GLsizei>(log.size()), nullptr, log.data());
    return log.data();
}

// The shader name, or 0 after reporting why not.
GLuint CompileStage(GLenum stage, const char* source, const char* prefix) {
    if (!source) {
        Report(prefix, "no source");
        return 0;
    }
    GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled != GL_TRUE) {
        Report(prefix, ShaderLog(shader));
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

} // namespace

bool FFGLShader::Compile(const char* vertexSource, const char* fragmentSource) {
    FreeGLResources();
    vertexShader = CompileStage(GL_VERTEX_SHADER, vertexSource, "Vertex Shader error: ");
    if (vertexShader)
        fragmentShader = CompileStage(GL_FRAGMENT_SHADER, fragmentSource, "Fragment Shader error: ");
    if (!fragmentShader) {
        FreeGLResources();
        return false;
    }
    program = glCreateProgram();
    glAttachShader(program, vertexShader);
    glAttachShader(program, fragmentShader);
    glLinkProgram(program);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        Report("Fragment Shader error: ", ProgramLog(program));
        FreeGLResources();
        return false;
    }
    return true;
}

bool FFGLShader::Compile(const std::string& vertexSource, const std::string& fragmentSource) {
    return Compile(vertexSource.c_str(), fragmentSource.c_str());
}

GLint FFGLShader::FindUniform(const char* name) {
    if (!program || !name)
        return -1;
    auto found = uniforms.find(name);
    if (found != uniforms.end())
        return found->second;
    const GLint location = glGetUniformLocation(program, name);
    uniforms.emplace(name, location);
    return location;
}

// A name the program lacks is still sent, to location -1, which OpenGL
// ignores: every run of a pass makes the same calls whatever the program uses.
void FFGLShader::Set(const char* name, float v) {
    const GLint location = FindUniform(name);
    if (program)
        glUniform1f(location, v);
}

void FFGLShader::Set(const char* name, float a, float b) {
    const GLint location = FindUniform(name);
    if (program)
        glUniform2f(location, a, b);
}

void FFGLShader::Set(const char* name, float a, float b, float c) {
    const GLint location = FindUniform(name);
    if (program)
        glUniform3f(location, a, b, c);
}

void FFGLShader::Set(const char* name, int v) {
    const GLint location = FindUniform(name);
    if (program)
        glUniform1i(location, v);
}

void FFGLShader::FreeGLResources() {
    if (program) {
        glDeleteProgram(program);
        program = 0;
    }
    if (vertexShader) {
        glDeleteShader(vertexShader);
        vertexShader = 0;
    }
    if (fragmentShader) {
        glDeleteShader(fragmentShader);
        fragmentShader = 0;
    }
    uniforms.clear();
}

} // namespace ffglex
