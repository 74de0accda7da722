// Reads the DOS, PE and section headers with ReadFile, so a short file is a
// reason to report. Checks only what the loader relies on before it maps the
// file; the loader does the rest.
#include "host/ModuleCheck.h"
#include "host/WindowsTextWin32.h"

#include <windows.h>

#include <cstdint>
#include <vector>

namespace host {

namespace {

#if defined(__x86_64__) || defined(_M_X64)
constexpr WORD NativeMachine = IMAGE_FILE_MACHINE_AMD64;
#elif defined(__aarch64__) || defined(_M_ARM64)
constexpr WORD NativeMachine = 0xAA64; // IMAGE_FILE_MACHINE_ARM64
#else
constexpr WORD NativeMachine = IMAGE_FILE_MACHINE_I386;
#endif

std::string MachineName(WORD machine) {
    switch (machine) {
    case IMAGE_FILE_MACHINE_AMD64:
        return "x64";
    case IMAGE_FILE_MACHINE_I386:
        return "32-bit x86";
    case 0xAA64:
        return "ARM64";
    case 0x01C4:
        return "ARM";
    default:
        return "PE machine " + std::to_string(machine);
    }
}

class File {
  public:
    explicit File(HANDLE handle) : handle(handle) {}
    ~File() {
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    HANDLE handle;
};

// Reads exactly size bytes at offset; false on a short read or an error.
bool ReadAt(HANDLE file, void* into, DWORD size, std::uint64_t offset) {
    OVERLAPPED at = {};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD read = 0;
    return ReadFile(file, into, size, &read, &at) && read == size;
}

// offset + length within size, without overflow.
bool Inside(std::uint64_t offset, std::uint64_t length, std::uint64_t size) {
    return offset <= size && length <= size - offset;
}

} // namespace

bool CheckModuleFile(const std::string& path, std::string* why) {
    auto fail = [&](const std::string& reason) {
        if (why)
            *why = reason;
        return false;
    };
    const std::wstring wide = Utf16(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return fail(WindowsErrorText(GetLastError()));
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return fail("it is a directory");
    File file(CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.handle == INVALID_HANDLE_VALUE)
        return fail(WindowsErrorText(GetLastError()));
    if (GetFileType(file.handle) != FILE_TYPE_DISK)
        return fail("it is not a regular file");
    LARGE_INTEGER sizeValue = {};
    if (!GetFileSizeEx(file.handle, &sizeValue))
        return fail(WindowsErrorText(GetLastError()));
    const auto size = static_cast<std::uint64_t>(sizeValue.QuadPart);

    IMAGE_DOS_HEADER dos = {};
    if (!ReadAt(file.handle, &dos, sizeof dos, 0) || dos.e_magic != IMAGE_DOS_SIGNATURE)
        return fail("it is not a Windows DLL (no MZ header)");
    const auto peAt = static_cast<std::uint64_t>(static_cast<std::uint32_t>(dos.e_lfanew));
    DWORD signature = 0;
    IMAGE_FILE_HEADER header = {};
    if (!Inside(peAt, sizeof signature + sizeof header, size) ||
        !ReadAt(file.handle, &signature, sizeof signature, peAt) || signature != IMAGE_NT_SIGNATURE ||
        !ReadAt(file.handle, &header, sizeof header, peAt + sizeof signature))
        return fail("it is not a Windows DLL (no PE header: truncated or not a PE file)");
    if (header.Machine != NativeMachine)
        return fail("it is built for " + MachineName(header.Machine) + ", this host is " +
                    MachineName(NativeMachine));
    if (!(header.Characteristics & IMAGE_FILE_DLL))
        return fail("it is a program, not a DLL");

    const std::uint64_t optionalAt = peAt + sizeof signature + sizeof header;
    IMAGE_OPTIONAL_HEADER64 optional = {};
    if (header.SizeOfOptionalHeader < offsetof(IMAGE_OPTIONAL_HEADER64, DataDirectory) ||
        !Inside(optionalAt, header.SizeOfOptionalHeader, size) ||
        !ReadAt(file.handle, &optional,
                sizeof optional < header.SizeOfOptionalHeader ? sizeof optional : header.SizeOfOptionalHeader,
                optionalAt))
        return fail("its PE optional header is cut short");
    if (optional.Magic != IMAGE_NT_OPTIONAL_HDR64_MAGIC)
        return fail("it is not a 64-bit (PE32+) image");
    if (optional.SizeOfHeaders > size)
        return fail("it is truncated: its headers end past the end of the file");

    const std::uint64_t sectionsAt = optionalAt + header.SizeOfOptionalHeader;
    const std::uint64_t sectionBytes =
        static_cast<std::uint64_t>(header.NumberOfSections) * sizeof(IMAGE_SECTION_HEADER);
    std::vector<IMAGE_SECTION_HEADER> sections(header.NumberOfSections);
    if (!Inside(sectionsAt, sectionBytes, size) ||
        (sectionBytes > 0 &&
         !ReadAt(file.handle, sections.data(), static_cast<DWORD>(sectionBytes), sectionsAt)))
        return fail("it is truncated: its section table ends past the end of the file");
    for (const IMAGE_SECTION_HEADER& s : sections) {
        if (s.SizeOfRawData > 0 && !Inside(s.PointerToRawData, s.SizeOfRawData, size))
            return fail("it is truncated: a section ends past the end of the file (" + std::to_string(size) +
                        " bytes)");
    }
    return true;
}

bool IsCodeAddress(const void* address) {
    MEMORY_BASIC_INFORMATION memory = {};
    if (!VirtualQuery(address, &memory, sizeof memory) || memory.State != MEM_COMMIT)
        return false;
    const DWORD executable =
        PAGE_EXECUTE | PAGE_EXECUTE_READ | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
    return (memory.Protect & executable) != 0;
}

} // namespace host
