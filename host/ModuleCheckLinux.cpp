// Reads the ELF header and program headers with pread, never mmap, so a short
// file is a reason to report rather than a SIGBUS. Checks only what the dynamic
// loader relies on before it maps the file; the loader does the rest.
#include "host/ModuleCheck.h"

#include "host/FilePosix.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

namespace host {

namespace {

#if defined(__x86_64__)
constexpr int NativeMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr int NativeMachine = EM_AARCH64;
#elif defined(__i386__)
constexpr int NativeMachine = EM_386;
#elif defined(__arm__)
constexpr int NativeMachine = EM_ARM;
#elif defined(__riscv)
constexpr int NativeMachine = EM_RISCV;
#elif defined(__powerpc64__)
constexpr int NativeMachine = EM_PPC64;
#else
constexpr int NativeMachine = EM_NONE; // unknown here: the loader judges alone
#endif

std::string MachineName(int machine) {
    switch (machine) {
    case EM_X86_64:
        return "x86-64";
    case EM_AARCH64:
        return "AArch64";
    case EM_386:
        return "i386";
    case EM_ARM:
        return "ARM";
    case EM_RISCV:
        return "RISC-V";
    case EM_PPC64:
        return "PowerPC 64";
    default:
        return "ELF machine " + std::to_string(machine);
    }
}

const char* KindOf(mode_t mode) {
    if (S_ISDIR(mode))
        return "a directory";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISSOCK(mode))
        return "a socket";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    return "not a plain file";
}

// offset + length within size, without overflow.
bool Inside(std::uint64_t offset, std::uint64_t length, std::uint64_t size) {
    return offset <= size && length <= size - offset;
}

// a + b in decimal, exact where a damaged header's sum passes 2^64.
std::string SumText(std::uint64_t a, std::uint64_t b) {
    const std::string x = std::to_string(a), y = std::to_string(b);
    std::string sum;
    int carry = 0;
    for (size_t i = 0; i < x.size() || i < y.size() || carry; ++i) {
        const int digit = carry + (i < x.size() ? x[x.size() - 1 - i] - '0' : 0) +
                          (i < y.size() ? y[y.size() - 1 - i] - '0' : 0);
        sum.insert(sum.begin(), static_cast<char>('0' + digit % 10));
        carry = digit / 10;
    }
    return sum;
}

// Whether address lies in an executable segment of the loaded object that
// holds it: a symbol typed a function may still sit in .data.
struct Lookup {
    std::uintptr_t address;
    bool executable;
};

int FindSegment(dl_phdr_info* object, size_t, void* data) {
    auto* lookup = static_cast<Lookup*>(data);
    for (ElfW(Half) i = 0; i < object->dlpi_phnum; ++i) {
        const ElfW(Phdr)& s = object->dlpi_phdr[i];
        const std::uintptr_t start = object->dlpi_addr + s.p_vaddr;
        if (s.p_type == PT_LOAD && lookup->address >= start && lookup->address - start < s.p_memsz) {
            lookup->executable = (s.p_flags & PF_X) != 0;
            return 1;
        }
    }
    return 0;
}

} // namespace

