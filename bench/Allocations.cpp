// Replacement operator new and delete for the whole executable (the standard
// lets a program define them once). They forward to malloc and free, so a
// sanitizer's malloc interceptor still sees every block.
#include "bench/Allocations.h"

#include <cstdlib>
#include <new>

namespace {

bool counting = false;
std::uint64_t count = 0;

void* Allocate(std::size_t size) {
    if (counting)
        ++count;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

} // namespace

namespace bench {

void CountAllocations(bool on) {
    counting = on;
}

std::uint64_t TakeAllocations() {
    const std::uint64_t n = count;
    count = 0;
    return n;
}

} // namespace bench

void* operator new(std::size_t size) {
    return Allocate(size);
}

void* operator new[](std::size_t size) {
    return Allocate(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}

void operator delete(void* p) noexcept {
    std::free(p);
}

void operator delete[](void* p) noexcept {
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
