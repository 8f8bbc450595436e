/*
 * Checks how Lua tables are read into groups and models and written back. The group and model
 * tests create a Parts, pass a Lua literal through its readers, which resolve child names such as
 * b.msh against the data it holds, and compare fields of the result. Two tests also write an
 * object into a fresh table and compare tables, while the metadata test registers a kind and calls
 * that section's reader and writer directly. Expected failures run inside Capture, which reports
 * the exception's kind, message and key path, innermost key first.
 */
#include "lib/model/io/serialization_util.h"

#include "lib/model/io/converter.h"
#include "lib/model/io/serialization_util_metadata.h"

#include "model_io_fixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using model_io_test::Capture;
using model_io_test::LuaTable;

// Model data with meshes "a.msh" (one vertex, two configurations, one animation
// "open"), "b.msh" (three vertices) and "big.msh" (1023 indices), and a group
// "g.grp" of one "b.msh".
struct Parts {
  // The meshes come first because the group refers to b.msh by the id that AddMesh returns.
  // AddMesh creates as many indices as there are positions, so 1023 default positions give big.msh
  // its 1023 indices.
  Parts() {
    const int a = test_model::AddMesh(data, "a.msh", {CVec3f(0, 0, 0)}, 2);
    // The length, 500000 microseconds, comes back as the event duration in the test of the static
    // flag.
    data.meshes.Get(a)->animations["open"] = test_model::TimeRamp(500000);
    const int b = test_model::AddMesh(data, "b.msh", {CVec3f(0, 0, 0), CVec3f(2, 2, 2), CVec3f(1, 0, 0)});
    test_model::AddMesh(data, "big.msh", std::vector<CVec3f>(1023));
    test_model::AddGroup(data, "g.grp", {test_model::MeshChild(b)});
  }

  // The reader returns a raw pointer that the caller owns, so it is wrapped at once. If the reader
  // throws, nothing is wrapped and the exception passes through, which the error tests rely on.
  std::unique_ptr<Model> ReadModel(const std::string& literal) {
    return std::unique_ptr<Model>(
        serialization_util::ReadModel(LuaTable(literal), data.groups, data.meshes, data.animations, ""));
  }
  // Ownership and exceptions work as in ReadModel, but the literal is a bare group table without
  // the lods list around it.
  std::unique_ptr<Group> ReadGroup(const std::string& literal) {
    return std::unique_ptr<Group>(
        serialization_util::ReadGroup(LuaTable(literal), data.groups, data.meshes, data.animations, ""));
  }

  // The writers called by the tests must get this same data, so that the ids stored by a read turn
  // back into the names they came from.
  test_model::OwnedModelData data;
};

// A model of one level with the given keys.
std::string OneLod(const std::string& lodKeys, const std::string& modelKeys = "") {
  // OneLod("a = 1", "b = 2") gives "{ lods = { { a = 1 } }, b = 2 }". Without model keys a comma
  // is left before the closing brace, which Lua accepts in a table constructor.
  return "{ lods = { { " + lodKeys + " } }, " + modelKeys + " }";
}

// The reader makes the rows fit the children instead of rejecting them. An empty list becomes one
// row with a 0 for each of the three children. The mesh a.msh has two configurations, so its valid
// entries are 0 and 1: 5 is lowered to 1 and -3 is raised to 0. The 7 is dropped because there is
// no second child, and 1.9 ends up as 1.
TEST(GroupReaderTest, MaterialConfigurationsFitTheChildren) {
  const struct {
    const char* table;
    // One inner list per material configuration, with one entry per child.
    std::vector<std::vector<int>> expected;
  } cases[] = {
      {"{ children = { {type='MESH', id='b.msh'}, {type='MESH', id='b.msh'}, {type='GROUP', id='g.grp'} },"
       "  matConfigs = {} }",
       {{0, 0, 0}}},
      {"{ children = { {type='MESH', id='a.msh'} }, matConfigs = { {5} } }", {{1}}},
      {"{ children = { {type='MESH', id='a.msh'} }, matConfigs = { {-3, 7}, {1.9} } }", {{0}, {1}}},
  };
  Parts parts;
  for (const auto& c : cases) EXPECT_EQ(parts.ReadGroup(c.table)->matConfigs, c.expected) << c.table;
}

