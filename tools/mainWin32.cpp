// Windows: msvcrt's narrow argv is in the ANSI code page, where "Jürgen" may
// and "東京" will not survive, whatever code page a manifest asks for. wmain
// (linked with -municode) gets the system's UTF-16 arguments, split by the
// C runtime as the narrow ones would be, and hands them on in UTF-8.
#include "tools/main.h"

#include "host/WindowsTextWin32.h"

#include <string>
#include <vector>

int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i)
        arguments.push_back(host::Utf8(argv[i]));
    std::vector<char*> pointers;
    for (std::string& a : arguments)
        pointers.push_back(a.data());
    pointers.push_back(nullptr);
    return tools::Main(argc, pointers.data());
}
