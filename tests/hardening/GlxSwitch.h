// A GL test that owns a GLX context beside the process's EGL one and switches
// between them; only one of the two may be current at a time. GL errors are
// collected in both (KHR_debug on in each) and fail the test as in GlTest.
#pragma once

#include "host/GlxContext.h"
#include "support/GlTest.h"

#include <GL/glew.h>
#include <GL/glxew.h>

#include <memory>

namespace hardening {

class GlxTest : public testsupport::GlTest {
  protected:
    void SetUp() override;
    void TearDown() override;

  public:
    // Make one context current; each answers false (with a test failure) when
    // the switch did not take.
    bool UseGlx();
    bool UseEgl();

  protected:
    // The GLX context's profile; the EGL one is always core.
    virtual host::ContextProfile Profile() const { return host::ContextProfile::Core; }

    std::unique_ptr<host::GlxContext> glx;
};

} // namespace hardening