// The first literal leaves out visibleFrom, visibleTo and static, so the values checked are those
// the reader fills in. At 1023 indices the level still counts as static.
TEST(ModelReaderTest, LevelDefaultsAndTheStaticFlag) {
  Parts parts;
  const std::string big = "children = { {type='MESH', id='big.msh'} }, matConfigs = {}";
  std::unique_ptr<Model> model = parts.ReadModel(OneLod(big));
  EXPECT_EQ(model->lods[0].visibleFrom, 0.0f);
  EXPECT_EQ(model->lods[0].visibleTo, 100000.0f);
  EXPECT_TRUE(model->lods[0].isStatic);

  // 1023 + 3 indices, or an event, make a moving level; a "static" key decides alone.
  const std::string twoMeshes =
      "children = { {type='MESH', id='big.msh'}, {type='MESH', id='b.msh'} }, matConfigs = {}";
  EXPECT_FALSE(parts.ReadModel(OneLod(twoMeshes))->lods[0].isStatic);
  EXPECT_TRUE(parts.ReadModel(OneLod(twoMeshes + ", static = true"))->lods[0].isStatic);
  const std::string withEvent =
      "children = { {type='MESH', id='a.msh'} }, matConfigs = {},"
      "events = { open = { [1] = { name = 'open', forward = true } } }";
  // The mesh a.msh has a single index, so the index count cannot be what makes this level
  // non-static.
  EXPECT_FALSE(parts.ReadModel(OneLod(withEvent))->lods[0].isStatic);
  // Entry 1 of the event names the animation "open" of the first child, and the duration is the
  // length of that animation.
  EXPECT_EQ(parts.ReadModel(OneLod(withEvent))->event2duration.at("open"), 500000);
}

// The table lists the levels as 500, 4000, 1500, and the reader sorts them by descending
// visibleTo, giving 4000, 1500, 500.
TEST(ModelReaderTest, LevelsAreOrderedFarthestFirst) {
  Parts parts;
  const std::string lod = "{ children = { {type='MESH', id='b.msh'} }, matConfigs = {}, visibleTo = ";
  std::unique_ptr<Model> model =
      parts.ReadModel("{ lods = { " + lod + "500 }, " + lod + "4000 }, " + lod + "1500 } } }");
  // Has to stop the test on failure, since the next lines index up to level 2.
  ASSERT_EQ(model->lods.size(), 3u);
  EXPECT_EQ(model->lods[0].visibleTo, 4000.0f);
  EXPECT_EQ(model->lods[2].visibleTo, 500.0f);
}

// Position 0 stands for the node itself and position n for child n, so two children give three
// entries. Positions that the table does not mention get an entry with an empty name, and an event
// with an empty table still gets the full list.
TEST(GroupReaderTest, EventsHaveAnEntryForTheNodeAndEachChild) {
  Parts parts;
  std::unique_ptr<Group> group = parts.ReadGroup(
      "{ children = { {type='MESH', id='a.msh'}, {type='MESH', id='b.msh'} }, matConfigs = {},"
      "  events = { open = { [1] = { name = 'open', forward = false } }, none = {} } }");
  const std::vector<EventConfigEntry>& open = group->events.at("open");
  ASSERT_EQ(open.size(), 3u);
  EXPECT_TRUE(open[0].name.empty());
  EXPECT_EQ(open[1].name, "open");
  EXPECT_FALSE(open[1].forward);
  EXPECT_EQ(group->events.at("none").size(), 3u);

  // A position past the children grows the list, which is written back as read;
  // one before the node, or beyond any sensible count, is an error.
  const std::string twoChildren =
      "{ children = { {type='MESH', id='a.msh'}, {type='MESH', id='b.msh'} },"
      "  matConfigs = {}, events = { open = { [";
  // Assigning the new group destroys the first one, so the reference `open` must not be used from
  // here on. The shared text stops inside the key bracket, and each use appends the position and
  // the closing braces.
  group = parts.ReadGroup(twoChildren + "5] = { name = 'open', forward = true } } } }");
  const std::vector<EventConfigEntry>& grown = group->events.at("open");
  // Position 5 needs the entries 0 to 5, which is six instead of the usual three.
  ASSERT_EQ(grown.size(), 6u);
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(grown[i].name.empty()) << i;
  EXPECT_EQ(grown[5].name, "open");
  lua::Table written;
  serialization_util::WriteGroup(group.get(), parts.data.groups, parts.data.meshes, parts.data.animations, written);
  // Entries with an empty name are left out when writing, so the padding at 0 to 4 does not show
  // up in the table.
  EXPECT_EQ(written.GetTable("events"), LuaTable("{ open = { [5] = { name = 'open', forward = true } } }"));

  // The last position is the largest 32-bit int, where computing position + 1 as an int would
  // overflow, so it has to be rejected before a size is derived from it.
  for (const char* position : {"-1", "65537", "2147483647"}) {
    const auto raised =
        Capture([&] { parts.ReadGroup(twoChildren + position + "] = { name = 'open', forward = true } } } }"); });
    EXPECT_EQ(raised.kind, "ConversionException") << position;
    EXPECT_EQ(raised.keyPath, (std::vector<std::string>{position, "open", "events"}));
  }
}

