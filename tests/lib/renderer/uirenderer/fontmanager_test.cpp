/*
 * Checks the font manager: which requests share one font object, how the scale enters the lookup,
 * what clearing resets and how failures are reported. Most tests use the shared instance, so a
 * changed scale or a cached font carries over to later calls until it is set back or cleared.
 * Fonts are compared by pointer, since the same object coming back is the evidence of a cache hit.
 * The last two tests run their critical part in a child process, because one could block and the
 * other ends in an assertion.
 */
#include "lib/renderer/uirenderer/fontmanager.h"

#include "ui_draw_test_support.h"

#include <boost/filesystem/operations.hpp>

#include <unistd.h>

#include <stdexcept>
#include <string>

namespace {

using test_support::GameFolderTest;
using UI::CFontManager;

const char kRegular[] = "Lato-Regular.ttf";

using FontManagerTest = GameFolderTest;

TEST_F(FontManagerTest, KeysFontsByFileAndScaledPixelSizeRoundedHalfUp) {
  CFontManager& fonts = CFontManager::GetInstance();
  UI::TextureFont* twelve = fonts.GetFont(kRegular, 12);
  EXPECT_EQ(fonts.GetFont(kRegular, 12), twelve);
  EXPECT_NE(fonts.GetFont("Lato-Bold.ttf", 12), twelve);

  // The product of size and scale picks the font: 12 at 1.5 is 18, 11 at 1.5 is 16.5 and goes up
  // to 17, 13 at 1.25 is 16.25 and goes down to 16.
  struct Case {
    int size;
    float scale;
    int pixels;
  };
  for (const Case c : {Case{12, 1.5f, 18}, Case{11, 1.5f, 17}, Case{13, 1.25f, 16}}) {
    fonts.SetScale(c.scale);
    UI::TextureFont* scaled = fonts.GetFont(kRegular, c.size);
    // The scale must be 1 again before the second lookup, so that c.pixels is taken as it stands
    // and finds the font the scaled request made.
    fonts.SetScale(1.0f);
    EXPECT_EQ(fonts.GetFont(kRegular, c.pixels), scaled) << c.size << " at " << c.scale;
  }
  EXPECT_GT(fonts.GetFont(kRegular, 18)->Ascender(), twelve->Ascender());
}

TEST_F(FontManagerTest, ClearForgetsFontsAndResetsTheScale) {
  CFontManager& fonts = CFontManager::GetInstance();
  fonts.SetScale(2.0f);
  // The ascender is copied as a number because the font itself is not to be used once Clear has
  // run.
  const float ascender = fonts.GetFont(kRegular, 12)->Ascender();
  fonts.Clear();
  EXPECT_EQ(fonts.GetScale(), 1.0f);
  // The same request now yields a 12 pixel font instead of a 24 pixel one, so its ascender is
  // smaller.
  EXPECT_LT(fonts.GetFont(kRegular, 12)->Ascender(), ascender);
}

TEST_F(FontManagerTest, FailuresRaiseTheirMessagesAndAreNotCached) {
  CFontManager& fonts = CFontManager::GetInstance();
  struct Case {
    const char* name;
    int size;
    const char* message;
  };
  const Case cases[] = {
      {"Missing.ttf", 12, "Error loading res/fonts/Missing.ttf"},
      // A file that is no font.
      {"../shaders/shaders.txt", 12, "Error loading res/fonts/../shaders/shaders.txt"},
      {kRegular, 0, "Could not set font size"},
      {kRegular, -3, "Could not set font size"},
  };
  for (const Case& c : cases) {
    // The second attempt must fail with the same message as the first; a cached failure would
    // return something instead of throwing.
    for (int attempt = 0; attempt < 2; ++attempt) {
      try {
        fonts.GetFont(c.name, c.size);
        ADD_FAILURE() << c.name << " " << c.size << ": no exception";
      } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), c.message);
      }
    }
  }
}

// A font that is not a regular file would make the read wait for a writer (a
// FIFO): it is refused at once, says why, and reports as any font that does not
// load (the check runs in a child that an alarm ends).
TEST_F(FontManagerTest, AFontThatIsNotARegularFileIsRefusedAtOnce) {
  test_support::TempDir dir;
  test_support::MakeFifo(dir / "res/fonts/fifo.ttf");
  boost::filesystem::create_directories(dir / "res/fonts/folder.ttf");
  // Font paths are relative to the working directory, so the switch makes res/fonts/ mean the
  // folder with the FIFO and the directory.
  test_support::ScopedWorkingDir cwd(dir.Path());
  EXPECT_EXIT(test_support::ExitAfterCheck(30,
                                           [] {
                                             bool held = true;
                                             for (const std::string name : {"fifo.ttf", "folder.ttf"}) {
                                               std::string message;
                                               testing::internal::CaptureStderr();
                                               try {
                                                 CFontManager::GetInstance().GetFont(name, 12);
                                               } catch (const std::runtime_error& e) {
                                                 message = e.what();
                                               }
                                               const std::string warnings = testing::internal::GetCapturedStderr();
                                               const bool refused =
                                                   message == "Error loading res/fonts/" + name &&
                                                   warnings == "res/fonts/" + name + ": not a regular file\n";
                                               // This is printed after the capture has ended, so it
                                               // reaches the child's real stderr and shows up when
                                               // the exit code is wrong.
                                               if (!refused) std::cerr << name << ": " << message << " / " << warnings;
                                               // Accumulating instead of returning early lets both
                                               // names be tried even if the first one fails.
                                               held = held && refused;
                                             }
                                             return held;
                                           }),
              testing::ExitedWithCode(0), "");
}

// A separate instance is destroyed while it still holds one font, which trips the assertion. The
// dup2 call sends stdout to stderr, the stream a death test matches, and the backslashes keep the
// parentheses literal in the pattern.
TEST(FontManagerDeathTest, MustBeEmptyWhenDestroyed) {
  EXPECT_DEATH(
      {
        dup2(2, 1);
        test_support::ScopedWorkingDir dir(test_support::GeneratedGameDir());
        auto* fonts = new CFontManager;
        fonts->GetFont(kRegular, 12);
        delete fonts;
      },
      "m_fonts.empty\\(\\)");
}

}  // namespace
