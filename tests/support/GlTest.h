// Test support: one headless GL context per test process, with KHR_debug on.
// GlTest fails any test during which the driver reported a GL error.
#pragma once

#include "host/HeadlessContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace testsupport {

// The process's context, created on first use and left current.
host::HeadlessContext& Context();

class GlTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
};

} // namespace testsupport
