#pragma once
#include <gtest/gtest.h>

#include <string>

#include "platform/gles/OffscreenContext.h"

// A suite whose tests share one offscreen GL context. Each test's SetUp skips when there is none:
//   if (!context) GTEST_SKIP() << NoContextReason();
class OffscreenSuite : public ::testing::Test {
 protected:
  static inline plat::OffscreenContext* context = nullptr;
  static inline std::string contextError;

  static void SetUpTestSuite() {
    context = new plat::OffscreenContext();
    if (!context->Open(contextError)) {
      delete context;
      context = nullptr;
    }
  }
  static void TearDownTestSuite() {
    delete context;
    context = nullptr;
  }
  static std::string NoContextReason() {
    return "EGL cannot be initialised here (" + contextError + "); no offscreen rendering";
  }
};
