// A counting layer over the GL calls that make and free object names: the GLEW
// entry points (framebuffers, buffers, vertex arrays, programs, ...) are
// swapped for counting ones. glGenTextures / glDeleteTextures, which GLEW
// leaves to libGL, reach it only through an executable that interposes them
// and calls Made / Freed. Beside the counts, every kind's names up to
// ScanLimit are asked of the driver at Install and again at Outstanding, so a
// leak shows even where the swap cannot reach (a module with its own GLEW, or
// textures without an interposer). Process-wide, as GL is; install it after
// the module under test has run glewInit, which would undo it, and after the
// host has made the objects it keeps.
#pragma once

#include <string>
#include <vector>

namespace host {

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
    // Names made since Install and not deleted through the ledger, those
    // deleted that the driver still reports as objects (glIs*), and names up
    // to ScanLimit that are objects now and were not at Install, one line
    // each. Needs the context current.
    static std::vector<std::string> Outstanding();

    // For an interposer of the calls GLEW does not carry (glGenTextures,
    // glDeleteTextures): names made and freed.
    static void Made(NameKind kind, int n, const unsigned int* names);
    static void Freed(NameKind kind, int n, const unsigned int* names);

    static constexpr unsigned int ScanLimit = 4096;
};

const char* NameKindText(NameKind kind);

} // namespace host