// Each corner is handled on its own: a given one is kept and a missing one comes from the vertices
// of the children. With only bbMin = -1, -1, -1 the other corner is still the computed 2, 2, 2.
TEST(ModelReaderTest, BoundingBoxIsComputedWhereTheFileLeavesItOut) {
  const struct {
    const char* boundingInfo;
    CVec3f bbMin, bbMax;
  } cases[] = {
      {"", CVec3f(0, 0, 0), CVec3f(2, 2, 2)},
      {"boundingInfo = { bbMin = { -1, -1, -1 } }", CVec3f(-1, -1, -1), CVec3f(2, 2, 2)},
      {"boundingInfo = { bbMax = { 5, 5, 5 } }", CVec3f(0, 0, 0), CVec3f(5, 5, 5)},
      {"boundingInfo = { bbMin = { 1, 1, 1 }, bbMax = { 3, 4, 5 } }", CVec3f(1, 1, 1), CVec3f(3, 4, 5)},
  };
  Parts parts;
  for (const auto& c : cases) {
    std::unique_ptr<Model> model =
        parts.ReadModel(OneLod("children = { {type='MESH', id='b.msh'} }, matConfigs = {}", c.boundingInfo));
    EXPECT_EQ(model->boundingInfo->bbMin, c.bbMin) << c.boundingInfo;
    EXPECT_EQ(model->boundingInfo->bbMax, c.bbMax) << c.boundingInfo;
  }
}

// Extents and transform that are given are kept as they are. A zero component, as in 1, 0, 1,
// makes the box supply the extents: y runs from 0 to 2, so half of it is 1 and the centre is 1.
// The deltas shift the corners first: deltaMin z = 1 leaves z from 1 to 2, so the half extent is
// 0.5 and the centre 1.5, while deltaMax y = 2 stretches y to 4, giving 2 and 2.
TEST(ModelReaderTest, BoxAndCylinderCollidersTakeMissingExtentsFromTheBoundingBox) {
  // The bounding box of b.msh runs from 0, 0, 0 to 2, 2, 2.
  const struct {
    const char* collider;
    CVec3f halfExtents, translation;
  } cases[] = {
      {"{ type = 'BOX', params = { halfExtents = { 1, 1, 1 } }, transf = {1,0,0,0, 0,1,0,0, 0,0,1,0, 7,0,0,1} }",
       CVec3f(1, 1, 1), CVec3f(7, 0, 0)},
      {"{ type = 'BOX', params = { halfExtents = { 1, 0, 1 } } }", CVec3f(1, 1, 1), CVec3f(1, 1, 1)},
      {"{ type = 'BOX', params = { deltaMin = { 0, 0, 1 } } }", CVec3f(1, 1, 0.5f), CVec3f(1, 1, 1.5f)},
      {"{ type = 'BOX', params = { deltaMax = { 0, 2, 0 } } }", CVec3f(1, 2, 1), CVec3f(1, 2, 1)},
      {"{ type = 'BOX' }", CVec3f(1, 1, 1), CVec3f(1, 1, 1)},
      {"{ type = 'CYLINDER', params = {} }", CVec3f(1, 1, 1), CVec3f(1, 1, 1)},
  };
  Parts parts;
  for (const auto& c : cases) {
    std::unique_ptr<Model> model = parts.ReadModel(
        OneLod("children = { {type='MESH', id='b.msh'} }, matConfigs = {}", std::string("collider = ") + c.collider));
    const Collider& collider = model->collider;
    // Boxes and cylinders keep their extents in different members, so the type decides which one
    // is read.
    EXPECT_EQ(collider.type == Collider::Type::BOX ? collider.box.halfExtents : collider.cylinder.halfExtents,
              c.halfExtents)
        << c.collider;
    EXPECT_EQ(test_model::TranslationOf(collider.transf), c.translation) << c.collider;
  }
}

