/*
 * Checks how schema entries are addressed, found and read. Key paths come first, since the lookups
 * match keys against entry names such as "a.*.b"; next come the choice between direct and pattern
 * entries, the loading of a Lua table, the numbering of the nodes in a model level, and the names
 * and defaults of the value types. Small helpers build keys, tables and entries, and most tests
 * run a table of cases through one call. Maps built with null model data and model id -1 serve the
 * tests that need no model.
 */
#include "data/metadata_util.h"

#include "lib/lua/loader.h"

#include "../lib/model/model_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <unistd.h>

namespace {

using metadata_util::MetaMap;
using metadata_util::MetaValueType;

// Taking a vector of lua::Value lets one braced list mix strings, numbers and booleans, as in
// K({"seats", 3, "transf", 2}).
MetaMap::Key K(std::vector<lua::Value> values) { return MetaMap::Key{std::move(values)}; }

// Wraps the literal in a data() function and runs it through the Lua loader, so schemas are
// written here as plain Lua tables. boost::get throws if the result is not a table, which fails
// the calling test.
lua::Table Schema(const std::string& literal) {
  return boost::get<lua::Table>(lua::DeserializeString("function data() return " + literal + " end"));
}

// Leaves the other fields as Value sets them; the lookup tests tell entries apart by name and type
// alone.
MetaMap::Value Entry(const std::string& name, MetaValueType type) {
  MetaMap::Value value;
  value.name = name;
  value.type = type;
  return value;
}

// --- key paths --------------------------------------------------------------------

TEST(MetaMapKey, ReadsItsElements) {
  // Numbers in a key count from 1, while GetIndexFromBack counts from 0 and looks only at the
  // numeric elements: the last number 2 gives 1, the one before it, 3, gives 2 (skipping
  // "transf"), and with no third number the result is -1. GetLastIndex returns the number itself,
  // 2.
  const MetaMap::Key seat = K({"seats", 3, "transf", 2});
  EXPECT_EQ(seat.GetIndexFromBack(0), 1);
  EXPECT_EQ(seat.GetIndexFromBack(1), 2);
  EXPECT_EQ(seat.GetIndexFromBack(2), -1);
  EXPECT_EQ(seat.GetLastIndex(), 2);
  EXPECT_EQ(seat.GetDepth(), 3);
  EXPECT_EQ(seat.GetName(), "2");
  // Positions start at 0, so 1 is the number after "seats". Both -1 and 4, one past the end of
  // this four-element key, fall back to the last element.
  EXPECT_EQ(seat.GetValue(1), lua::Value(3));
  EXPECT_EQ(seat.GetValue(-1), lua::Value(2));
  EXPECT_EQ(seat.GetValue(4), lua::Value(2));
  EXPECT_EQ(seat.GetParent(), K({"seats", 3, "transf"}));

  // Without a number to return the result is -1, and the empty key must give it too instead of
  // reading a last element.
  EXPECT_EQ(K({"a", "b"}).GetLastIndex(), -1);
  EXPECT_EQ(K({}).GetLastIndex(), -1);
  EXPECT_EQ(K({}).GetName(), "");
  EXPECT_EQ(K({"a", 3}).GetName(), "3");
  // A fraction is cut off, not rounded: 2.7 reads as 2.
  EXPECT_EQ(K({"a", 2.7}).GetName(), "2");
  EXPECT_EQ(K({"a"}).GetDepth(), 0);
}

TEST(MetaMapKey, WritesItselfAsText) {
  // The exact form cuts numbers to int, so 2.9 is written as 2 and 1e300, which no int can hold,
  // as the largest int. The wildcard form puts * in place of a number and leaves strings alone.
  const struct {
    MetaMap::Key key;
    std::string exact;
    std::string wildcard;
  } cases[] = {
      {K({"a", 2, "b"}), "a.2.b", "a.*.b"},
      {K({"a", 2.9}), "a.2", "a.*"},
      {K({}), "", ""},
      {K({"a", true, "b"}), "a..b", "a..b"},  // an element of another kind keeps its separator
      {K({1e300}), std::to_string(std::numeric_limits<int>::max()), "*"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.key.ToString(false), c.exact);
    EXPECT_EQ(c.key.ToString(true), c.wildcard);
  }
}

TEST(MetaMapKey, OrdersElementByElement) {
  // Numbers compare by value; as text, "10" would come before "2".
  EXPECT_TRUE(K({"a", 2}) < K({"a", 10}));
  EXPECT_TRUE(K({"a", 10}) < K({"a", "b"}));  // numbers before strings
  // A key that is the beginning of a longer one sorts before it.
  EXPECT_TRUE(K({"a"}) < K({"a", 1}));
}

// --- finding entries ----------------------------------------------------------------

TEST(MetaMapFind, TakesTheDirectEntryThenAPatternOfTheSameLength) {
  MetaMap map(nullptr, -1, lua::Table());
  map.Add("a.*.b", Entry("seat group", MetaValueType::INTEGER));
  map.Add("c.*", Entry("any c", MetaValueType::STRING));
  map.Add("d.2", Entry("second d", MetaValueType::FLOAT));
  // The empty segment does not count towards the length: the two-element key e, f finds this
  // entry.
  map.Add("e..f", Entry("dots", MetaValueType::BOOLEAN));
  // Overlapping patterns, added against their text order: the first in text order wins.
  map.Add("g.*", Entry("any g", MetaValueType::STRING));
  // Both "g.*" and "*.z" fit the key g, z. In ASCII '#' comes before '*' and '*' before the
  // letters, so "*.z" wins there, while "#.*" wins for the key #, z.
  map.Add("*.z", Entry("any z", MetaValueType::STRING));
  map.Add("#.*", Entry("any hash", MetaValueType::STRING));

  const struct {
    MetaMap::Key key;
    const char* found;  // null: none
  } cases[] = {
      {K({"a", 2, "b"}), "seat group"},
      {K({"c", "x"}), "any c"},
      {K({"c", 4}), "any c"},
      {K({"c", "x", "y"}), nullptr},  // a shorter pattern never applies to a longer key
      {K({"c"}), nullptr},
      {K({"d", 2}), "second d"},
      {K({"d", 2.7}), "second d"},
      {K({"d", 3}), nullptr},
      {K({"d", "2"}), "second d"},
      {K({"e", "f"}), "dots"},
      {K({"g", "z"}), "any z"},
      {K({"g", "y"}), "any g"},
      {K({"h", "z"}), "any z"},
      {K({"#", "z"}), "any hash"},  // before "*.z" in text order
      {K({3, "z"}), "any z"},
      {K({}), nullptr},
  };
  for (const auto& c : cases) {
    // The key "d", 2.7 finds "d.2" because its text is cut to d.2, and the string "2" finds it
    // because it is written the same way as the number.
    const MetaMap::Value* value = map.Find(c.key);
    if (c.found == nullptr) {
      EXPECT_EQ(value, nullptr) << c.key.ToString(false);
    } else if (value == nullptr) {
      // A missing entry is recorded without being dereferenced, and the remaining cases still run.
      ADD_FAILURE() << c.key.ToString(false) << " not found";
    } else {
      EXPECT_EQ(value->name, c.found) << c.key.ToString(false);
    }
  }
  // Only "a.*.b" fits this key, and FindExact does not try patterns.
  EXPECT_EQ(map.FindExact(K({"a", 2, "b"})), nullptr);
  ASSERT_NE(map.FindExact(K({"d", 2})), nullptr);
  EXPECT_EQ(map.FindExact(K({"d", 2}))->name, "second d");
}

TEST(MetaMapFind, IsTypeWithoutAnEntryIsTrueUnlessStrict) {
  // The strict flag matters only for a key without an entry. "flag" has one, so asking for STRING
  // is false even without the flag.
  MetaMap map(nullptr, -1, lua::Table());
  map.Add("flag", Entry("Flag", MetaValueType::BOOLEAN));
  EXPECT_TRUE(map.IsType<MetaValueType::BOOLEAN>(K({"flag"}), true));
  EXPECT_FALSE(map.IsType<MetaValueType::STRING>(K({"flag"})));
  EXPECT_TRUE(map.IsType<MetaValueType::BOOLEAN>(K({"other"})));
  EXPECT_FALSE(map.IsType<MetaValueType::BOOLEAN>(K({"other"}), true));
}

// --- reading a schema ---------------------------------------------------------------

TEST(MetaMapSchema, ReadsEntriesAndSkipsTheBrokenOnes) {
  // The map's constructor prints a line for a rejected entry, so the capture has to start before
  // the map is built.
  testing::internal::CaptureStdout();
  const MetaMap map(nullptr, -1, Schema(R"({
      speed = { name = "Speed", type = "FLOAT", min = 0, max = 10, step = 0.5 },
      year = { name = "Year", type = "INTEGER", min = 0 },
      carrier = { name = "Carrier", type = "STRING", values = { "ROAD", "RAIL" } },
      notATable = "FLOAT",
      noName = { type = "FLOAT" },
      noType = { name = "No type" },
      unknownType = { name = "Unknown", type = "REAL" },
      badValues = { name = "Bad", type = "STRING", values = "ROAD" },
      badMin = { name = "Bad", type = "FLOAT", min = "low" },
      [1] = { name = "Numbered", type = "FLOAT" },
  })"));
  // Ends the capture before the first ASSERT, which could otherwise leave the test with stdout
  // still redirected.
  const std::string out = testing::internal::GetCapturedStdout();
  // Each of these is broken in its own way: not a table, a missing name or type, a type that does
  // not exist, or a values or min field of the wrong kind. One bad field drops the whole entry.
  for (const char* key : {"notATable", "noName", "noType", "unknownType", "badValues", "badMin"}) {
    EXPECT_NE(out.find(std::string("key ") + key + " not found!\n"), std::string::npos) << key;
    EXPECT_EQ(map.Find(K({key})), nullptr) << key;
  }
  EXPECT_EQ(out.find("Numbered"), std::string::npos);

  const MetaMap::Value* speed = map.Find(K({"speed"}));
  ASSERT_NE(speed, nullptr);
  EXPECT_EQ(speed->type, MetaValueType::FLOAT);
  EXPECT_EQ(speed->min, 0.0);
  EXPECT_EQ(speed->max, 10.0);
  EXPECT_EQ(speed->step, 0.5);

  const MetaMap::Value* year = map.Find(K({"year"}));
  ASSERT_NE(year, nullptr);
  EXPECT_EQ(year->min, 0.0);
  // A limit the schema leaves out becomes the widest double, and a step left out reads as -1.
  EXPECT_EQ(year->max, DBL_MAX);
  EXPECT_EQ(year->step, -1.0);
  EXPECT_TRUE(year->values.empty());

  const MetaMap::Value* carrier = map.Find(K({"carrier"}));
  ASSERT_NE(carrier, nullptr);
  EXPECT_EQ(carrier->values, (std::vector<std::string>{"ROAD", "RAIL"}));
  // The lower limit defaults to -DBL_MAX; DBL_MIN would be the smallest positive normal number.
  EXPECT_EQ(carrier->min, -DBL_MAX);
}

TEST(MetaMapSchema, ListsTheNodesOfEveryLevelInWalkOrder) {
  test_model::OwnedModelData data;
  // The ids differ from the walk positions expected below, so mixing up the two shows: mesh 5 is
  // at index 4 and group 7 at index 1.
  for (int id : {1, 2, 5}) data.meshes.Add("mesh" + std::to_string(id) + ".msh", id, new Mesh);
  Group* inner = new Group;
  inner->children = {test_model::MeshChild(1), test_model::MeshChild(2)};
  data.groups.Add("inner.grp", 7, inner);

  ModelLod lod;
  lod.children = {test_model::GroupChild(7), test_model::MeshChild(5)};
  ModelLod far;
  far.children = {test_model::MeshChild(5)};
  const int modelId = test_model::AddModel(data, "x.mdl", {lod, far});

  std::vector<std::tuple<std::string, int, int, bool>> walk;
  metadata_util::ForEachNode(&data, &data.models.Get(modelId)->lods[0],
                             [&](const std::string& name, int index, int depth, bool isGroup) {
                               walk.emplace_back(name, index, depth, isGroup);
                             });
  // The walk is depth first, a parent before its children. The level itself is the unnamed root at
  // index 0, and the index keeps counting across depths: after the two meshes at depth 2, mesh5 is
  // back at depth 1 with index 4.
  const std::vector<std::tuple<std::string, int, int, bool>> expected = {{"", 0, 0, true},
                                                                         {"inner.grp", 1, 1, true},
                                                                         {"mesh1.msh", 2, 2, false},
                                                                         {"mesh2.msh", 3, 2, false},
                                                                         {"mesh5.msh", 4, 1, false}};
  EXPECT_EQ(walk, expected);

  const MetaMap map(&data, modelId, lua::Table());
  // One list per level in the order of the walk, so a name's position in its list equals its walk
  // index.
  const std::vector<std::vector<std::string>> lists = {{"", "inner.grp", "mesh1.msh", "mesh2.msh", "mesh5.msh"},
                                                       {"", "mesh5.msh"}};
  EXPECT_EQ(map.lodsAndMeshes, lists);
  // Model id -1 means no model, even when model data is given.
  EXPECT_TRUE(MetaMap(&data, -1, lua::Table()).lodsAndMeshes.empty());
}

// --- value types ----------------------------------------------------------------------

TEST(MetaValueTypes, NameEveryTypeAndStartTheScalarKindsWithTheirDefault) {
  const lua::Value none;  // no default: asking is an assertion
  const struct {
    MetaValueType type;
    const char* name;
    lua::Value value;
  } cases[] = {
      {MetaValueType::ARRAY, "ARRAY", none},     {MetaValueType::BOOLEAN, "BOOLEAN", false},
      {MetaValueType::COLOR, "COLOR", none},     {MetaValueType::FLOAT, "FLOAT", 0.0},
      {MetaValueType::INTEGER, "INTEGER", 0.0},  {MetaValueType::MAP, "MAP", none},
      {MetaValueType::MESH, "MESH", ""},         {MetaValueType::MESHID, "MESHID", 0.0},
      {MetaValueType::STRING, "STRING", ""},     {MetaValueType::TABLE, "TABLE", none},
      {MetaValueType::TEXTURE, "TEXTURE", ""},   {MetaValueType::TRANSF, "TRANSF", none},
      {MetaValueType::VECTOR2, "VECTOR2", none}, {MetaValueType::VECTOR3, "VECTOR3", none},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(metadata_util::GetType(c.type), c.name);
    if (c.value == none) {
      // EXPECT_DEATH matches only the child's stderr. The dup2 call sends stdout there as well, so
      // the message is found on either stream, and as it runs in the child the test's own stdout
      // stays as it is.
      EXPECT_DEATH((dup2(2, 1), metadata_util::GetDefaultValue(c.type)), "Assertion `false' failed") << c.name;
    } else {
      EXPECT_EQ(metadata_util::GetDefaultValue(c.type), c.value) << c.name;
    }
  }
  // The table above has fourteen types; counted from 0, 14 is the first value past them.
  const auto beyond = static_cast<MetaValueType>(14);
  EXPECT_DEATH((dup2(2, 1), metadata_util::GetType(beyond)), "Assertion `false' failed");
  EXPECT_DEATH((dup2(2, 1), metadata_util::GetDefaultValue(beyond)), "Assertion `false' failed");
}

}  // namespace
