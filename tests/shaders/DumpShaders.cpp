// dump_shaders: writes every registered GLSL text to a folder, one file per
// source, for an offline validator. With file names given, it also insists
// that they are exactly the registered set, so the build's list stays true.
#include "ShaderList.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <sys/stat.h>

namespace {

// Writes the GLSL texts from shadertest::ShaderFiles to disk and compares their names with the
// list on the command line. main parses the arguments first, then either prints the names or
// creates the folder, writes the sources and runs the comparison last. Exit code 2 means a usage
// error, 1 a failed folder, write or comparison, and 0 success. Write and comparison failures
// don't stop the run, so one call can report several.
void Usage(FILE* to) {
    std::fprintf(to, "Usage: dump_shaders --out DIR [FILE...]\n"
                     "       dump_shaders --list\n"
                     "\n"
                     "Writes each GLSL source of the shaders library, prelude injected, to DIR.\n"
                     "FILEs, when given, must name exactly the registered sources.\n"
                     "\n"
                     "Options:\n"
                     "  -o, --out DIR   folder to write into (created if missing)\n"
                     "  -l, --list      print the registered file names and exit\n"
                     "  -h, --help      show this help\n");
}

} // namespace

int main(int argc, char** argv) {
    std::string out;
    std::set<std::string> expected;
    bool list = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            Usage(stdout);
            return 0;
        }
        // Only noted here, so a bad option later on the line still ends with code 2.
        if (arg == "-l" || arg == "--list") {
            list = true;
        } else if (arg == "-o" || arg == "--out") {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "dump_shaders: %s needs a folder\n", arg.c_str());
                return 2;
            }
            // Takes the next word whatever it is, even one that starts with a dash.
            out = argv[++i];
        } else if (!arg.empty() && arg[0] == '-') {
            std::fprintf(stderr, "dump_shaders: unknown option %s\n", arg.c_str());
            Usage(stderr);
            return 2;
        } else {
            expected.insert(arg);
        }
    }

    const auto files = shadertest::ShaderFiles();
    if (list) {
        for (const auto& f : files)
            std::printf("%s\n", f.file);
        return 0;
    }
    if (out.empty()) {
        Usage(stderr);
        return 2;
    }
    // Creates just the last folder of the path; a missing parent fails here. An existing name
    // passes, so repeated runs reuse the folder.
    if (mkdir(out.c_str(), 0755) != 0 && errno != EEXIST) {
        std::fprintf(stderr, "dump_shaders: cannot create %s: %s\n", out.c_str(), std::strerror(errno));
        return 1;
    }

    int status = 0;
    std::set<std::string> registered;
    for (const auto& f : files) {
        registered.insert(f.file);
        const std::string path = out + "/" + f.file;
        FILE* file = std::fopen(path.c_str(), "wb");
        if (!file || std::fwrite(f.source.data(), 1, f.source.size(), file) != f.source.size()) {
            std::fprintf(stderr, "dump_shaders: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
            status = 1;
        }
        // Buffered bytes may be written out only at close, so a full disk can first show up here.
        if (file && std::fclose(file) != 0)
            status = 1;
    }
    // Names are compared as whole strings in both directions: the first loop finds names the
    // caller has and the registry lacks, the second the reverse.
    if (!expected.empty()) {
        for (const auto& name : expected)
            if (!registered.count(name)) {
                std::fprintf(stderr, "dump_shaders: %s is not a registered source\n", name.c_str());
                status = 1;
            }
        for (const auto& name : registered)
            if (!expected.count(name)) {
                std::fprintf(stderr, "dump_shaders: %s is registered but not validated by the build\n",
                             name.c_str());
                status = 1;
            }
    }
    return status;
}
