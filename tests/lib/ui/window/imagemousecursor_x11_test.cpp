// Image cursors where the video driver makes SDL cursors (x11 under the test
// X server).

#include "lib/ui/imagemousecursor.h"

#include "ui_draw_test_support.h"

namespace {

class ImageMouseCursorX11Test : public test_support::X11WindowTest {
 protected:
  test_support::ScopedWorkingDir m_workingDir{test_support::GeneratedGameDir()};
};

TEST_F(ImageMouseCursorX11Test, ScalesAboveOneAndAHalfTakeTheDoubleSizeCursor) {
  UI::CImageMouseCursor cursor("ui/cursors/default.tga", 2, 24);
  SDL_Cursor* normal = cursor.GetSdlCursor(1.5f);
  SDL_Cursor* doubled = cursor.GetSdlCursor(1.51f);
  ASSERT_NE(normal, nullptr);
  ASSERT_NE(doubled, nullptr);
  EXPECT_NE(normal, doubled);
  EXPECT_EQ(cursor.GetSdlCursor(1.0f), normal);
  EXPECT_EQ(cursor.GetSdlCursor(3.0f), doubled);
}

}  // namespace
