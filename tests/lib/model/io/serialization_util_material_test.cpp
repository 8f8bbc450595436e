/*
 * Checks the material reader and writer through Lua literals. A table goes through ReadMaterial to
 * a Material, whose properties are inspected directly or written back with WriteMaterial and
 * compared as tables. The cases cover the defaults a type brings, the texture flags, the
 * replacement of file names, short and list forms of a parameter, and the errors for broken input.
 * Color blend and billboard also use the converter engine's Read and Write directly, without a
 * whole material.
 */
#include "lib/model/io/serialization_util.h"

#include "lib/model/io/converter_engine.h"
#include "lib/model/io/serialization_util_material.h"
#include "lib/model/mat_lib.h"

#include "model_io_fixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using model_io_test::Capture;
using model_io_test::LuaTable;

// Takes ownership of the raw pointer that the reader returns. With the default arguments no prefix
// is put before the file names and no environment map replaces one.
std::unique_ptr<Material> ReadMaterial(const std::string& literal, const std::string& prefix = "",
                                       const std::string& envMap = "") {
  return std::unique_ptr<Material>(serialization_util::ReadMaterial(LuaTable(literal), prefix, envMap));
}

// The result refers into the material, so the material must outlive its use. A temporary material
// is fine within one expression, since it lives until the end of that expression.
const engine::TextureDesc& Map(const Material& material, const std::string& name) {
  return material.GetProperty<prop::Map>(name).td;
}

lua::Table WriteMaterial(const Material& material) {
  lua::Table table;
  serialization_util::WriteMaterial(material, table);
  return table;
}

TEST(MaterialFileTest, ATypeAloneGivesTheDefaultSetWithTheAutomaticFlags) {
  std::unique_ptr<Material> normal = ReadMaterial("{ type = 'PHYSICAL_NRML_MAP', params = {} }");
  EXPECT_EQ(normal->GetOrder(), 0);
  // The params table is empty, so all seven properties come from the type alone.
  EXPECT_EQ(normal->GetProperties().size(), 7u);
  EXPECT_TRUE(Map(*normal, "map_normal").redGreen);
  EXPECT_FALSE(Map(*normal, "map_albedo").redGreen);
  // The map has no file name here, and the scale-down flag stays off. The table of cases in the
  // next test shows it switched on for 'n.tga'.
  EXPECT_FALSE(Map(*normal, "map_normal").scaleDownAllowed);

  // Preset operation maps get the scale-down flag; the request becomes the operation type.
  for (const char* type : {"PHYSICAL_NRML_MAP_UV1_AO", "PHYSICAL_GLOSS_ONLY"}) {
    std::unique_ptr<Material> preset = ReadMaterial(std::string("{ type = '") + type + "', params = {} }");
    EXPECT_TRUE(Map(*preset, "map_op_1").scaleDownAllowed) << type;
    EXPECT_TRUE(Map(*preset, "map_op_2").scaleDownAllowed) << type;
  }
  // The type does not come back as it was asked for: the material is written under the name of the
  // operation type, here PHYSICAL_OP_GLOSS_ONLY for PHYSICAL_GLOSS_ONLY.
  EXPECT_EQ(WriteMaterial(*ReadMaterial("{ type = 'PHYSICAL_GLOSS_ONLY', params = {} }")).Get("type"),
            lua::Value("PHYSICAL_OP_GLOSS_ONLY"));
  EXPECT_EQ(WriteMaterial(*ReadMaterial("{ type = 'PHYSICAL_NRML_MAP_UV1_AO', params = {} }")).Get("type"),
            lua::Value("PHYSICAL_NRML_MAP_OP_UV1_AO"));

  // Fractions are cut off toward zero: 2.9 gives 2 and -1.5 gives -1, where rounding down would
  // give -2.
  EXPECT_EQ(ReadMaterial("{ type = 'EMISSIVE', order = 2.9, params = {} }")->GetOrder(), 2);
  EXPECT_EQ(ReadMaterial("{ type = 'EMISSIVE', order = -1.5, params = {} }")->GetOrder(), -1);
}

