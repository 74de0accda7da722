// A fresh folder under /tmp for one test, removed afterwards with everything
// in it: where the tools' tests let files be written.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace toolstest {

class ScratchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/render-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        scratch = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(scratch, ec);
    }
    std::filesystem::path scratch;
};

} // namespace toolstest