TEST(ModelReaderTest, MetadataKeepsUnregisteredKeysRawAndDropsOthers) {
  // Registration outlives the test body, so the local static makes it happen once per process,
  // even when the test is repeated.
  static const bool registered = [] {
    serialization_util::RegisterModelMetadata(
        "serializationTestKind", [](const lua::Value& v) { return boost::any(Get<int>(AsTable(v), "count")); },
        [](const boost::any& a) {
          // The cast throws unless the value holds exactly an int, so this writer depends on the
          // reader above storing one.
          lua::Table t;
          t.Put("count", boost::any_cast<int>(a));
          return lua::Value(t);
        });
    return true;
  }();
  ASSERT_TRUE(registered);

  const lua::Table section =
      LuaTable("{ serializationTestKind = { count = 3.5 }, notes = { 'kept', { deep = true } }, [1] = 'dropped' }");
  std::unique_ptr<MetadataMap> metadata(serialization_util::ReadModelMetadata(&section, ""));
  // The 3.5 in the table was converted to int on reading, so the written table below has 3 as
  // well.
  EXPECT_EQ(metadata->Get<int>("serializationTestKind"), 3);
  EXPECT_FALSE(metadata->Has("notes"));
  // A key without a registered kind is not visible through Has, but its untouched Lua value is
  // kept here for writing.
  EXPECT_EQ(metadata->m_key2rawValue.at("notes"), section.Get("notes"));
  // One entry means that neither the numeric key 1 nor the registered kind was stored as a raw
  // value.
  EXPECT_EQ(metadata->m_key2rawValue.size(), 1u);
  EXPECT_EQ(serialization_util::WriteModelMetadata(*metadata),
            LuaTable("{ serializationTestKind = { count = 3 }, notes = { 'kept', { deep = true } } }"));

  // A kind's error names the kind and the section once; a prefixed model reads its metadata too.
  const lua::Table bad = LuaTable("{ serializationTestKind = { count = 'x' } }");
  // The call is expected to throw; the delete frees the map if it returns after all.
  const auto raised = Capture([&] { delete serialization_util::ReadModelMetadata(&bad, "!mods/m_1/!"); });
  EXPECT_EQ(raised.kind, "ConversionException");
  EXPECT_EQ(raised.keyPath, (std::vector<std::string>{"count", "serializationTestKind", "metadata"}));
  std::unique_ptr<MetadataMap> prefixed(serialization_util::ReadModelMetadata(&section, "!mods/m_1/!"));
  EXPECT_EQ(prefixed->m_key2rawValue.size(), 1u);
}

