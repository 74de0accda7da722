// The state a wrapper host leaves bound, one host::HostLeftovers kind per
// row, and what the frame and the state must be afterwards. Rows leave their
// state before each call, check it after, and reset it to the default at the
// end. Need the test's context current.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace habits {

// How the composite shows the host's state in the frame.
enum class Shows { Plain, InsideBoxOnly, NoAlpha };

struct Row {
    const char* name;
    Shows shows;
    std::function<void()> leave;
    // What a call must have left: empty when all is as found.
    std::function<std::string(const char* call)> check;
    std::function<void()> reset;
};

// Each piece alone, then all that keep the plain frame at once (the last row).
std::vector<Row> LeftoverRows();

// The plain frame as the host's state lets the composite show it.
std::vector<std::uint8_t> AsShown(std::vector<std::uint8_t> plain, Shows shows);

// Frees the GL objects of the host state every LeftoverRows call made.
void ReleaseLeftovers();

} // namespace habits
