// Building a GL program on the host side: benchmarks' reference passes, the
// viewer's compositor and tests. Compile and link with the info log returned;
// needs a current context. The module has its own (ffglex::FFGLShader).
#pragma once

#include <string>
#include <vector>

namespace host {

// One stage (GL_VERTEX_SHADER, GL_FRAGMENT_SHADER, ...) of source. On failure
// returns 0 with "<stage> shader: <info log>" in *log and leaves no object.
unsigned int CompileShader(unsigned int stage, const std::string& source, std::string* log);

// A program of a vertex and, unless fragment is empty, a fragment stage,
// capturing the varyings by transform feedback when any are named. The shaders
// are detached and freed once linked. On failure returns 0 with the failing
// stage's log, or "link: <info log>", in *log and leaves no object.
unsigned int LinkProgram(const std::string& vertex, const std::string& fragment, std::string* log,
                         const std::vector<const char*>& feedbackVaryings = {});

} // namespace host
