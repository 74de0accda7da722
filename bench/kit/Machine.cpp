#include "bench/kit/Machine.h"

#include <GL/glew.h>

#include <cstdlib>

namespace bench::kit {

void DescribeMachine(BenchResult& result) {
    result.cores = CoresAvailable();
    const char* lp = std::getenv("LP_NUM_THREADS");
    result.lpThreads = lp ? lp : "default";
    if (const GLubyte* renderer = glGetString(GL_RENDERER))
        result.renderer = reinterpret_cast<const char*>(renderer);
}

} // namespace bench::kit
