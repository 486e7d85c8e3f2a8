#pragma once
#include <gtest/gtest.h>

#include "platform/core/WorldReset.h"

// The process-wide world reset when this is made and again when it goes. Make it first (a base,
// or the first member) so everything else of a fixture is built in the fresh world and gone
// before the closing reset.
class FreshWorld {
 public:
  FreshWorld() { plat::ResetWorldForTests(); }
  ~FreshWorld() { plat::ResetWorldForTests(); }
  FreshWorld(const FreshWorld&) = delete;
  FreshWorld& operator=(const FreshWorld&) = delete;
};

// A test fixture in a fresh world. Where destroy hooks of scene objects reach members of the
// fixture, those members must outlive the closing reset: declare a FreshWorld member after them.
class FreshWorldTest : public ::testing::Test {
 private:
  FreshWorld world_;
};
