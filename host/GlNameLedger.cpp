// The ledger keeps, per kind, the names made and not yet freed and every name
// ever made, so that leaks show both as missing deletions and as objects the
// driver still knows. Everything runs on the GL thread; no locks.
#include "host/GlNameLedger.h"

#include <GL/glew.h>

#include <array>
#include <set>

namespace host {

namespace {

constexpr int KindCount = static_cast<int>(NameKind::Shader) + 1;

struct Ledger {
    bool recording = false;
    std::array<long, KindCount> created{};
    std::array<long, KindCount> deleted{};
    std::array<std::set<GLuint>, KindCount> live;
    std::array<std::set<GLuint>, KindCount> ever;
    // Objects the driver knew at Install: the host's, not counted.
    std::array<std::set<GLuint>, KindCount> before;
};

Ledger& TheLedger() {
    static Ledger ledger;
    return ledger;
}

void MadeNames(NameKind kind, GLsizei n, const GLuint* names) {
    Ledger& l = TheLedger();
    if (!l.recording || n <= 0 || !names)
        return;
    const int k = static_cast<int>(kind);
    for (GLsizei i = 0; i < n; ++i) {
        if (names[i] == 0)
            continue;
        ++l.created[k];
        l.live[k].insert(names[i]);
        l.ever[k].insert(names[i]);
    }
}

void FreedNames(NameKind kind, GLsizei n, const GLuint* names) {
    Ledger& l = TheLedger();
    if (!l.recording || n <= 0 || !names)
        return;
    const int k = static_cast<int>(kind);
    for (GLsizei i = 0; i < n; ++i) {
        // Zero and names made before Install are the host's, not counted.
        if (l.live[k].erase(names[i]))
            ++l.deleted[k];
    }
}

// One wrapped pair per kind: the driver's pointers are kept to forward to.
#define ZEL_LEDGER_PAIR(Kind, Gen, Delete)                                                                   \
    PFNGL##Gen##PROC real##Gen = nullptr;                                                                    \
    PFNGL##Delete##PROC real##Delete = nullptr;                                                              \
    void GLAPIENTRY Counting##Gen(GLsizei n, GLuint* names) {                                                \
        real##Gen(n, names);                                                                                 \
        MadeNames(NameKind::Kind, n, names);                                                                 \
    }                                                                                                        \
    void GLAPIENTRY Counting##Delete(GLsizei n, const GLuint* names) {                                       \
        FreedNames(NameKind::Kind, n, names);                                                                \
        real##Delete(n, names);                                                                              \
    }

ZEL_LEDGER_PAIR(Framebuffer, GENFRAMEBUFFERS, DELETEFRAMEBUFFERS)
ZEL_LEDGER_PAIR(Renderbuffer, GENRENDERBUFFERS, DELETERENDERBUFFERS)
ZEL_LEDGER_PAIR(Buffer, GENBUFFERS, DELETEBUFFERS)
ZEL_LEDGER_PAIR(VertexArray, GENVERTEXARRAYS, DELETEVERTEXARRAYS)
ZEL_LEDGER_PAIR(Sampler, GENSAMPLERS, DELETESAMPLERS)
ZEL_LEDGER_PAIR(Query, GENQUERIES, DELETEQUERIES)
#undef ZEL_LEDGER_PAIR

PFNGLCREATEPROGRAMPROC realCreateProgram = nullptr;
PFNGLDELETEPROGRAMPROC realDeleteProgram = nullptr;
PFNGLCREATESHADERPROC realCreateShader = nullptr;
PFNGLDELETESHADERPROC realDeleteShader = nullptr;

GLuint GLAPIENTRY CountingCreateProgram() {
    const GLuint name = realCreateProgram();
    MadeNames(NameKind::Program, 1, &name);
    return name;
}
void GLAPIENTRY CountingDeleteProgram(GLuint name) {
    FreedNames(NameKind::Program, 1, &name);
    realDeleteProgram(name);
}
GLuint GLAPIENTRY CountingCreateShader(GLenum type) {
    const GLuint name = realCreateShader(type);
    MadeNames(NameKind::Shader, 1, &name);
    return name;
}
void GLAPIENTRY CountingDeleteShader(GLuint name) {
    FreedNames(NameKind::Shader, 1, &name);
    realDeleteShader(name);
}

template <class F> void Swap(F& slot, F& saved, F counting) {
    saved = slot;
    slot = counting;
}

bool IsObject(NameKind kind, GLuint name) {
    switch (kind) {
    case NameKind::Texture:
        return glIsTexture(name);
    case NameKind::Framebuffer:
        return glIsFramebuffer(name);
    case NameKind::Renderbuffer:
        return glIsRenderbuffer(name);
    case NameKind::Buffer:
        return glIsBuffer(name);
    case NameKind::VertexArray:
        return glIsVertexArray(name);
    case NameKind::Sampler:
        return glIsSampler(name);
    case NameKind::Query:
        return glIsQuery(name);
    case NameKind::Program:
        return glIsProgram(name);
    case NameKind::Shader:
        return glIsShader(name);
    }
    return false;
}

std::set<GLuint> Objects(NameKind kind) {
    std::set<GLuint> found;
    for (GLuint name = 1; name <= GlNameLedger::ScanLimit; ++name)
        if (IsObject(kind, name))
            found.insert(name);
    return found;
}

} // namespace