TEST(MaterialFileTest, TextureFlagsFollowTheFileWhereItStatesThem) {
  // A flag that the map table states wins over the automatic one. Without it, redGreen depends on
  // the type, and scaleDownAllowed on the file name and compression: 'n.tga' gets it, 'n.TGA' does
  // not because case counts, and compressionAllowed = false switches it off. A bare string names a
  // program-made texture and gets neither flag.
  const struct {
    const char* type;
    const char* map;
    bool redGreen, scaleDown;
  } cases[] = {
      {"PHYSICAL_NRML_MAP", "{ fileName = 'n.tga' }", true, true},
      {"PHYSICAL_NRML_MAP", "{ fileName = 'n.tga', redGreen = false, scaleDownAllowed = false }", false, false},
      {"TRANSPARENT_NRML_MAP", "{ fileName = 'n.dds' }", false, true},
      {"PHYSICAL_NRML_MAP", "{ fileName = 'n.TGA' }", true, false},
      {"PHYSICAL_NRML_MAP", "{ fileName = 'n.tga', compressionAllowed = false }", true, false},
      {"PHYSICAL_NRML_MAP", "'player-logo-array'", false, false},
  };
  for (const auto& c : cases) {
    std::unique_ptr<Material> material =
        ReadMaterial(std::string("{ type = '") + c.type + "', params = { map_normal = " + c.map + " } }");
    EXPECT_EQ(Map(*material, "map_normal").redGreen, c.redGreen) << c.type << " " << c.map;
    EXPECT_EQ(Map(*material, "map_normal").scaleDownAllowed, c.scaleDown) << c.type << " " << c.map;
  }

  // A map table replaces the whole description, the preset filters included.
  std::unique_ptr<Material> preset =
      ReadMaterial("{ type = 'PHYSICAL_GLOSS_ONLY', params = { map_op_1 = { fileName = 'd.tga' }, map_env = 'x' } }");
  EXPECT_EQ(Map(*preset, "map_op_1").minFilter, engine::MinFilterMode::NEAREST);
  EXPECT_EQ(Map(*preset, "map_op_1").fileName, "d.tga");
  // A parameter that is not among the properties of the type is dropped without an error, so
  // map_env leaves no entry here.
  EXPECT_EQ(preset->GetProperties().count("map_env"), 0u);
}

TEST(MaterialFileTest, EnvironmentMapAndPrefixReplaceFileNames) {
  const char* material =
      "{ type = 'REFLECTIVE', params = { map_env = { fileName = 'c.tga' }, map_color_reflect = { fileName = 'r.tga' } } }";
  std::unique_ptr<Material> env = ReadMaterial(material, "", "sky.dds");
  // The given environment map takes the place of the file name 'c.tga' in map_env.
  EXPECT_EQ(Map(*env, "map_env").fileName, "sky.dds");
  EXPECT_TRUE(Map(*env, "map_env").scaleDownAllowed);  // as c.tga
  // Only the exact name is replaced. A different case or a trailing space keeps the name from the
  // file.
  for (const char* other : {"C.tga", "c.tga "}) {
    std::unique_ptr<Material> kept = ReadMaterial(
        std::string("{ type = 'REFLECTIVE', params = { map_env = { fileName = '") + other + "' } } }", "", "sky.dds");
    EXPECT_EQ(Map(*kept, "map_env").fileName, other);
  }

  // Empty names and program-made textures keep their names under a prefix.
  std::unique_ptr<Material> prefixed = ReadMaterial(
      "{ type = 'PHYSICAL_NRML_MAP_CBLEND_DIRT_LOGO', params = { map_albedo = { fileName = 'a.tga' },"
      "  map_logo = 'player-logo-array' } }",
      "!mods/m_1/!");
  // The prefix is joined to the name as it stands, with no separator added, so it must carry its
  // own ending.
  EXPECT_EQ(Map(*prefixed, "map_albedo").fileName, "!mods/m_1/!a.tga");
  // A bare string is held with a leading "?", which marks it as program-made. That is why a
  // fileName in a map table must not begin with "?", as the error cases below check.
  EXPECT_EQ(Map(*prefixed, "map_logo").fileName, "?player-logo-array");
  EXPECT_EQ(Map(*prefixed, "map_normal").fileName, "");
  // The environment map is replaced first and the prefix added afterwards, so the replacement gets
  // the prefix too.
  EXPECT_EQ(Map(*ReadMaterial(material, "!mods/m_1/!", "sky.dds"), "map_env").fileName, "!mods/m_1/!sky.dds");
}

