// Measuring needs no GL context: these tests open none.

#include "lib/renderer/uirenderer/texturefont.h"

#include "test_support.h"

#include <gtest/gtest.h>

namespace {

// Gives each test its own font, loaded and set to 20 pixels, so a test that asks for refused sizes
// cannot disturb another.
class TextureFontTest : public testing::Test {
 protected:
  TextureFontTest() : m_font(test_support::GeneratedGameDir() + "res/fonts/Lato-Regular.ttf") {
    EXPECT_EQ(m_font.Error(), 0);
    EXPECT_TRUE(m_font.FaceSize(20));
  }

  UI::TextureFont m_font;
};

TEST_F(TextureFontTest, MeasuresWithoutAContext) {
  EXPECT_GT(m_font.Ascender(), 0.0f);
  EXPECT_LT(m_font.Descender(), 0.0f);
  const float hello = m_font.Advance("Hello");
  EXPECT_GT(hello, 20.0f);
  EXPECT_LT(hello, 100.0f);
  EXPECT_EQ(m_font.Advance(""), 0.0f);
  // Light hinting puts every advance on a whole pixel.
  EXPECT_EQ(hello, static_cast<float>(static_cast<int>(hello)));
  // Exact equality works because whole-pixel advances add up without rounding error; it also means
  // that neighbouring glyphs do not change each other's advance here.
  EXPECT_EQ(m_font.Advance("Hello Hello"), 2 * hello + m_font.Advance(" "));
}

TEST_F(TextureFontTest, MalformedUtf8ReadsAsReplacementCharacters) {
  const std::string replacement = "\xEF\xBF\xBD";
  // Each text must measure the same as its counterpart with the replacement characters written
  // out. The literal with \xFF is split before the b, since b is a hex digit and would otherwise
  // be read as part of the escape.
  struct Case {
    std::string text;
    std::string same;
  };
  // clang-format off
  const Case cases[] = {
      {"a\xFF" "b", "a" + replacement + "b"},
      {"\xE2\x82", replacement + replacement},  // a cut-off sequence, byte by byte
      {"\xED\xA0\x80", replacement + replacement + replacement},  // an encoded surrogate
      {"\xC3\xA9", "\xC3\xA9"},
  };
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(m_font.Advance(c.text), m_font.Advance(c.same)) << c.same;
  // Without this, the rows made only of replacement characters would also hold if that character
  // had no width at all.
  EXPECT_GT(m_font.Advance(replacement), 0.0f);
}

TEST_F(TextureFontTest, SizeIsRefusedOutsideTheFacesRangeAndWithoutAFace) {
  EXPECT_FALSE(m_font.FaceSize(0));
  EXPECT_FALSE(m_font.FaceSize(70000));
  // Construction does not throw for a file that cannot be loaded: the error is kept in the object,
  // sizes are refused and text measures zero.
  UI::TextureFont missing("res/fonts/none.ttf");
  EXPECT_NE(missing.Error(), 0);
  EXPECT_FALSE(missing.FaceSize(12));
  EXPECT_EQ(missing.Advance("abc"), 0.0f);
}

}  // namespace
