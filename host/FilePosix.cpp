#include "host/FilePosix.h"

#include <unistd.h>

#include <cerrno>

namespace host {

Fd::~Fd() {
    if (fd >= 0)
        close(fd);
}

int Fd::Release() {
    const int f = fd;
    fd = -1;
    return f;
}

bool ReadAt(int fd, void* into, std::size_t size, std::uint64_t offset) {
    auto* bytes = static_cast<char*>(into);
    while (size > 0) {
        const ssize_t n = pread(fd, bytes, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0)
            errno = EIO;
        if (n <= 0)
            return false;
        bytes += n;
        size -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
    return true;
}

} // namespace host
