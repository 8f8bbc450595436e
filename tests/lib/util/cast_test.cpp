#include "lib/util/cast.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

struct Base {
  virtual ~Base() = default;
};
struct Derived : Base {};
struct Other : Base {};

TEST(Cast, DowncastReturnsTheObjectOfTheTargetType) {
  Derived derived;
  Base* base = &derived;
  EXPECT_EQ(downcast<Derived*>(base), &derived);
  EXPECT_EQ(downcast<Derived*>(static_cast<Base*>(nullptr)), nullptr);
}

TEST(Cast, DowncastToAnotherTypeEndsTheProgram) {
  Other other;
  Base* base = &other;
  // The assertion line goes to standard output; death tests read standard error.
  EXPECT_DEATH((dup2(2, 1), downcast<Derived*>(base)), "Assertion `dynamic_cast<Target>\\(x\\) == x' failed.");
}

}  // namespace
