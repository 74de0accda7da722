// POSIX only: an owned file descriptor and a whole read at an offset, for the
// module's pre-check and its private copy, which read ELF headers with pread
// rather than mmap so that a short or shrinking file is a reason, not a SIGBUS.
#pragma once

#include <cstddef>
#include <cstdint>

namespace host {

// Closes its descriptor when it goes, unless released.
class Fd {
  public:
    explicit Fd(int fd) : fd(fd) {}
    ~Fd();
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int Release();
    int fd;
};

// Reads exactly size bytes at offset, retrying on EINTR; false on an error or
// when the file ends first (errno EIO: it shrank under us).
bool ReadAt(int fd, void* into, std::size_t size, std::uint64_t offset);

} // namespace host
