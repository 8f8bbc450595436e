/*
 * Runs GL::IsSoftwareRasterizer over a table of renderer strings and compares each answer with the
 * one listed, so another driver needs only another row.
 */
#include "lib/gl/gl.h"

#include <gtest/gtest.h>

namespace {

TEST(SoftwareRasterizerTest, RendererNamesAreMatchedInAnyCase) {
  const struct {
    const char* renderer;
    bool software;
  } cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"softpipe", true},
      {"Google SwiftShader", true},
      {"ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero) (0x0000C0DE)), SwiftShader driver)", true},
      {"LLVMPIPE", true},
      // A hardware driver built with LLVM is not llvmpipe.
      {"AMD Radeon RX 6800 (navi21, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
      {"", false},
  };
  // The string is streamed so that a failure names its row; the loop goes on to the rest.
  for (const auto& c : cases) EXPECT_EQ(GL::IsSoftwareRasterizer(c.renderer), c.software) << c.renderer;
}

}  // namespace