void GlNameLedger::Install() {
    if (Installed())
        return;
    Swap(__glewGenFramebuffers, realGENFRAMEBUFFERS, CountingGENFRAMEBUFFERS);
    Swap(__glewDeleteFramebuffers, realDELETEFRAMEBUFFERS, CountingDELETEFRAMEBUFFERS);
    Swap(__glewGenRenderbuffers, realGENRENDERBUFFERS, CountingGENRENDERBUFFERS);
    Swap(__glewDeleteRenderbuffers, realDELETERENDERBUFFERS, CountingDELETERENDERBUFFERS);
    Swap(__glewGenBuffers, realGENBUFFERS, CountingGENBUFFERS);
    Swap(__glewDeleteBuffers, realDELETEBUFFERS, CountingDELETEBUFFERS);
    Swap(__glewGenVertexArrays, realGENVERTEXARRAYS, CountingGENVERTEXARRAYS);
    Swap(__glewDeleteVertexArrays, realDELETEVERTEXARRAYS, CountingDELETEVERTEXARRAYS);
    Swap(__glewGenSamplers, realGENSAMPLERS, CountingGENSAMPLERS);
    Swap(__glewDeleteSamplers, realDELETESAMPLERS, CountingDELETESAMPLERS);
    Swap(__glewGenQueries, realGENQUERIES, CountingGENQUERIES);
    Swap(__glewDeleteQueries, realDELETEQUERIES, CountingDELETEQUERIES);
    Swap(__glewCreateProgram, realCreateProgram, CountingCreateProgram);
    Swap(__glewDeleteProgram, realDeleteProgram, CountingDeleteProgram);
    Swap(__glewCreateShader, realCreateShader, CountingCreateShader);
    Swap(__glewDeleteShader, realDeleteShader, CountingDeleteShader);
    Ledger& l = TheLedger();
    l = Ledger{};
    for (int k = 0; k < KindCount; ++k)
        l.before[k] = Objects(static_cast<NameKind>(k));
    l.recording = true;
}

void GlNameLedger::Remove() {
    if (!Installed())
        return;
    __glewGenFramebuffers = realGENFRAMEBUFFERS;
    __glewDeleteFramebuffers = realDELETEFRAMEBUFFERS;
    __glewGenRenderbuffers = realGENRENDERBUFFERS;
    __glewDeleteRenderbuffers = realDELETERENDERBUFFERS;
    __glewGenBuffers = realGENBUFFERS;
    __glewDeleteBuffers = realDELETEBUFFERS;
    __glewGenVertexArrays = realGENVERTEXARRAYS;
    __glewDeleteVertexArrays = realDELETEVERTEXARRAYS;
    __glewGenSamplers = realGENSAMPLERS;
    __glewDeleteSamplers = realDELETESAMPLERS;
    __glewGenQueries = realGENQUERIES;
    __glewDeleteQueries = realDELETEQUERIES;
    __glewCreateProgram = realCreateProgram;
    __glewDeleteProgram = realDeleteProgram;
    __glewCreateShader = realCreateShader;
    __glewDeleteShader = realDeleteShader;
    TheLedger().recording = false;
}

bool GlNameLedger::Installed() {
    return TheLedger().recording;
}

bool GlNameLedger::StillInstalled() {
    return Installed() && __glewGenFramebuffers == CountingGENFRAMEBUFFERS &&
           __glewDeleteFramebuffers == CountingDELETEFRAMEBUFFERS && __glewGenBuffers == CountingGENBUFFERS &&
           __glewGenVertexArrays == CountingGENVERTEXARRAYS && __glewCreateProgram == CountingCreateProgram &&
           __glewDeleteProgram == CountingDeleteProgram && __glewDeleteShader == CountingDeleteShader;
}

std::vector<NameTally> GlNameLedger::Tally() {
    const Ledger& l = TheLedger();
    std::vector<NameTally> tally;
    for (int k = 0; k < KindCount; ++k)
        tally.push_back({static_cast<NameKind>(k), l.created[k], l.deleted[k]});
    return tally;
}

std::vector<std::string> GlNameLedger::Outstanding() {
    const Ledger& l = TheLedger();
    std::vector<std::string> lines;
    for (int k = 0; k < KindCount; ++k) {
        const auto kind = static_cast<NameKind>(k);
        for (GLuint name : l.live[k])
            lines.push_back(std::string(NameKindText(kind)) + " " + std::to_string(name) + " never deleted");
        for (GLuint name : l.ever[k]) {
            if (!l.live[k].count(name) && IsObject(kind, name))
                lines.push_back(std::string(NameKindText(kind)) + " " + std::to_string(name) +
                                " deleted but still an object");
        }
        for (GLuint name : Objects(kind))
            if (!l.before[k].count(name) && !l.ever[k].count(name))
                lines.push_back(std::string(NameKindText(kind)) + " " + std::to_string(name) +
                                " made and still an object");
    }
    return lines;
}

void GlNameLedger::Made(NameKind kind, int n, const unsigned int* names) {
    MadeNames(kind, n, names);
}

void GlNameLedger::Freed(NameKind kind, int n, const unsigned int* names) {
    FreedNames(kind, n, names);
}

const char* NameKindText(NameKind kind) {
    switch (kind) {
    case NameKind::Texture:
        return "texture";
    case NameKind::Framebuffer:
        return "framebuffer";
    case NameKind::Renderbuffer:
        return "renderbuffer";
    case NameKind::Buffer:
        return "buffer";
    case NameKind::VertexArray:
        return "vertex array";
    case NameKind::Sampler:
        return "sampler";
    case NameKind::Query:
        return "query";
    case NameKind::Program:
        return "program";
    case NameKind::Shader:
        return "shader";
    }
    return "object";
}

} // namespace host
