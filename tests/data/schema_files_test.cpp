// The game's two schema files against what the metadata and material writers write:
// the editors pick a value's editor by its schema type and require that type to fit
// the value's Lua kind, so every key path the writers produce must find a fitting
// entry.

#include "data/metadata_util.h"

#include "document_fixture.h"
#include "lib/lua/loader.h"
#include "lib/model/io/serialization_util.h"
#include "lib/model/io/serialization_util_metadata.h"
#include "lib/model/mat_lib.h"
#include "lib/model/material.h"
#include "lib/model/metadatamap.h"
#include "lib/util/io/fileio.h"

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = boost::filesystem;
using metadata_util::MetaMap;
using metadata_util::MetaValueType;

// clang-format off
const std::vector<std::string> kMetadataKinds = {
    "description", "availability", "cost", "maintenance", "particleSystem", "person", "tree", "rock",
    "transportNetworkProvider", "terrainAlignmentProvider", "signal", "vehicleDepot", "transportVehicle", "car",
    "streetTerminal", "roadVehicle", "railVehicle", "airVehicle", "soundConfig", "waterVehicle", "autoGroundTex",
    "colorConfig", "category", "cameraConfig"};
// clang-format on

// The schema table under key of the game file, read as the editors read it; the
// map built from it must take every entry.
MetaMap LoadSchema(const std::string& file, const char* key) {
  const lua::Loader loader;
  const lua::Table schema = loader.Deserialize(file, "", false).GetTable(key);
  testing::internal::CaptureStdout();
  MetaMap map(nullptr, -1, schema);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << file;
  return map;
}

lua::Table LuaTable(const std::string& literal) {
  return boost::get<lua::Table>(lua::DeserializeString("function data() return " + literal + " end"));
}

// What a walk over written values found.
struct Coverage {
  std::vector<std::string> problems;
  std::set<MetaValueType> types;
  // Per list or map entry met, the sizes of the values it was met with.
  std::map<const MetaMap::Value*, std::set<std::size_t>> containerSizes;
  bool sliderFloat = false;
  bool unboundedFloat = false;
};

bool IsOneOf(MetaValueType type, std::initializer_list<MetaValueType> types) {
  return std::find(types.begin(), types.end(), type) != types.end();
}

// The number of elements a fixed-size table kind holds.
std::size_t FixedSize(MetaValueType type) {
  switch (type) {
    case MetaValueType::COLOR:
    case MetaValueType::VECTOR3:
      return 3;
    case MetaValueType::VECTOR2:
      return 2;
    case MetaValueType::TRANSF:
      return 16;
    default:
      return 0;
  }
}

// Checks the value at key and everything below it against the schema.
void Walk(const MetaMap& map, const MetaMap::Key& key, const lua::Value& written, Coverage& coverage) {
  const lua::Value* value = &written;
  // A tagged value ({__metatag__ = n, val = x}) is edited as its payload.
  if (const lua::Table* table = boost::get<lua::Table>(value)) {
    if (table->Find("__metatag__") != nullptr) value = &table->Get("val");
  }
  const std::string where = key.ToString(false);
  const MetaMap::Value* entry = map.Find(key);
  if (entry == nullptr) {
    coverage.problems.push_back("no entry: " + where);
    return;
  }
  coverage.types.insert(entry->type);
  if (entry->type == MetaValueType::FLOAT) {
    const bool bounded = entry->min != -DBL_MAX && entry->max != DBL_MAX;
    coverage.sliderFloat |= bounded && entry->step > 0;
    coverage.unboundedFloat |= entry->min == -DBL_MAX && entry->max == DBL_MAX;
  }
  if (IsOneOf(entry->type, {MetaValueType::MESH, MetaValueType::MESHID}) && key.GetIndexFromBack(1) < 0) {
    coverage.problems.push_back("a node reference outside per-level configs: " + where);
  }

  typedef MetaValueType T;
  if (boost::get<bool>(value) != nullptr) {
    if (entry->type != T::BOOLEAN) coverage.problems.push_back("a boolean without BOOLEAN: " + where);
  } else if (boost::get<double>(value) != nullptr) {
    if (!IsOneOf(entry->type, {T::INTEGER, T::FLOAT, T::MESHID})) {
      coverage.problems.push_back("a number without a number type: " + where);
    }
  } else if (const std::string* text = boost::get<std::string>(value)) {
    if (!IsOneOf(entry->type, {T::STRING, T::MESH, T::TEXTURE})) {
      coverage.problems.push_back("a string without a string type: " + where);
    } else if (!entry->values.empty() &&
               std::find(entry->values.begin(), entry->values.end(), *text) == entry->values.end()) {
      coverage.problems.push_back("\"" + *text + "\" is not a choice of " + where);
    }
  } else if (const lua::Table* table = boost::get<lua::Table>(value)) {
    if (FixedSize(entry->type) != 0) {
      if (table->entries.size() != FixedSize(entry->type)) coverage.problems.push_back("wrong size: " + where);
    } else if (IsOneOf(entry->type, {T::ARRAY, T::MAP, T::TABLE})) {
      if (entry->type != T::TABLE) coverage.containerSizes[entry].insert(table->entries.size());
      for (const auto& element : table->entries) {
        MetaMap::Key child = key;
        child.values.push_back(element.first);
        Walk(map, child, element.second, coverage);
      }
    } else {
      coverage.problems.push_back("a table without a table type: " + where);
    }
  }
}