bool CheckModuleFile(const std::string& path, std::string* why) {
    auto fail = [&](const std::string& reason) {
        if (why)
            *why = reason;
        return false;
    };
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    Fd file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.fd < 0)
        return fail(std::strerror(errno));
    struct stat st {};
    if (fstat(file.fd, &st) != 0)
        return fail(std::strerror(errno));
    if (!S_ISREG(st.st_mode))
        return fail(std::string("not a regular file (") + KindOf(st.st_mode) + ")");
    const auto size = static_cast<std::uint64_t>(st.st_size);

    ElfW(Ehdr) header{};
    const size_t headerBytes = size < sizeof header ? static_cast<size_t>(size) : sizeof header;
    if (!ReadAt(file.fd, &header, headerBytes, 0))
        return fail(std::strerror(errno));
    if (size < SELFMAG || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0)
        return fail("not an ELF file");
    if (headerBytes < sizeof header)
        return fail("truncated: " + std::to_string(size) + " bytes, shorter than an ELF header");
    constexpr int NativeClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
    const int elfClass = header.e_ident[EI_CLASS];
    if (elfClass != NativeClass) {
        const std::string what = elfClass == ELFCLASS32 ? "a 32-bit ELF file"
                                 : elfClass == ELFCLASS64
                                     ? "a 64-bit ELF file"
                                     : "an ELF file of no known class (" + std::to_string(elfClass) + ")";
        return fail(what + "; this machine loads " + (NativeClass == ELFCLASS64 ? "64" : "32") +
                    "-bit modules");
    }
    constexpr int NativeOrder = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB;
    if (header.e_ident[EI_DATA] != NativeOrder)
        return fail("an ELF file of the other byte order");
    if (header.e_type != ET_DYN)
        return fail(header.e_type == ET_EXEC  ? "an executable, not a shared library"
                    : header.e_type == ET_REL ? "an object file, not a shared library (link it with -shared)"
                                              : "not a shared library");
    if (NativeMachine != EM_NONE && header.e_machine != NativeMachine)
        return fail("built for " + MachineName(header.e_machine) + ", this machine is " +
                    MachineName(NativeMachine));

    if (header.e_phentsize != sizeof(ElfW(Phdr)) || header.e_phnum == 0)
        return fail("damaged: no usable program headers");
    const std::uint64_t tableSize = std::uint64_t{header.e_phnum} * sizeof(ElfW(Phdr));
    if (!Inside(header.e_phoff, tableSize, size))
        return fail("truncated: the program headers end at byte " + SumText(header.e_phoff, tableSize) +
                    ", the file has " + std::to_string(size));
    std::vector<ElfW(Phdr)> segments(header.e_phnum);
    if (!ReadAt(file.fd, segments.data(), tableSize, header.e_phoff))
        return fail("cannot read the program headers");
    bool loadable = false;
    std::uint64_t lastEnd = 0; // in memory, of the loadable segment before
    for (const ElfW(Phdr) & s : segments) {
        if (s.p_type != PT_LOAD)
            continue;
        // Loadable segments come in ascending address order and do not
        // overlap; the loader maps one over another without asking.
        if ((loadable && s.p_vaddr < lastEnd) || s.p_filesz > s.p_memsz ||
            s.p_memsz > ~std::uint64_t{0} - s.p_vaddr)
            return fail("damaged: its loadable segments overlap or are out of order");
        lastEnd = s.p_vaddr + s.p_memsz;
        loadable = true;
        if (!Inside(s.p_offset, s.p_filesz, size))
            return fail("truncated: a loadable segment ends at byte " + SumText(s.p_offset, s.p_filesz) +
                        ", the file has " + std::to_string(size));
    }
    if (!loadable)
        return fail("damaged: no loadable segment");
    // The loader makes this range read-only after relocation, whatever is
    // mapped there: it must lie within the module's own segments.
    for (const ElfW(Phdr) & s : segments)
        if (s.p_type == PT_GNU_RELRO && (s.p_memsz > lastEnd || s.p_vaddr > lastEnd - s.p_memsz))
            return fail("damaged: its read-only-after-relocation range lies outside its segments");
    return true;
}

bool IsCodeAddress(const void* address) {
    Dl_info info{};
    void* entry = nullptr;
    if (!dladdr1(address, &info, &entry, RTLD_DL_SYMENT) || !entry)
        return false;
    const auto* symbol = static_cast<const ElfW(Sym)*>(entry);
    const unsigned type = ELF64_ST_TYPE(symbol->st_info);
    if (type != STT_FUNC && type != STT_GNU_IFUNC)
        return false;
    Lookup lookup{reinterpret_cast<std::uintptr_t>(address), false};
    dl_iterate_phdr(FindSegment, &lookup);
    return lookup.executable;
}

} // namespace host
