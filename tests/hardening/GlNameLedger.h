// A counting layer over the GL calls that make and free object names: the GLEW
// entry points (framebuffers, buffers, vertex arrays, programs, ...) are
// swapped for counting ones, and glGenTextures / glDeleteTextures, which GLEW
// leaves to libGL, are interposed by this executable. Process-wide, as GL is;
// install it after the module under test has run glewInit, which would undo it.
#pragma once

#include <string>
#include <vector>

namespace hardening {

enum class NameKind {
    Texture,
    Framebuffer,
    Renderbuffer,
    Buffer,
    VertexArray,
    Sampler,
    Query,
    Program,
    Shader
};

struct NameTally {
    NameKind kind;
    long created = 0;
    long deleted = 0;
};

class GlNameLedger {
  public:
    // Swaps the GLEW pointers and starts recording; Remove puts them back.
    static void Install();
    static void Remove();
    static bool Installed();
    // True while every swapped pointer is still ours (a later glewInit by
    // anyone would have put the driver's back).
    static bool StillInstalled();

    // Creations and deletions of each kind since Install.
    static std::vector<NameTally> Tally();
    // Names made since Install and not deleted through the ledger, plus those
    // that the driver still reports as objects (glIs*), one line each.
    static std::vector<std::string> Outstanding();
};

const char* NameKindText(NameKind kind);

} // namespace hardening
