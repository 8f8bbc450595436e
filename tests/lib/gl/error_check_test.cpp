/*
 * Provokes a GL error and an incomplete framebuffer, then compares the captured stdout with the
 * exact report expected: file, line and hexadecimal code between two rulers of 79 plus signs.
 */
#include "lib/gl/util/error_check.h"

#include "gl_test_support.h"

#include <string>

namespace {

using test_support::GLTest;

const std::string kRuler(79, '+');

class ErrorCheckTest : public GLTest {};

TEST_F(ErrorCheckTest, GLErrorIsReportedWithTheCallersPlace) {
  glEnable(GL_TEXTURE_2D);  // not in a core profile
  testing::internal::CaptureStdout();
  GL::CheckError("renderer.cpp", 42);
  // Expected to print nothing, since the first call has already fetched the error and GL clears it
  // on reading.
  GL::CheckError("renderer.cpp", 43);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "\n" + kRuler + "\nrenderer.cpp:42: GL error 0x500\n" + kRuler + "\n\n");
}

TEST_F(ErrorCheckTest, IncompleteFramebufferIsReportedAndCompleteOneIsNot) {
  GLuint framebuffer = 0;
  glGenFramebuffers(1, &framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  testing::internal::CaptureStdout();
  // Nothing is attached yet, so this framebuffer is incomplete.
  GL::CheckFramebufferStatus(GL_FRAMEBUFFER, "pass.cpp", 7);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  GL::CheckFramebufferStatus(GL_FRAMEBUFFER, "pass.cpp", 8);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "\n" + kRuler + "\npass.cpp:7: Framebuffer error 0x8cd7\n" + kRuler + "\n\n");
  glDeleteFramebuffers(1, &framebuffer);
}

}  // namespace
