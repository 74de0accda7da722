// Info logs are read to their reported length, so no driver message is cut.
#include "host/GlProgram.h"

#include <GL/glew.h>

namespace host {

namespace {

const char* StageName(GLenum stage) {
    return stage == GL_VERTEX_SHADER ? "vertex" : stage == GL_FRAGMENT_SHADER ? "fragment" : "other";
}

// The shader's or program's info log; the getters are glGetShaderiv and
// glGetShaderInfoLog or their program twins.
template <typename GetIv, typename GetLog> std::string InfoLog(GLuint name, GetIv getIv, GetLog getLog) {
    GLint length = 0;
    getIv(name, GL_INFO_LOG_LENGTH, &length);
    std::string info(static_cast<size_t>(length > 0 ? length : 1), '\0');
    getLog(name, static_cast<GLsizei>(info.size()), nullptr, info.data());
    info.resize(info.find('\0') == std::string::npos ? info.size() : info.find('\0'));
    return info;
}

void SetLog(std::string* log, const std::string& text) {
    if (log)
        *log = text;
}

} // namespace

unsigned int CompileShader(unsigned int stage, const std::string& source, std::string* log) {
    const GLuint shader = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE)
        return shader;
    SetLog(log,
           std::string(StageName(stage)) + " shader: " + InfoLog(shader, glGetShaderiv, glGetShaderInfoLog));
    glDeleteShader(shader);
    return 0;
}

unsigned int LinkProgram(const std::string& vertex, const std::string& fragment, std::string* log,
                         const std::vector<const char*>& feedbackVaryings) {
    const GLuint vs = CompileShader(GL_VERTEX_SHADER, vertex, log);
    if (!vs)
        return 0;
    const GLuint fs = fragment.empty() ? 0 : CompileShader(GL_FRAGMENT_SHADER, fragment, log);
    if (!fragment.empty() && !fs) {
        glDeleteShader(vs);
        return 0;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    if (fs)
        glAttachShader(program, fs);
    if (!feedbackVaryings.empty())
        glTransformFeedbackVaryings(program, static_cast<GLsizei>(feedbackVaryings.size()),
                                    feedbackVaryings.data(), GL_INTERLEAVED_ATTRIBS);
    glLinkProgram(program);
    glDetachShader(program, vs);
    glDeleteShader(vs);
    if (fs) {
        glDetachShader(program, fs);
        glDeleteShader(fs);
    }
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok == GL_TRUE)
        return program;
    SetLog(log, "link: " + InfoLog(program, glGetProgramiv, glGetProgramInfoLog));
    glDeleteProgram(program);
    return 0;
}

} // namespace host
