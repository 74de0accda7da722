// A shared library with a plugMain that ends the process loading it from its
// constructor, status 1: the status of a load that failed, from a load that
// never got to fail.
#include <unistd.h>

extern "C" __attribute__((visibility("default"))) unsigned plugMain(unsigned, void*, unsigned) {
    return 0;
}

__attribute__((constructor)) static void EndTheProcess() {
    _exit(1);
}