void WalkSection(const MetaMap& map, const lua::Table& section, Coverage& coverage) {
  for (const auto& entry : section.entries) Walk(map, MetaMap::Key{{entry.first}}, entry.second, coverage);
}

// What the writer of the kind makes of a record read from value, in template mode
// when asked (every empty container then holds one element).
lua::Value WriteKind(const std::string& kind, const lua::Value& value, bool templateMode) {
  const serialization_util::ModelMetadataInfo* info = serialization_util::GetModelMetadataInfo(kind);
  if (info == nullptr) {
    ADD_FAILURE() << "not registered: " << kind;
    return lua::Value();
  }
  const boost::any record = info->first(value);
  s_templateMode = templateMode;
  const lua::Value written = info->second(record);
  s_templateMode = false;
  return written;
}

void ExpectCovered(const Coverage& coverage) {
  for (const std::string& problem : coverage.problems) ADD_FAILURE() << problem;
}

TEST(SchemaFiles, MetadataSchemaFitsEveryWrittenRecord) {
  const document_test::GameCopy game({"res/scripts", "res/config", "res/models"});
  const MetaMap map = LoadSchema("res/config/meta_metadata.lua", "metadata");

  Coverage coverage;
  for (const std::string& kind : kMetadataKinds) {
    ASSERT_NE(map.Find(MetaMap::Key{{kind}}), nullptr) << kind;
    lua::Table section;
    section.Put(kind, WriteKind(kind, lua::Table(), true));
    WalkSection(map, section, coverage);
  }

  // The forms that no default record shows: load indicators with parameters, and
  // the sample bus's metadata.
  lua::Table section;
  section.Put("transportVehicle", WriteKind("transportVehicle", LuaTable(R"({ compartments = { { {
                  { type = "PASSENGERS", capacity = 40, loadIndicators = {
                      { type = "LEVEL", params = { id = 3, maxHeight = 0.5 } },
                      { type = "DISCRETE", params = { levels = { { 1, 2 }, { 3 } } } },
                      { type = "DISCRETE", params = { items = { 4, 5 } } } } } } } },
                  seats = { { group = 2 } } })"),
                                            false));
  const lua::Table bus = lua::Loader().Deserialize("res/models/model/vehicle/bus/city_bus.mdl", "", false);
  const std::unique_ptr<MetadataMap> busMetadata(serialization_util::ReadModelMetadata(&bus.GetTable("metadata"), ""));
  busMetadata->m_key2rawValue.clear();  // keys of no kind have no schema
  WalkSection(map, section, coverage);
  WalkSection(map, serialization_util::WriteModelMetadata(*busMetadata), coverage);
  ExpectCovered(coverage);

  // What the editors need to show every kind of input at least once.
  for (MetaValueType type :
       {MetaValueType::INTEGER, MetaValueType::STRING, MetaValueType::MESH, MetaValueType::MESHID,
        MetaValueType::TEXTURE, MetaValueType::COLOR, MetaValueType::VECTOR3, MetaValueType::TRANSF,
        MetaValueType::ARRAY, MetaValueType::MAP, MetaValueType::BOOLEAN, MetaValueType::VECTOR2}) {
    EXPECT_EQ(coverage.types.count(type), 1u) << static_cast<int>(type);
  }
  EXPECT_TRUE(coverage.sliderFloat);
  EXPECT_TRUE(coverage.unboundedFloat);
  const MetaMap::Value* carrier = map.Find(MetaMap::Key{{"transportVehicle", "carrier"}});
  ASSERT_NE(carrier, nullptr);
  EXPECT_EQ(carrier->values, (std::vector<std::string>{"ROAD", "RAIL", "TRAM", "AIR", "WATER"}));
}

