// Heap allocations through operator new, counted while counting is on: the
// pass bench replaces the global allocation functions of its executable, so
// the engine's and the helpers' C++ allocations are all seen. No GL.
#pragma once

#include <cstdint>

namespace bench {

void CountAllocations(bool on);
// Allocations counted since the last take.
std::uint64_t TakeAllocations();

} // namespace bench
