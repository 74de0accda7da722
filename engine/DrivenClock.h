// The clock seam answered from a value the caller sets: for test binaries,
// benches and test modules that link engine_driven_clock in place of the
// shipped steady clock, so that they decide which frames step. No GL.
#pragma once

#include <cstdint>

namespace engine {

void SetDrivenClockNs(std::int64_t ns);
void AdvanceDrivenClockNs(std::int64_t ns);

} // namespace engine
