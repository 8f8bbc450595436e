/*
 * Shows a message box while a DialogRecorder built with 1 is alive, and checks that button 1 is
 * the answer and that the recorder kept the request.
 */
#include "lib/util/message_box.h"

#include "test_support.h"

#include <gtest/gtest.h>

namespace {

TEST(MessageBoxTest, RecorderSeesEveryRequestAndAnswers) {
  test_support::DialogRecorder recorder(1);
  message_box::Request request;
  request.kind = message_box::KIND_WARNING;
  request.title = "T";
  request.buttons = {{0, "A", true, false}, {1, "B", false, true}};
  message_box::Answer answer = message_box::Show(request);
  EXPECT_EQ(answer.result, 0);
  EXPECT_EQ(answer.buttonId, 1);
  ASSERT_EQ(recorder.Shown().size(), 1u);
  EXPECT_EQ(recorder.Shown()[0].title, "T");
}

}  // namespace
