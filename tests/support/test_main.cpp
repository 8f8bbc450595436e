// The main of every test executable: no test may reach a real modal dialog, so
// an unexpected one fails the running test instead of blocking it.

#include "lib/util/message_box.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  message_box::SetPresenter([](const message_box::Request& request) {
    ADD_FAILURE() << "unexpected dialog \"" << request.title << "\": " << request.text;
    return message_box::Answer();
  });
  return RUN_ALL_TESTS();
}