TEST(MaterialFileTest, SingleAndListFormsOfColorBlendAndBillboard) {
  std::unique_ptr<Material> blend = ReadMaterial(
      "{ type = 'PHYSICAL_NRML_MAP_CBLEND', params = { color_blend = { albedoScale = 0.5, color = { 1, 0, 0 } } } }");
  // The single albedoScale and color are held as lists of one entry and written in the list form,
  // so a file in the short form is not written back in it.
  EXPECT_EQ(boost::get<lua::Table>(Write(blend->GetProperty<prop::ColorBlend>("color_blend"))),
            LuaTable("{ albedoScales = { 0.5 }, colors = { { 1, 0, 0 } } }"));

  // Both strings describe the same seven quads. The corner form lists four points per quad, of
  // which the first and third count; the {9, 9} points between them would show up in the result if
  // the wrong ones were taken.
  std::string corners, quads;
  for (int i = 0; i < 7; ++i) {
    const std::string a = std::to_string(i), b = std::to_string(i + 10);
    corners += "{" + a + ", 1}, {9, 9}, {" + b + ", 2}, {9, 9},";
    quads += "{" + a + ", 1, " + b + ", 2},";
  }
  const auto billboard = [](const std::string& texCoords) {
    return Read<prop::Billboard>(LuaTable("{ texCoords = {" + texCoords + "} }")).texCoords;
  };
  EXPECT_EQ(billboard(corners), billboard(quads));
  // The last quad has i = 6, so a is 6 and b is 16, which gives (6, 1, 16, 2) in either form.
  EXPECT_EQ(billboard(quads)[6], CVec4f(6, 1, 16, 2));
}

TEST(MaterialFileTest, EveryTypeWrittenReadsBackEqual) {
  // The loop runs over the enum values, so a type added below kNumMaterialTypes is covered without
  // a change here.
  for (int t = 0; t < kNumMaterialTypes; ++t) {
    std::unique_ptr<Material> material(mat_lib::CreateMaterial(static_cast<MaterialType>(t), t));
    // Each map gets a file name made from its own key, so two maps that were swapped on the way
    // would make the tables differ.
    material->ForEachMap([&](const std::string& name, engine::TextureDesc& td) { td.fileName = name + ".tga"; });
    const lua::Table written = WriteMaterial(*material);
    std::unique_ptr<Material> read(serialization_util::ReadMaterial(written, "", ""));
    EXPECT_EQ(read->GetType(), material->GetType()) << t;
    // The second writing is compared with the first as a table, which covers every value the
    // writer puts out but not what it leaves out.
    EXPECT_EQ(WriteMaterial(*read), written) << t;
  }
}

TEST(MaterialFileTest, BrokenMaterialsRaise) {
  // clang-format off
  const struct {
    const char* table;
    const char* kind;
    const char* message;
    // The path runs from the innermost key outward: a bad params.alpha_test.alphaThreshold is
    // expected as alphaThreshold, alpha_test, params.
    std::vector<std::string> keyPath;
  } cases[] = {
      {"{ params = {} }", "ConversionException", "Required key not found: type", {"type"}},
      {"{ type = 'physical', params = {} }", "ConfigException", "invalid material type: physical", {"type"}},
      {"{ type = 4, params = {} }", "ConversionException", "Wrong data type (string expected)", {"type"}},
      {"{ type = 'PHYSICAL', order = 'x', params = {} }", "ConversionException", "Wrong data type (number expected)",
       {"order"}},
      {"{ type = 'PHYSICAL' }", "LuaException", "key not found: params", {"params"}},
      {"{ type = 'PHYSICAL', params = 5 }", "ConversionException", "Wrong data type (table expected)", {"params"}},
      {"{ type = 'TRANSPARENT', params = { alpha_test = { alphaThreshold = 'x' } } }", "ConversionException",
       "Wrong data type (number expected)", {"alphaThreshold", "alpha_test", "params"}},
      {"{ type = 'PHYSICAL_OP', params = { operation_1 = { op = 'ADD' } } }", "ConfigException",
       "invalid operation type: ADD", {"op", "operation_1", "params"}},
      {"{ type = 'PHYSICAL_OP', params = { operation_1 = { mode = 'UV' } } }", "ConfigException",
       "invalid operation mode: UV", {"mode", "operation_1", "params"}},
      {"{ type = 'PHYSICAL', params = { map_albedo = 5 } }", "ConversionException",
       "Wrong data type (table expected)", {"map_albedo", "params"}},
      {"{ type = 'PHYSICAL', params = { map_albedo = { fileName = '?logo' } } }", "ConversionException",
       "a texture file name must not begin with \"?\" (a program-made texture is named by a bare string): ?logo",
       {"fileName", "map_albedo", "params"}},
      {"{ type = 'BILLBOARD', params = { billboard = { texCoords = 5 } } }", "ConversionException",
       "Wrong data type (table expected)", {"billboard", "params"}},
  };
  // clang-format on
  for (const auto& c : cases) {
    // The material that a successful read returns is dropped at once; the kind then stays "none"
    // and the comparison below fails.
    const auto raised = Capture([&] { ReadMaterial(c.table); });
    EXPECT_EQ(raised.kind, c.kind) << c.table;
    EXPECT_EQ(raised.message, c.message) << c.table;
    EXPECT_EQ(raised.keyPath, c.keyPath) << c.table;
  }
}

}  // namespace
