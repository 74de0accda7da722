// The driven test module loaded the way a host loads the real one, plus its
// clock: frames get exactly the intervals a test chooses. Owns the module and
// the typed calls over it; GL calls need the test's context current.
#pragma once

#include "host/Module.h"
#include "host/Plugin.h"

#include <cstdint>
#include <memory>
#include <string>

namespace hardening {

class DrivenModule {
  public:
    static std::unique_ptr<DrivenModule> Load(std::string* error);

    const host::Plugin& Plugin() const { return *plugin; }
    std::int64_t Now() const { return now; }
    void Advance(std::int64_t ns);

  private:
    DrivenModule() = default;
    std::unique_ptr<host::Module> module;
    std::unique_ptr<host::Plugin> plugin;
    void (*setClock)(std::int64_t) = nullptr;
    std::int64_t now = 0;
};

} // namespace hardening
