// A shared library with a plugMain whose constructor never returns to the
// process loading it.
#include <unistd.h>

extern "C" __attribute__((visibility("default"))) unsigned plugMain(unsigned, void*, unsigned) {
    return 0;
}

__attribute__((constructor)) static void NeverReturn() {
    for (;;)
        pause();
}
