// One plug-in driven frame by frame the way a strict live host drives it, for
// `render` and `gallery`: load and describe, a headless context with a host
// framebuffer, instances checked after every call. Owns the module, the
// context and the target; Close frees the GL objects (the destructor makes no
// GL call).
#pragma once

#include "host/CheckedInstance.h"
#include "host/Description.h"
#include "host/Framebuffer.h"
#include "host/HeadlessContext.h"
#include "tools/common/Load.h"
#include "tools/common/ParamArgs.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tools::common {

// Prints "ffgl-host: message" and returns exitCode.
int Fail(int exitCode, const std::string& message);

class RenderSession {
  public:
    // Loads, initialises and describes the plug-in. On failure prints why and
    // returns null with *exitCode set.
    static std::unique_ptr<RenderSession> Open(const std::string& path, int* exitCode);
    ~RenderSession() = default;
    RenderSession(const RenderSession&) = delete;
    RenderSession& operator=(const RenderSession&) = delete;

    const host::PluginDescription& Description() const { return description; }
    const std::string& Path() const { return path; }
    // The file the loader mapped (a private copy of Path()), for the offline clock.
    const std::string& LoadedFile() const { return loaded.module->LoadedFile(); }

    // The headless context and an RGBA8 host framebuffer of this size.
    bool StartGL(int width, int height, std::string* error);
    // A fresh instance with a viewport over the whole framebuffer.
    bool Instantiate(std::string* error);
    bool Apply(const std::vector<common::ParamValue>& values, std::string* error);
    // Clears the framebuffer and asks for one frame; seconds goes to plug-ins
    // that take the host's time (SET_TIME).
    bool Frame(double seconds, std::string* error);
    // The framebuffer, premultiplied RGBA8, the bottom row first.
    std::vector<std::uint8_t> Read() const { return target.ReadBytes(); }
    bool Deinstantiate();
    // Deinstantiates, frees the framebuffer and deinitialises the plug-in.
    void Close();

    // What the host library saw go wrong since the last call (default state
    // left changed, GL errors), printed once per distinct message. Returns
    // false when strict and there was any.
    bool ReportProblems(bool strict);
    int ProblemCount() const { return problemCount; }
    // One line on repeats that were not printed again; empty when none.
    std::string RepeatSummary() const;

  private:
    RenderSession() = default;

    std::string path;
    common::Loaded loaded;
    host::PluginDescription description;
    bool initialised = false;
    std::unique_ptr<host::HeadlessContext> context;
    host::Framebuffer target;
    std::unique_ptr<host::CheckedInstance> instance;
    // Problems of an instance already gone, not yet reported.
    std::vector<std::string> pending;
    std::map<std::string, int> seen;
    int problemCount = 0;
};

} // namespace tools::common