// Every model of the sample game folder, its mods and its staging area: each
// value of a metadata kind finds a fitting entry, each STRING among its options.
TEST(SchemaFiles, MetadataSchemaFitsEverySampleModel) {
  const document_test::GameCopy game;
  const MetaMap map = LoadSchema("res/config/meta_metadata.lua", "metadata");
  Coverage coverage;
  int models = 0;
  for (fs::recursive_directory_iterator it("."), end; it != end; ++it) {
    if (it->path().extension() != ".mdl") continue;
    const lua::Table model = lua::Loader().Deserialize(it->path().string(), "", false);
    const lua::Value* section = model.Find("metadata");
    if (section == nullptr) continue;
    const std::unique_ptr<MetadataMap> metadata(
        serialization_util::ReadModelMetadata(&boost::get<lua::Table>(*section), ""));
    const std::size_t before = coverage.problems.size();
    metadata->m_key2rawValue.clear();  // keys of no kind (kept as they are) have no schema
    WalkSection(map, serialization_util::WriteModelMetadata(*metadata), coverage);
    for (std::size_t i = before; i < coverage.problems.size(); ++i)
      coverage.problems[i] += " in " + it->path().string();
    ++models;
  }
  EXPECT_GE(models, 20);
  ExpectCovered(coverage);
}

// The schema's patterns by type, read from the file as the map reads it.
std::map<std::string, std::string> PatternTypes(const std::string& file, const char* key) {
  const lua::Table schema = lua::Loader().Deserialize(file, "", false).GetTable(key);
  std::map<std::string, std::string> types;
  for (const auto& entry : schema.entries) {
    const lua::Value& type = boost::get<lua::Table>(entry.second).Get("type");
    types[boost::get<std::string>(entry.first)] = boost::get<std::string>(type);
  }
  return types;
}

