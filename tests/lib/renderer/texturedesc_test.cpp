/*
 * Checks the texture description as a lookup key: which values it starts with, which fields make
 * two descriptions different, and that equal descriptions hash alike. The tests compare plain
 * values and need neither files nor a GL context. Fixed hash values at the end catch a change that
 * keeps the hash consistent with equality but alters its numbers.
 */
#include "lib/renderer/texturedesc.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using engine::MagFilterMode;
using engine::MinFilterMode;
using engine::TextureDesc;
using engine::TextureDescHash;
using engine::TexType;
using engine::WrapMode;

TEST(TextureDescTest, DefaultsAndThePlainImageDescriptionDiffer) {
  TextureDesc plain;
  EXPECT_EQ(plain.type, TexType::TWOD);
  EXPECT_EQ(plain.magFilter, MagFilterMode::NEAREST);
  EXPECT_EQ(plain.minFilter, MinFilterMode::NEAREST);
  EXPECT_EQ(plain.wrapS, WrapMode::REPEAT);
  EXPECT_EQ(plain.wrapT, WrapMode::REPEAT);
  EXPECT_EQ(plain.mipmapAlphaScale, 0.0f);
  EXPECT_TRUE(plain.compressionAllowed);
  EXPECT_FALSE(plain.redGreen);
  EXPECT_FALSE(plain.scaleDownAllowed);

  // Both descriptions get the same file name, so the difference found below comes from the
  // filters, the wrap modes and the compression permission.
  plain.fileName = "ui/button.tga";
  TextureDesc image = engine::MakeTextureDesc("ui/button.tga", false);
  EXPECT_EQ(image.magFilter, MagFilterMode::LINEAR);
  EXPECT_EQ(image.minFilter, MinFilterMode::LINEAR_MIPMAP_LINEAR);
  EXPECT_EQ(image.wrapS, WrapMode::CLAMP_TO_EDGE);
  EXPECT_EQ(image.wrapT, WrapMode::CLAMP_TO_EDGE);
  EXPECT_FALSE(image.compressionAllowed);
  EXPECT_NE(plain, image);
  EXPECT_NE(TextureDescHash()(plain), TextureDescHash()(image));
}

// Every field takes part in equality and in the hash: changing any one of them
// gives a different key.
TEST(TextureDescTest, EveryFieldDistinguishesDescriptions) {
  // Each change must move its field away from the default, or the two descriptions would stay
  // equal: compressionAllowed starts as true and so is set to false. A field added to the
  // description needs a row here to be covered.
  const std::vector<std::pair<const char*, std::function<void(TextureDesc&)>>> changes = {
      {"type", [](TextureDesc& d) { d.type = TexType::CUBE_MAP; }},
      {"fileName", [](TextureDesc& d) { d.fileName = "a.tga"; }},
      {"magFilter", [](TextureDesc& d) { d.magFilter = MagFilterMode::LINEAR; }},
      {"minFilter", [](TextureDesc& d) { d.minFilter = MinFilterMode::LINEAR; }},
      {"wrapS", [](TextureDesc& d) { d.wrapS = WrapMode::CLAMP_TO_EDGE; }},
      {"wrapT", [](TextureDesc& d) { d.wrapT = WrapMode::CLAMP_TO_EDGE; }},
      {"mipmapAlphaScale", [](TextureDesc& d) { d.mipmapAlphaScale = 0.5f; }},
      {"compressionAllowed", [](TextureDesc& d) { d.compressionAllowed = false; }},
      {"redGreen", [](TextureDesc& d) { d.redGreen = true; }},
      {"scaleDownAllowed", [](TextureDesc& d) { d.scaleDownAllowed = true; }},
  };
  const TextureDesc base;
  for (const auto& change : changes) {
    // A fresh copy for each row keeps the changes from adding up, so a failure points to the one
    // field whose name is printed.
    TextureDesc changed = base;
    change.second(changed);
    EXPECT_NE(base, changed) << change.first;
    EXPECT_NE(TextureDescHash()(base), TextureDescHash()(changed)) << change.first;
  }
  // wrapS and wrapT are separate fields: swapping them is a different key.
  TextureDesc s = base, t = base;
  s.wrapS = WrapMode::CLAMP_TO_EDGE;
  t.wrapT = WrapMode::CLAMP_TO_EDGE;
  EXPECT_NE(s, t);
  // A hash that combined its fields without regard to order would give the same value for both.
  EXPECT_NE(TextureDescHash()(s), TextureDescHash()(t));
}

// The two zeros compare equal but differ in their sign bit. A hash taken from the raw bits would
// give equal keys different hashes, and a hash table could then hold the same texture twice.
TEST(TextureDescTest, NegativeZeroAlphaScaleIsTheSameKey) {
  TextureDesc a, b;
  a.mipmapAlphaScale = 0.0f;
  b.mipmapAlphaScale = -0.0f;
  EXPECT_EQ(a, b);
  EXPECT_EQ(TextureDescHash()(a), TextureDescHash()(b));
}

// Known answers of the hash (FNV-1a per field, folded, combined in field order),
// computed independently of this code.
TEST(TextureDescTest, HashHasFixedValues) {
  // The defaults enter this number as well, so changing a default, the field order or the set of
  // hashed fields changes it.
  EXPECT_EQ(TextureDescHash()(TextureDesc()), 0x2d00e58a362800d0ull);

  // Sets the fields to values other than their defaults, except redGreen and scaleDownAllowed,
  // which stay false.
  TextureDesc d;
  d.type = TexType::CUBE_MAP;
  d.fileName = "res/textures/a.tga";
  d.magFilter = MagFilterMode::LINEAR;
  d.minFilter = MinFilterMode::LINEAR_MIPMAP_LINEAR;
  d.wrapS = WrapMode::CLAMP_TO_EDGE;
  d.wrapT = WrapMode::CLAMP_TO_EDGE;
  d.mipmapAlphaScale = 0.5f;
  d.compressionAllowed = false;
  EXPECT_EQ(TextureDescHash()(d), 0xfa8dcca6b1fc188dull);
}

}  // namespace
