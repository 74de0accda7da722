// A rename that never replaces: renameat2's RENAME_NOREPLACE on Linux, else a
// hard link, which fails on an existing name, and the unlink of the old name.
// File systems with neither get a lock file in OutputFile.cpp: FAT and exFAT
// mounted through FUSE (fusefat, exfat-fuse), for one; the kernel's own vfat
// and exfat take RENAME_NOREPLACE.
#include "tools/common/OutputFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace tools::common::output {

namespace fs = std::filesystem;

int CreateNew(const fs::path& file) {
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno;
    close(fd);
    return 0;
}

namespace {

bool NotHere(int error) {
    return error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP || error == EPERM;
}

} // namespace

Claim RenameNoReplace(const fs::path& from, const fs::path& to, std::string* error) {
#ifdef RENAME_NOREPLACE
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return Claim::Done;
    if (errno == EEXIST)
        return Claim::Taken;
    if (!NotHere(errno)) {
        *error = std::strerror(errno);
        return Claim::Failed;
    }
#endif
    if (link(from.c_str(), to.c_str()) == 0) {
        unlink(from.c_str());
        return Claim::Done;
    }
    if (errno == EEXIST)
        return Claim::Taken;
    if (NotHere(errno))
        return Claim::Unsupported;
    *error = std::strerror(errno);
    return Claim::Failed;
}

} // namespace tools::common::output