// The pattern's entry, looked up as the literal text it is.
const MetaMap::Value* EntryOf(const MetaMap& map, const std::string& pattern) {
  MetaMap::Key key;
  for (std::size_t start = 0;;) {
    const std::size_t end = pattern.find('.', start);
    key.values.push_back(lua::Value(pattern.substr(start, end - start)));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return map.FindExact(key);
}

// The metadata editor adds an element to a list or map by copying the one element
// that the record's writer puts into an empty container in template mode, and it
// gives lists add and delete buttons: a value of a fixed shape must not be one.
TEST(SchemaFiles, EveryListAndMapHasAOneElementTemplateAndNoFixedShapeIsAList) {
  const document_test::GameCopy game({"res/scripts", "res/config"});
  const MetaMap map = LoadSchema("res/config/meta_metadata.lua", "metadata");
  Coverage coverage;
  for (const std::string& kind : kMetadataKinds) {
    lua::Table section;
    section.Put(kind, WriteKind(kind, lua::Table(), true));
    WalkSection(map, section, coverage);
  }
  // The forms a default record does not take: the parameters of a discrete load
  // indicator, as levels or in their short form as items.
  for (const char* params : {"levels = { }", "items = { 7 }"}) {
    lua::Table section;
    section.Put("transportVehicle",
                WriteKind("transportVehicle",
                          LuaTable(std::string("{ compartments = { { { { type = 'PASSENGERS', loadIndicators = { "
                                               "{ type = 'DISCRETE', params = { ") +
                                   params + " } } } } } } } }"),
                          true));
    WalkSection(map, section, coverage);
  }

  const std::map<std::string, std::string> types = PatternTypes("res/config/meta_metadata.lua", "metadata");
  for (const auto& pattern : types) {
    const MetaMap::Value* entry = EntryOf(map, pattern.first);
    ASSERT_NE(entry, nullptr) << pattern.first;
    if (pattern.second == "ARRAY" || pattern.second == "MAP") {
      const auto sizes = coverage.containerSizes.find(entry);
      if (sizes == coverage.containerSizes.end()) {
        ADD_FAILURE() << "no template: " << pattern.first;
      } else {
        EXPECT_EQ(sizes->second, std::set<std::size_t>{1}) << pattern.first;
      }
    }
    // A child pattern at a fixed position ("x.1") means that x has a fixed shape.
    const std::size_t dot = pattern.first.rfind('.');
    if (dot != std::string::npos && pattern.first.find_first_not_of("0123456789", dot + 1) == std::string::npos) {
      EXPECT_NE(types.at(pattern.first.substr(0, dot)), "ARRAY") << pattern.first;
    }
  }
}

TEST(SchemaFiles, MaterialSchemaFitsEveryMaterialType) {
  const document_test::GameCopy game({"res/scripts", "res/config"});
  const MetaMap map = LoadSchema("res/config/meta_material.lua", "params");

  Coverage coverage;
  for (int type = 0; type < kNumMaterialTypes; ++type) {
    const std::unique_ptr<Material> material(mat_lib::CreateMaterial(static_cast<MaterialType>(type), -1));
    material->ForEachMap([](const std::string& name, engine::TextureDesc& td) {
      if (td.fileName.empty()) td.fileName = name == "map_logo" ? "?player-logo-array" : "a.tga";
    });
    lua::Table table;
    serialization_util::WriteMaterial(*material, table);
    lua::Table& params = table.GetTable("params");
    // A program-made texture is written as its bare name: its key has no entry.
    if (const lua::Value* logo = params.Find("map_logo")) {
      EXPECT_NE(boost::get<std::string>(logo), nullptr);
      EXPECT_EQ(map.Find(MetaMap::Key{{"map_logo"}}), nullptr);
      params.entries.erase(lua::Value("map_logo"));
    }
    WalkSection(map, params, coverage);
  }
  ExpectCovered(coverage);
  EXPECT_TRUE(coverage.sliderFloat);
}

// The materials editor shows what the writer makes of each material the sample
// models use, with the values the files give.
TEST(SchemaFiles, MaterialSchemaFitsEverySampleMaterial) {
  const document_test::GameCopy game({"res/scripts", "res/config", "res/models"});
  const MetaMap map = LoadSchema("res/config/meta_material.lua", "params");
  const std::vector<std::string> files = io::GetFileNamesFromDir("res/models/material", true, ".mtl", true);
  ASSERT_FALSE(files.empty());
  Coverage coverage;
  for (const std::string& file : files) {
    const lua::Table read = lua::Loader().Deserialize(file, "", false);
    const std::unique_ptr<Material> material(serialization_util::ReadMaterial(read, "", ""));
    lua::Table table;
    serialization_util::WriteMaterial(*material, table);
    lua::Table& params = table.GetTable("params");
    if (const lua::Value* logo = params.Find("map_logo")) {
      if (boost::get<std::string>(logo) != nullptr) params.entries.erase(lua::Value("map_logo"));
    }
    const std::size_t before = coverage.problems.size();
    WalkSection(map, params, coverage);
    for (std::size_t i = before; i < coverage.problems.size(); ++i) coverage.problems[i] += " in " + file;
  }
  ExpectCovered(coverage);
}

}  // namespace