TEST(ModelReaderTest, BrokenTablesRaiseWithTheirKeyPath) {
  // A valid level, so that in the cases using it the error can only come from the model key added
  // beside it.
  const std::string child = "children = { {type='MESH', id='b.msh'} }, matConfigs = {}";
  // clang-format off
  const struct {
    std::string model;
    const char* kind;
    const char* message;
    // Innermost key first: "type", "1", "children", "1", "lods" stands for
    // lods[1].children[1].type.
    std::vector<std::string> keyPath;
  } cases[] = {
      {"{}", "LuaException", "key not found: lods", {"lods"}},
      {"{ lods = {} }", "ConversionException", "model without levels of detail", {"lods"}},
      {"{ lods = { 5 } }", "ConversionException", "Wrong data type (table expected)", {"1", "lods"}},
      {OneLod("children = { {type='BOX', id='b.msh'} }, matConfigs = {}"), "ConfigException",
       "invalid child type: BOX", {"type", "1", "children", "1", "lods"}},
      {OneLod("children = { {type='MESH'} }, matConfigs = {}"), "LuaException", "key not found: id",
       {"id", "1", "children", "1", "lods"}},
      {OneLod("children = { {type='MESH', id=5} }, matConfigs = {}"), "ConversionException",
       "Wrong data type (string expected)", {"id", "1", "children", "1", "lods"}},
      {OneLod("children = { {type='MESH', id='c.msh'} }, matConfigs = {}"), "ConversionException",
       "mesh not loaded: c.msh", {"id", "1", "children", "1", "lods"}},
      {OneLod("children = { {type='MESH', id='b.msh', skinId='a.msh'} }, matConfigs = {}"), "ConversionException",
       "a skin on a mesh child: a.msh", {"skinId", "1", "children", "1", "lods"}},
      {OneLod("children = { {type='GROUP', id='g.grp', skinId={}} }, matConfigs = {}"), "ConversionException",
       "Wrong data type (string expected)", {"skinId", "1", "children", "1", "lods"}},
      {OneLod("children = 'none', matConfigs = {}"), "ConversionException", "Wrong data type (table expected)",
       {"children", "1", "lods"}},
      {OneLod("children = {}"), "ConversionException", "Required key not found: matConfigs",
       {"matConfigs", "1", "lods"}},
      {OneLod(child, "metadata = 5"), "ConversionException", "Wrong data type (table expected)", {"metadata"}},
      {OneLod(child, "collider = { type = 'CYLINDER' }"), "LuaException", "key not found: params",
       {"params", "collider"}},
      {OneLod(child, "collider = { type = 'MESH' }"), "ConversionException", "Required key not found: params",
       {"params", "collider"}},
  };
  // clang-format on
  Parts parts;
  // Kind and message are compared separately because similar mistakes differ: missing collider
  // params raise a LuaException for a cylinder and a ConversionException for a mesh.
  for (const auto& c : cases) {
    const auto raised = Capture([&] { parts.ReadModel(c.model); });
    EXPECT_EQ(raised.kind, c.kind) << c.model;
    EXPECT_EQ(raised.message, c.message) << c.model;
    EXPECT_EQ(raised.keyPath, c.keyPath) << c.model;
  }
}

// Looks at single keys of the written table first, then reads that table and writes it again.
// Comparing the two tables covers the whole model without needing equality on Model.
TEST(ModelWriterTest, WritesEveryKeyAndReadsBackTheSame) {
  Parts parts;
  std::unique_ptr<Model> model = parts.ReadModel(
      "{ lods = { { children = { {type='MESH', id='a.msh'}, {type='GROUP', id='g.grp', skinId='b.msh'} },"
      "             matConfigs = { {1, 0} }, events = { open = { [1] = { name = 'open', forward = true } } },"
      "             visibleTo = 300 } } }");
  lua::Table written;
  serialization_util::WriteModel(model.get(), parts.data.groups, parts.data.meshes, parts.data.animations, written);

  const lua::Table& lod = written.GetTable("lods").GetTable(1);
  const lua::Table& children = lod.GetTable("children");
  // A child without a skin gets no skinId key at all, rather than a negative number.
  EXPECT_EQ(children.GetTable(1).Find("skinId"), nullptr);
  EXPECT_EQ(children.GetTable(2).GetString("skinId"), "b.msh");
  EXPECT_EQ(children.GetTable(2).GetString("type"), "GROUP");
  EXPECT_EQ(lod.GetTable("events"), LuaTable("{ open = { [1] = { name = 'open', forward = true } } }"));
  // The literal has no static key; the flag worked out from the event is written explicitly.
  EXPECT_EQ(lod.Get("static"), lua::Value(false));
  // These sections are written although the literal left them out.
  for (const char* key : {"metadata", "boundingInfo", "collider"}) EXPECT_NE(written.Find(key), nullptr) << key;

  std::unique_ptr<Model> again(
      serialization_util::ReadModel(written, parts.data.groups, parts.data.meshes, parts.data.animations, ""));
  lua::Table rewritten;
  serialization_util::WriteModel(again.get(), parts.data.groups, parts.data.meshes, parts.data.animations, rewritten);
  EXPECT_EQ(rewritten, written);
}

}  // namespace
