/*
 * Pins the hashes of single fields and of whole draw and vertex array keys to fixed values, so a
 * change to the byte order, the folding or the order in which fields are combined shows up here.
 */
#include "lib/renderer/model/hashkey.h"

#include "lib/renderer/model/dynamicmodelrenderer.h"
#include "lib/renderer/model/vaomanager.h"

#include <gtest/gtest.h>

namespace {

using render_util::HashField;

// Expected values worked out independently: 64-bit FNV-1a over the
// little-endian bytes, folded, combined from seed 0.
TEST(HashKeyTest, FieldsHashTheirLittleEndianBytesFolded) {
  EXPECT_EQ(HashField(std::int32_t(0)), 0x4d25767fd0eb658aull);
  EXPECT_EQ(HashField(std::int32_t(1)), 0xad2aca77eab29d13ull);
  EXPECT_EQ(HashField(std::int32_t(-1)), 0x994f7665a7654f34ull);
  // A made-up address: pointers are hashed by value and not followed, so no object is needed.
  EXPECT_EQ(HashField(reinterpret_cast<const void*>(std::uintptr_t(0x1000))), 0x53a03f8d597d3398ull);
}

TEST(HashKeyTest, KeysCombineTheirFieldsInOrder) {
  const DynamicModelRenderer::DrawKeyHash drawKeyHash;
  EXPECT_EQ(drawKeyHash({5, 1}), 0x25c17cf0ee2e59b9ull);
  EXPECT_EQ(drawKeyHash({~5, 1}), 0xbec5bc4de7edfa18ull) << "a mirrored mesh is a key of its own";
  const VaoKeyHash vaoKeyHash;
  EXPECT_EQ(vaoKeyHash({reinterpret_cast<const ITechnique*>(std::uintptr_t(0x1000)), 2}), 0xd9b2fe7f27c79185ull);
}

}  // namespace
