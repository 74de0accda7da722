// Windows only: text as the system's W functions and the C runtime take it.
// Everything in ffgl-host is UTF-8; these are the one place it meets UTF-16,
// so that a path such as C:\Users\Jürgen or 東京 survives end to end.
#pragma once

#include <string>

namespace host {

// The system's text for a Windows error code (GetLastError), without the
// trailing line break, its inserts ("%1 is not a valid Win32 application")
// read as "the file"; "error N" when it has none.
std::string WindowsErrorText(unsigned long code);

// UTF-8 to UTF-16 and back. Malformed input becomes U+FFFD, never a failure:
// a name the system gave us is always representable.
std::wstring Utf16(const std::string& utf8);
std::string Utf8(const std::wstring& utf16);

// path made absolute against the working folder, as the loader and the
// module list name a file; path itself when the system cannot.
std::wstring FullPath(const std::string& path);

// The full path of this program's executable; empty when the system cannot
// say (the probe starts it again, the tools look for ffmpeg beside it).
std::wstring ThisProgram();

// One argument quoted so that the C runtime's command-line splitting (msvcrt's
// and CommandLineToArgvW's alike) gives it back unchanged: in double quotes,
// with the backslashes before a quote or the closing quote doubled.
std::wstring QuotedArgument(const std::wstring& argument);

} // namespace host
