// Windows: msvcrt's narrow argv is in the ANSI code page, where "Jürgen" may
// and "東京" will not survive, whatever code page a manifest asks for. wmain
// (linked with -municode) gets the system's UTF-16 arguments, split by the
// C runtime as the narrow ones would be, and hands them on in UTF-8.
#include "tools/main.h"

#include "host/WindowsTextWin32.h"

#include <windows.h>

#include <string>
#include <vector>

namespace {

// Everything the tool prints is UTF-8 (printf, std::cout, CLI11's help, the
// plug-in's log), so the console is told to read UTF-8 for the run: msvcrt
// writes a stream's bytes as they are, and the console decodes them with its
// output code page. Rerouting every stream through WriteConsoleW instead
// would turn stderr into a pipe, which the progress bar reads as "no
// terminal". A pipe or a file gets the UTF-8 bytes either way. The code page
// is the console's, shared with the shell, so it is given back at the end.
// (Wine's msvcrt decodes console text through the C locale instead, so a
// Wine console still shows such names wrong; its pipes and files do not.)
class Utf8Console {
  public:
    Utf8Console() : old(GetConsoleOutputCP()) {
        if (old != 0 && old != CP_UTF8)
            SetConsoleOutputCP(CP_UTF8);
    }
    ~Utf8Console() {
        if (old != 0 && old != CP_UTF8)
            SetConsoleOutputCP(old);
    }
    Utf8Console(const Utf8Console&) = delete;
    Utf8Console& operator=(const Utf8Console&) = delete;

  private:
    UINT old;
};

} // namespace

int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i)
        arguments.push_back(host::Utf8(argv[i]));
    std::vector<char*> pointers;
    for (std::string& a : arguments)
        pointers.push_back(a.data());
    pointers.push_back(nullptr);
    const Utf8Console console;
    return tools::Main(argc, pointers.data());
}
