// Linux and macOS: argv is already the bytes of the names, UTF-8 in practice.
#include "tools/main.h"

int main(int argc, char** argv) {
    return tools::Main(argc, argv);
}
