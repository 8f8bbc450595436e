/*
 * Default-constructs C++ records and materials and passes them through the serialization writers,
 * so the Lua defaults follow the types and not hand-written tables. A metadata record is written
 * twice, plainly and then with the s_templateMode flag raised, and both values are stored under
 * its key. MakeMetadataTemplates copies chosen pairs out of a fresh key map; materials get
 * placeholder textures before they are written.
 */
#include "ui/metadatatemplates.h"

#include "lib/core/assert.h"
#include "lib/model/io/converter.h"
#include "lib/model/io/converter_model_metadata.h"
#include "lib/model/io/serialization_util.h"
#include "lib/model/io/serialization_util_metadata.h"
#include "lib/model/mat_lib.h"
#include "lib/model/material.h"
#include "lib/model/materialtypes.h"
#include "lib/model/model_metadata.h"

#include <boost/algorithm/string/predicate.hpp>
#include <boost/any.hpp>

#include <memory>
#include <vector>

namespace UI {
namespace {

// Template mode is on for exactly one writer call; nothing else may see it.
class TemplateModeScope {
 public:
  // The flag is simply switched on and off, with no earlier state saved. Scopes must not nest: the
  // inner destructor would end the mode while the outer scope still runs.
  TemplateModeScope() { s_templateMode = true; }
  ~TemplateModeScope() { s_templateMode = false; }
  TemplateModeScope(const TemplateModeScope&) = delete;
  TemplateModeScope& operator=(const TemplateModeScope&) = delete;
};

template <class T>
void PutMetadataTable(const std::string& key, MetadataKey2Value& map) {
  // T has to be the type that the writer registered for key expects, as boost::any hides a
  // mismatch from the compiler. An unregistered key stops at the assertion.
  const serialization_util::ModelMetadataInfo* info = serialization_util::GetModelMetadataInfo(key);
  VANDRELLE_ASSERT(info != nullptr);
  // Written before the scope opens, so the flag is still off and empty containers stay empty.
  lua::Value defaultValue = info->second(boost::any(T()));
  lua::Value templateValue;
  {
    const TemplateModeScope templateMode;
    templateValue = info->second(boost::any(T()));
  }
  // emplace keeps an existing entry and reports false, so adding one key twice trips the
  // assertion.
  auto it = map.emplace(key, std::make_pair(std::move(defaultValue), std::move(templateValue)));
  VANDRELLE_ASSERT(it.second);
}

void PutMaterialTable(MaterialType type, MaterialTemplates& map) {
  const std::unique_ptr<Material> material(mat_lib::CreateMaterial(type, -1));
  material->ForEachMap([](const std::string& name, engine::TextureDesc& td) {
    // A texture that already names a file keeps it, together with its own filter and wrap modes;
    // the settings below reach placeholders only.
    if (!td.fileName.empty()) return;
    // The comparison is case-sensitive: "bump_normal" gets the normal placeholder, while
    // "bump_Normal" would get the general texture.
    if (boost::algorithm::ends_with(name, "_normal")) {
      td.fileName = "unknown_normal.tga";
    } else if (boost::algorithm::ends_with(name, "_metal_gloss_ao")) {
      td.fileName = "unknown_metal_gloss_ao.tga";
    } else {
      td.fileName = "unknown_texture.tga";
    }
    td.magFilter = engine::MagFilterMode::LINEAR;
    td.minFilter = engine::MinFilterMode::LINEAR_MIPMAP_LINEAR;
    td.wrapS = engine::WrapMode::CLAMP_TO_EDGE;
    td.wrapT = engine::WrapMode::CLAMP_TO_EDGE;
  });
  lua::Table table;
  serialization_util::WriteMaterial(*material, table);
  // The writer names the type as the material files do: that name is the key.
  std::string name = boost::get<std::string>(table.Get("type"));
  // name was copied out of the table beforehand, because the table's contents are moved away here.
  auto it = map.emplace(std::move(name), lua::Value(std::move(table)));
  VANDRELLE_ASSERT(it.second);
}

}  // namespace

// Key and type on a line must agree with the registry. The order of the lines does not matter, as
// the map sorts by key.
MetadataKey2Value MakeMetadataKey2Value() {
  using namespace model_metadata;
  MetadataKey2Value map;
  PutMetadataTable<Description>("description", map);
  PutMetadataTable<Availability>("availability", map);
  PutMetadataTable<Cost>("cost", map);
  PutMetadataTable<Maintenance>("maintenance", map);
  PutMetadataTable<ParticleSystem>("particleSystem", map);
  PutMetadataTable<Person>("person", map);
  PutMetadataTable<Tree>("tree", map);
  PutMetadataTable<Rock>("rock", map);
  PutMetadataTable<TransportNetworkProvider>("transportNetworkProvider", map);
  PutMetadataTable<model_metadata::Signal>("signal", map);
  PutMetadataTable<VehicleDepot>("vehicleDepot", map);
  PutMetadataTable<TransportVehicle>("transportVehicle", map);
  PutMetadataTable<Car>("car", map);
  PutMetadataTable<StreetTerminal>("streetTerminal", map);
  PutMetadataTable<RoadVehicle>("roadVehicle", map);
  PutMetadataTable<RailVehicle>("railVehicle", map);
  PutMetadataTable<AirVehicle>("airVehicle", map);
  PutMetadataTable<SoundConfig>("soundConfig", map);
  PutMetadataTable<WaterVehicle>("waterVehicle", map);
  PutMetadataTable<AutoGroundTex>("autoGroundTex", map);
  PutMetadataTable<ColorConfig>("colorConfig", map);
  return map;
}

MetadataTemplates MakeMetadataTemplates() {
  // Each pair is the one of the same key in the key-to-value map.
  static const std::vector<std::pair<const char*, std::vector<const char*>>> kTemplates = {
      {"Rail vehicle", {"availability", "cost", "description", "maintenance", "railVehicle", "transportVehicle"}},
      {"Road vehicle", {"availability", "cost", "description", "maintenance", "roadVehicle", "transportVehicle"}},
      {"Aircraft",
       {"availability", "cost", "description", "maintenance", "airVehicle", "transportVehicle", "soundConfig"}},
      {"Test", {"availability", "description", "person", "transportVehicle"}},
  };
  const MetadataKey2Value all = MakeMetadataKey2Value();
  MetadataTemplates templates;
  for (const auto& t : kTemplates) {
    MetadataKey2Value& map = templates[t.first];
    for (const char* key : t.second) {
      auto it = all.find(key);
      VANDRELLE_ASSERT(it != all.end());
      // Copies the whole pair, so a group carries both the default and the template value. A key
      // listed above but absent from the map stops at the assertion.
      map.insert(*it);
    }
  }
  return templates;
}

MaterialTemplates MakeMaterialTemplates() {
  MaterialTemplates map;
  for (const MaterialTypeInfo& row : kMaterialTypes) {
    if (row.editorTemplate) PutMaterialTable(row.type, map);
  }
  return map;
}

lua::Value MakeLoadIndicatorParams(const std::string& type) {
  typedef model_metadata::TransportVehicle::LoadIndicator LoadIndicator;
  LoadIndicator indicator;
  try {
    // Turns the Lua name into the enum value; a name that is no type throws, which becomes nil
    // below.
    indicator.type = Read<LoadIndicator::Type>(lua::Value(type));
  } catch (const ConfigException&) {
    return lua::Value();
  }
  lua::Value written;
  {
    const TemplateModeScope templateMode;
    written = Write(indicator);
  }
  // params points into written, so the value is copied out before written goes away. A type
  // written without "params" leaves the pointer null.
  const lua::Value* params = boost::get<lua::Table>(written).Find("params");
  return params != nullptr ? *params : lua::Value();
}

}  // namespace UI
