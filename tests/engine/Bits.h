// What the bits tests compare: a float's bits, and a digest of many of them
// (FNV-1a over 4-byte words, low byte first).
#pragma once

#include <cstdint>
#include <cstring>

namespace framebits {

inline std::uint32_t Bits(float f) {
    std::uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

struct Digest {
    std::uint64_t h = 0xCBF29CE484222325ull;
    void Add(std::uint32_t w) {
        for (int i = 0; i < 4; ++i) {
            h ^= (w >> (8 * i)) & 0xFF;
            h *= 0x100000001B3ull;
        }
    }
};

} // namespace framebits
