// The private copy on Linux: a sealed memfd, loaded as /proc/self/fd/N. It
// needs no removal, not even after a crash, and its folder (/proc/self/fd,
// $ORIGIN to the loader) is one nobody can write to, at any depth of "..". The
// libraries the original finds through $ORIGIN are found here the same way
// and named as dependencies, loaded first by full path, so that the copy's
// needs meet them by their SONAME. The file's dynamic section is read with
// pread and bounds checks: it has not passed the loader's pre-check yet.
#include "host/ModuleCopy.h"

#include "host/FilePosix.h"

#include "host/ModuleCheck.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace host {

struct ModuleCopy::Held {
    int fd = -1;
};

namespace {

// What the loader reads of a library's needs: its DT_NEEDED names, its
// search path (DT_RUNPATH, or the older DT_RPATH) and its DT_SONAME.
struct Needs {
    std::vector<std::string> needed;
    std::string runpath, rpath, soname;
    bool hasRunpath = false;
};

// More than any real library has; a damaged count reads as nothing to do.
constexpr std::uint64_t MaxDynamicBytes = 1 << 20;
constexpr std::uint64_t MaxStringBytes = 16 << 20;

// The dynamic section's entries and string table; false when the file has
// none that can be read (then the loader's check says what is wrong).
bool ReadNeeds(int fd, Needs* needs) {
    struct stat st {};
    ElfW(Ehdr) header{};
    if (fstat(fd, &st) != 0 || !ReadAt(fd, &header, sizeof header, 0) ||
        std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_phentsize != sizeof(ElfW(Phdr)))
        return false;
    const auto size = static_cast<std::uint64_t>(st.st_size);
    std::vector<ElfW(Phdr)> segments(header.e_phnum);
    if (!ReadAt(fd, segments.data(), segments.size() * sizeof(ElfW(Phdr)), header.e_phoff))
        return false;
    std::vector<ElfW(Dyn)> entries;
    for (const ElfW(Phdr) & s : segments)
        if (s.p_type == PT_DYNAMIC && s.p_filesz <= MaxDynamicBytes && s.p_offset <= size &&
            s.p_filesz <= size - s.p_offset) {
            entries.resize(s.p_filesz / sizeof(ElfW(Dyn)));
            if (!ReadAt(fd, entries.data(), entries.size() * sizeof(ElfW(Dyn)), s.p_offset))
                return false;
        }
    std::uint64_t tableAddress = 0, tableSize = 0;
    for (const ElfW(Dyn) & e : entries) {
        if (e.d_tag == DT_STRTAB)
            tableAddress = e.d_un.d_ptr;
        if (e.d_tag == DT_STRSZ)
            tableSize = e.d_un.d_val;
    }
    // The string table is named by its address: the loadable segment that
    // holds it gives its place in the file.
    std::uint64_t tableOffset = ~std::uint64_t{0};
    for (const ElfW(Phdr) & s : segments)
        if (s.p_type == PT_LOAD && tableAddress >= s.p_vaddr && tableAddress - s.p_vaddr < s.p_filesz)
            tableOffset = tableAddress - s.p_vaddr + s.p_offset;
    if (tableSize > MaxStringBytes || tableOffset > size || tableSize > size - tableOffset)
        return entries.empty();
    std::string table(tableSize, '\0');
    if (!ReadAt(fd, table.data(), table.size(), tableOffset))
        return false;
    auto text = [&table](std::uint64_t at) {
        return at < table.size() ? std::string(table.c_str() + at) : std::string();
    };
    for (const ElfW(Dyn) & e : entries) {
        if (e.d_tag == DT_NEEDED)
            needs->needed.push_back(text(e.d_un.d_val));
        else if (e.d_tag == DT_RUNPATH) {
            needs->runpath = text(e.d_un.d_val);
            needs->hasRunpath = true;
        } else if (e.d_tag == DT_RPATH)
            needs->rpath = text(e.d_un.d_val);
        else if (e.d_tag == DT_SONAME)
            needs->soname = text(e.d_un.d_val);
    }
    return true;
}

bool ReadNeeds(const std::string& path, Needs* needs) {
    Fd file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    return file.fd >= 0 && ReadNeeds(file.fd, needs);
}

bool NamesOrigin(const std::string& entry) {
    return entry.find("$ORIGIN") != std::string::npos || entry.find("${ORIGIN}") != std::string::npos;
}

std::vector<std::string> Split(const std::string& list) {
    std::vector<std::string> parts;
    for (size_t at = 0;;) {
        const size_t end = list.find(':', at);
        parts.push_back(list.substr(at, end - at));
        if (end == std::string::npos)
            return parts;
        at = end + 1;
    }
}

std::string Replace(std::string text, const std::string& what, const std::string& with) {
    for (size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += with.size())
        text.replace(at, what.size(), with);
    return text;
}

// $ORIGIN as the loader has it: the folder of the path as given, made
// absolute against the working folder, links not followed.
std::string OriginOf(const std::string& path) {
    std::string absolute = path;
    if (path.empty() || path[0] != '/') {
        char cwd[4096];
        absolute = std::string(getcwd(cwd, sizeof cwd) ? cwd : ".") + "/" + path;
    }
    const size_t slash = absolute.rfind('/');
    return slash == 0 ? "/" : absolute.substr(0, slash);
}

struct Folder {
    std::string path;
    bool fromOrigin;
};

// The folders the loader searches for a name that the library needs, in its
// order: LD_LIBRARY_PATH before DT_RUNPATH. The system's own folders come
// after these and are the same for the copy. An empty entry is the working
// folder.
std::vector<Folder> SearchFolders(const Needs& needs, const std::string& origin) {
    std::vector<Folder> folders;
    if (const char* env = std::getenv("LD_LIBRARY_PATH"); env && *env)
        for (const std::string& entry : Split(env))
            folders.push_back({entry.empty() ? "." : entry, false});
    if (!needs.runpath.empty())
        for (const std::string& entry : Split(needs.runpath))
            folders.push_back(
                {entry.empty() ? "." : Replace(Replace(entry, "${ORIGIN}", origin), "$ORIGIN", origin),
                 NamesOrigin(entry)});
    return folders;
}

bool AlreadyLoaded(const std::string& name) {
    void* handle = dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

// The libraries the copy must be given so that its needs resolve as the
// original's; false with the reason when that cannot be arranged.
bool OriginDependencies(const std::string& original, const std::string& copy, int copyFd,
                        std::vector<std::string>* dependencies, std::string* why) {
    Needs needs;
    if (!ReadNeeds(copyFd, &needs))
        return true;
    // DT_RPATH serves the needs of the libraries it finds too, which a
    // library loaded ahead of the copy would not inherit.
    if (!needs.hasRunpath && NamesOrigin(needs.rpath)) {
        *why = "its DT_RPATH names $ORIGIN, which a copy cannot keep";
        return false;
    }
    if (!NamesOrigin(needs.runpath))
        return true;
    if (needs.runpath.find("$LIB") != std::string::npos ||
        needs.runpath.find("${LIB}") != std::string::npos ||
        needs.runpath.find("PLATFORM") != std::string::npos) {
        *why = "its DT_RUNPATH joins $ORIGIN with $LIB or $PLATFORM";
        return false;
    }
    const std::vector<Folder> originals = SearchFolders(needs, OriginOf(original));
    const std::vector<Folder> copies = SearchFolders(needs, OriginOf(copy));
    for (const std::string& name : needs.needed) {
        if (name.empty() || name.find('/') != std::string::npos || AlreadyLoaded(name))
            continue;
        for (const Folder& folder : originals) {
            const std::string candidate = folder.path + "/" + name;
            // The loader passes over a file it cannot load (another machine's).
            if (!CheckModuleFile(candidate, nullptr))
                continue;
            if (!folder.fromOrigin)
                break; // found the same way by the copy
            Needs found;
            if (!ReadNeeds(candidate, &found) || found.soname != name) {
                *why =
                    "it needs " + name + " from beside it, which has no SONAME of that name to be found by";
                return false;
            }
            dependencies->push_back(candidate);
            break;
        }
        // The copy's $ORIGIN must offer nothing of its own under that name.
        for (const Folder& folder : copies)
            if (folder.fromOrigin && access((folder.path + "/" + name).c_str(), F_OK) == 0) {
                *why = "its DT_RUNPATH would find " + name + " in another folder for a copy";
                return false;
            }
    }
    return true;
}

// Copies the whole of from into to; false with errno set.
bool CopyAll(int from, int to) {
    for (;;) {
        const ssize_t n = sendfile(to, from, nullptr, 1 << 30);
        if (n == 0)
            return true;
        if (n < 0 && errno != EINTR)
            return false;
    }
}

std::string BaseName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

std::shared_ptr<const ModuleCopy> ModuleCopy::Make(const std::string& path) {
    std::shared_ptr<ModuleCopy> copy(new ModuleCopy);
    copy->original = path;
    // The same file name rule as the loader's: a bare name is a file here.
    copy->file = path;
    const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
    auto inPlace = [&](const std::string& reason) {
        copy->note = reason + "; loaded in place, so rebuilding it while it runs is not safe";
        return copy;
    };
    // O_NONBLOCK: a FIFO would wait for a writer; the loader's check names it.
    Fd from(open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (from.fd < 0 || fstat(from.fd, &st) != 0 || !S_ISREG(st.st_mode))
        return copy;
    Fd memory(memfd_create(BaseName(path).c_str(), MFD_CLOEXEC | MFD_ALLOW_SEALING));
    if (memory.fd < 0)
        return inPlace(std::string("no private copy: ") + std::strerror(errno));
    if (!CopyAll(from.fd, memory.fd))
        return inPlace(std::string("no private copy: ") + std::strerror(errno));
    // Sealed, so that nothing, this process included, changes what is mapped.
    fcntl(memory.fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL);
    const std::string name = "/proc/self/fd/" + std::to_string(memory.fd);
    if (access(name.c_str(), R_OK) != 0)
        return inPlace("no private copy: /proc is not mounted");
    std::string why;
    if (!OriginDependencies(file, name, memory.fd, &copy->dependencies, &why))
        return inPlace("no private copy: " + why);
    copy->file = name;
    copy->held = std::make_unique<Held>();
    copy->held->fd = memory.Release();
    return copy;
}

ModuleCopy::~ModuleCopy() {
    if (held && held->fd >= 0)
        close(held->fd);
}

} // namespace host
