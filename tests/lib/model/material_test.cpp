/*
 * Checks the default values of the property records and how Material gives access to them.
 * MakeMaterial supplies a small material with map and non-map properties, on which the tests visit
 * the maps, read records by kind and build a second material from the first one's properties.
 */
#include "lib/model/material.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(PropertyRecordTest, DefaultsOfTheRecordsWithUnevenValues) {
  const prop::DirtRust dirt;
  EXPECT_EQ(dirt.age, 0.0f);
  EXPECT_EQ(dirt.dirtOpacity, 0.5f);
  EXPECT_EQ(dirt.rustOpacity, 0.5f);
  EXPECT_EQ(dirt.dirtColor, CVec3f(0.5f, 0.5f, 0.5f));

  const prop::Billboard billboard;
  // The start angle is the larger of the two, so the fade-in runs towards smaller angles.
  EXPECT_EQ(billboard.fadeInStartAngle, 1.0471976f);
  EXPECT_EQ(billboard.fadeInEndAngle, 0.7853982f);
  EXPECT_EQ(billboard.coordsOH, CVec4f(-1.0f, -1.0f, 1.0f, 1.0f));
  for (const CVec4f& texCoord : billboard.texCoords) EXPECT_EQ(texCoord, CVec4f());

  const prop::AlphaTest alphaTest;
  EXPECT_TRUE(alphaTest.preferAlphaToCoverage);
  EXPECT_EQ(alphaTest.alphaThreshold, 0.5f);
  EXPECT_FALSE(alphaTest.blend);

  EXPECT_EQ(prop::BasicProps().coeffs, CVec4f(1.0f, 1.0f, 0.25f, 20.0f));
  EXPECT_EQ(prop::FadeOutRange().fadeOutEndDist, 20000.0f);
  EXPECT_EQ(prop::Operation().scale, CVec2f(1.0f, 1.0f));
}

// Three maps and two other records, so that a visit to the maps also has something to skip.
Material MakeMaterial() {
  Material::PropertyMap properties;
  properties.emplace("map_albedo", prop::Map());
  properties.emplace("map_normal", prop::Map());
  properties.emplace("map_env", prop::Map());
  properties.emplace("fade_out_range", prop::FadeOutRange());
  properties.emplace("two_sided", prop::TwoSidedNess());
  return Material(MaterialType::PHYSICAL, properties, 2);
}

TEST(MaterialTest, ForEachMapVisitsEveryMapAndItsChangesStay) {
  Material material = MakeMaterial();
  // A multiset, because a plain set would hide a map that was visited twice.
  std::multiset<std::string> visited;
  material.ForEachMap([&](const std::string& name, engine::TextureDesc& td) {
    visited.insert(name);
    td.fileName = name + ".tga";
  });
  EXPECT_EQ(visited, (std::multiset<std::string>{"map_albedo", "map_env", "map_normal"}));
  EXPECT_EQ(material.GetProperty<prop::Map>("map_normal").td.fileName, "map_normal.tga");

  // A material without maps must not call the visitor at all.
  Material noMaps(MaterialType::EMISSIVE, {{"two_sided", prop::TwoSidedNess()}}, 0);
  int calls = 0;
  noMaps.ForEachMap([&](const std::string&, engine::TextureDesc&) { ++calls; });
  EXPECT_EQ(calls, 0);
}

TEST(MaterialTest, GetPropertyOfAnotherKindThrowsBadGet) {
  const Material material = MakeMaterial();
  EXPECT_EQ(material.GetProperty<prop::FadeOutRange>("fade_out_range").fadeOutStartDist, 10000.0f);
  // The name exists, so the exception comes from asking for the wrong kind alone.
  EXPECT_THROW(material.GetProperty<prop::Map>("fade_out_range"), boost::bad_get);
}

TEST(MaterialTest, MaterialsFromOneMapAreIndependent) {
  Material a = MakeMaterial();
  // Built from the property map of `a`; the later change to `a` must not reach it, so the records
  // have to be copied.
  Material b(a.GetType(), a.GetProperties(), a.GetOrder());
  a.GetProperty<prop::TwoSidedNess>("two_sided").twoSided = true;
  EXPECT_FALSE(b.GetProperty<prop::TwoSidedNess>("two_sided").twoSided);
  EXPECT_EQ(b.GetOrder(), 2);
}

}  // namespace
