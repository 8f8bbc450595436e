/*
 * Turns the Lua tables of model and group files into Model and Group records and back. A read goes
 * from the top down: a level's children are resolved to ids in the repositories the caller passes,
 * then the level's configurations, animations and events are fitted to those children, and from
 * the finished levels come the bounding box and, from that, missing collider extents. Groups and
 * meshes must therefore be in the repositories before a table naming them is read. Errors pass
 * through nested ReadAtKey calls, which build the key path from the inside out. The write
 * functions mirror the readers, turning ids into names again and putting values computed at load
 * into the table as plain keys.
 */
#include "lib/model/io/serialization_util.h"

#include "lib/core/assert.h"
#include "lib/core/exception.h"
#include "lib/model/collider.h"
#include "lib/model/group.h"
#include "lib/model/io/converter_model.h"
#include "lib/model/io/serialization_util_detail.h"
#include "lib/model/io/serialization_util_metadata.h"
#include "lib/model/mesh.h"
#include "lib/model/metadatamap.h"
#include "lib/model/model.h"
#include "lib/model/model_util.h"
#include "lib/model/nodecounter.h"
#include "lib/util/utf8_util.h"

#include <boost/variant/get.hpp>

#include <algorithm>
#include <map>
#include <memory>
#include <utility>

namespace serialization_util {
namespace detail {

// Does not return. ToTable and FindLoaded rely on that: they go on to use the pointer or id that
// was just checked.
void Fail(const std::string& message) {
  BOOST_THROW_EXCEPTION(ConversionException() << error_infos::ErrorMessage(message));
}

// Must build the same string as the key the importer stored the part under, or the lookup by name
// fails. Only the written name is converted; the prefix goes in front as it is, so "!m!" and "a"
// give "!m!a".
std::string ReferenceName(const std::string& modPrefix, const std::string& written) {
  return modPrefix + EnsureUtf8(written);
}

// The result refers into value, which has to outlive it.
const lua::Table& ToTable(const lua::Value& value) {
  const lua::Table* table = boost::get<lua::Table>(&value);
  if (table == nullptr) Fail(std::string("Wrong data type (") + TableConverter::TypeName + " expected)");
  return *table;
}

const lua::Table& GetTableKeyTable(const lua::Table& table, const std::string& key) {
  // The lambda's return type is spelled out because a deduced one would drop the reference and
  // return a copy. The lookup sits inside ReadAtKey so that a missing key and a wrong type are
  // both reported under key.
  return ReadAtKey(key, [&]() -> const lua::Table& { return ToTable(table.Get(lua::Value(key))); });
}

// Null means only that the key is absent. A value that is there but is no table still raises, so
// an optional section cannot be skipped by a typing mistake.
const lua::Table* FindTableKeyTable(const lua::Table& table, const std::string& key) {
  const lua::Value* value = table.Find(lua::Value(key));
  if (value == nullptr) return nullptr;
  return ReadAtKey(key, [&] { return &ToTable(*value); });
}

// Makes the rows fit the children: column i picks a configuration of child i, which has sizes[i]
// of them. With sizes {3, 1}, the row {5} is widened to {5, 0} and clamped to {2, 0}, and {1, 0,
// 7} is cut to {1, 0}. Each size must be at least 1, since std::clamp is undefined when its upper
// bound lies below the lower one.
void FixMatConfigs(std::vector<std::vector<int>>& matConfigs, const std::vector<int>& sizes) {
  // One row must exist even when the file lists none: GetMatConfigSizes asserts it for any group
  // used as a child.
  if (matConfigs.empty()) matConfigs.emplace_back();
  for (std::vector<int>& row : matConfigs) {
    row.resize(sizes.size(), 0);
    for (std::size_t i = 0; i < row.size(); ++i) row[i] = std::clamp(row[i], 0, sizes[i] - 1);
  }
}

namespace {

// The value under key when value is a table holding it, else null.
lua::Value* FindField(lua::Value* value, const char* key) {
  // Null is accepted so that calls can be nested without checks between them. The result points
  // into the table, so the caller can change the field in place.
  lua::Table* table = value != nullptr ? boost::get<lua::Table>(value) : nullptr;
  if (table == nullptr) return nullptr;
  auto it = table->entries.find(lua::Value(key));
  return it != table->entries.end() ? &it->second : nullptr;
}

}  // namespace

// Puts the mod prefix into the file references first and converts afterwards, because the
// converter is given the value alone and knows no prefix.
std::unordered_map<std::string, Animation> ReadAnimations(const lua::Table& table, const std::string& modPrefix) {
  std::unordered_map<std::string, Animation> result;
  const lua::Value* value = table.Find(lua::Value("animations"));
  if (value == nullptr) return result;
  // File references name the animation files as the importer loaded them.
  lua::Value animations = *value;
  // A value that is not a table is left alone here; the Read below then raises the type error
  // under "animations".
  if (lua::Table* entries = boost::get<lua::Table>(&animations)) {
    for (auto& entry : entries->entries) {
      const lua::Value* type = FindField(&entry.second, "type");
      if (type == nullptr || *type != lua::Value("FILE_REF")) continue;
      lua::Value* id = FindField(FindField(&entry.second, "params"), "id");
      std::string* name = id != nullptr ? boost::get<std::string>(id) : nullptr;
      // An entry whose id is absent or not a string is passed on unchanged, leaving its faults to
      // the converter.
      if (name != nullptr) *name = ReferenceName(modPrefix, *name);
    }
  }
  return ReadAtKey("animations", [&] { return Read<std::unordered_map<std::string, Animation>>(animations); });
}

}  // namespace detail

namespace {

using namespace detail;

// Everything a child or level refers to.
struct Repositories {
  // References only: each reading or writing call builds its own Repositories, which must not
  // outlive the repositories it was given.
  const IdRep<Group*>& groups;
  const IdRep<Mesh*>& meshes;
  const IdRep<AnimationFile*>& animations;
};

// Takes the result of FindId, where a negative id stands for an unknown name; 0 is a valid id.
int FindLoaded(const std::string& kind, const std::string& name, int id) {
  if (id < 0) Fail(kind + " not loaded: " + name);
  return id;
}

Child::Type ReadChildType(const lua::Table& table) {
  const std::string type = GetTableKey<std::string>(table, "type");
  if (type == "GROUP") return Child::Type::GROUP;
  if (type == "MESH") return Child::Type::MESH;
  // The lambda only throws, so its return type has to be given; deduced, it would be void and
  // could not serve as this function's result.
  return ReadAtKey("type",
                   [&]() -> Child::Type { BOOST_THROW_EXCEPTION(MakeConfigException("invalid child type: " + type)); });
}

// Groups and meshes are numbered in separate repositories, so the id returned means something only
// together with type.
int ReadChildId(const lua::Table& table, Child::Type type, const Repositories& reps, const std::string& modPrefix) {
  const std::string name = ReferenceName(modPrefix, GetTableKey<std::string>(table, "id"));
  return ReadAtKey("id", [&] {
    return type == Child::Type::GROUP ? FindLoaded("group", name, reps.groups.FindId(name))
                                      : FindLoaded("mesh", name, reps.meshes.FindId(name));
  });
}

Child ReadChild(const lua::Table& table, const Repositories& reps, const std::string& modPrefix) {
  const Child::Type type = ReadChildType(table);
  const int id = ReadChildId(table, type, reps, modPrefix);
  CMat4f transf = CMat4f::Identity();
  GetOptional(transf, table, "transf");
  // -1 stands for no skin; WriteChild leaves the key out for it.
  int skinId = -1;
  if (const lua::Value* skin = table.Find(lua::Value("skinId"))) {
    ReadAtKey("skinId", [&] {
      const std::string name = ReferenceName(modPrefix, Read<std::string>(*skin));
      // The skin itself is looked up among the meshes, but only a group child may carry one.
      if (type != Child::Type::GROUP) Fail("a skin on a mesh child: " + name);
      skinId = FindLoaded("mesh", name, reps.meshes.FindId(name));
    });
  }
  return Child(type, id, transf, skinId);
}

// The position in this list carries meaning: child i is column i of each matConfigs row and
// position i + 1 of the events.
std::vector<Child> ReadChildren(const lua::Table& table, const Repositories& reps, const std::string& modPrefix) {
  std::vector<Child> children;
  ForEachElementAt(table, "children",
                   [&](const lua::Value& child) { children.push_back(ReadChild(ToTable(child), reps, modPrefix)); });
  return children;
}

// The number of material configurations of each child.
std::vector<int> GetMatConfigSizes(const std::vector<Child>& children, const Repositories& reps) {
  std::vector<int> sizes;
  for (const Child& child : children) {
    // Reads the configurations of the parts themselves, so a child group must be completely read
    // before the group that contains it.
    const std::size_t rows = child.type == Child::Type::GROUP ? reps.groups.Get(child.id)->matConfigs.size()
                                                              : reps.meshes.Get(child.id)->matConfigs.size();
    // FixMatConfigs clamps to rows - 1, which must not be negative.
    VANDRELLE_ASSERT(rows >= 1);
    sizes.push_back(static_cast<int>(rows));
  }
  return sizes;
}

// The highest event position a file may give. Positions past the children name
// nothing that plays, but the list grows to them and keeps them for writing.
constexpr int kMaxEventPosition = 1 << 16;

// Per event name, entry 0 for the node and entry i + 1 for child i, and as many
// more as the highest position asks for.
std::unordered_map<std::string, std::vector<EventConfigEntry>> ReadEvents(const lua::Table& table,
                                                                          std::size_t numChildren) {
  // Read as a map first because the file gives positions as keys and may leave gaps.
  std::map<std::string, std::map<int, EventConfigEntry>> read;
  GetOptional(read, table, "events");
  std::unordered_map<std::string, std::vector<EventConfigEntry>> events;
  // Opens the key again, since the position checks run after the conversion has left it.
  ReadAtKey("events", [&] {
    for (const auto& event : read) {
      // With two children the list starts with 3 entries. A position 5 in the file grows it to 6,
      // and entries 3 and 4 stay at their defaults unless the file gives them too.
      std::vector<EventConfigEntry> entries(numChildren + 1);
      ReadAtKey(event.first, [&] {
        for (const auto& entry : event.second) {
          // Has to come before the cast and the resize: a negative position would turn into a huge
          // size, and a large one would allocate that many entries.
          if (entry.first < 0 || entry.first > kMaxEventPosition) {
            ReadAtKey(std::to_string(entry.first), [&] {
              Fail("invalid event position: " + std::to_string(entry.first) +
                   " (0 is the node itself, i + 1 its "
                   "child i, at most " +
                   std::to_string(kMaxEventPosition) + ")");
            });
          }
          const std::size_t position = static_cast<std::size_t>(entry.first);
          if (position >= entries.size()) entries.resize(position + 1);
          entries[position] = entry.second;
        }
      });
      events.emplace(event.first, std::move(entries));
    }
  });
  return events;
}

// The members a level shares with a group file, in file order.
void ReadGroupMembers(const lua::Table& table, const Repositories& reps, const std::string& modPrefix, Group& group) {
  // Children come first, as the configurations are clamped against them and the event lists are
  // sized by their number.
  group.children = ReadChildren(table, reps, modPrefix);
  Get(group.matConfigs, table, "matConfigs");
  FixMatConfigs(group.matConfigs, GetMatConfigSizes(group.children, reps));
  group.animations = ReadAnimations(table, modPrefix);
  group.events = ReadEvents(table, group.children.size());
}

std::vector<ModelLod> ReadModelLods(const lua::Table& table, const Repositories& reps, const std::string& modPrefix) {
  std::vector<ModelLod> lods;
  const lua::Table& array = GetTableKeyTable(table, "lods");
  // Every level is bounded before anything walks it.
  NodeCounter counter(&reps.groups, &reps.meshes);
  ReadAtKey("lods", [&] {
    ForEachElement(array, [&](const lua::Value& value) {
      const lua::Table& lodTable = ToTable(value);
      ModelLod lod;
      ReadGroupMembers(lodTable, reps, modPrefix, lod);
      // Must stay ahead of IsStaticByDefault below, which is handed the level and the
      // repositories, so that a level past the bounds raises first.
      counter.AddLevel(lod);
      GetOptional(lod.visibleFrom, lodTable, "visibleFrom");
      GetOptional(lod.visibleTo, lodTable, "visibleTo");
      // The default is worked out only when the file has no "static" key, and it needs the
      // children read above.
      lod.isStatic =
          GetOr<bool>(lodTable, "static", [&] { return model_util::IsStaticByDefault(reps.groups, reps.meshes, lod); });
      lods.push_back(std::move(lod));
    });
    // Checked inside ReadAtKey so that the error names "lods".
    if (lods.empty()) Fail("model without levels of detail");
  });
  return lods;
}

// Each corner the file gives wins over the computed one. With only bbMax given, the box is
// computed from the levels and then its bbMax is replaced, while bbMin stays as computed.
std::unique_ptr<BoundingInfo> ReadModelBoundingInfo(const lua::Table* section, const std::vector<ModelLod>& lods,
                                                    const Repositories& reps) {
  const lua::Value* bbMin = section != nullptr ? FindValue(*section, "bbMin") : nullptr;
  const lua::Value* bbMax = section != nullptr ? FindValue(*section, "bbMax") : nullptr;
  std::unique_ptr<BoundingInfo> info;
  // With both corners given, nothing has to be computed from the levels.
  if (bbMin != nullptr && bbMax != nullptr) {
    info.reset(new BoundingInfo());
  } else {
    info.reset(model_util::CreateModelBoundingInfo(lods, reps.groups, reps.meshes));
  }
  if (section != nullptr) {
    ReadAtKey("boundingInfo", [&] {
      GetOptional(info->bbMin, *section, "bbMin");
      GetOptional(info->bbMax, *section, "bbMax");
    });
  }
  return info;
}

CMat4f Translation(const CVec3f& t) {
  CMat4f m = CMat4f::Identity();
  m.m[12] = t.x;
  m.m[13] = t.y;
  m.m[14] = t.z;
  return m;
}

// False for a NaN component as well, so such extents count as missing.
bool AllPositive(const CVec3f& v) { return v.x > 0 && v.y > 0 && v.z > 0; }

// Derives the box from the bounding box when any extent is not positive; the file's other extents
// are then dropped too. deltaMin shifts the lower faces and deltaMax the upper ones. For x from 0
// to 4, h and m are both 2; a deltaMin of 1 makes them 1.5 and 2.5, so the box spans 1 to 4.
void ValidateColliderBox(const lua::Table* params, const BoundingInfo& bb, Collider& collider) {
  if (AllPositive(collider.box.halfExtents)) return;
  CVec3f h = (bb.bbMax - bb.bbMin) * 0.5f;
  CVec3f m = (bb.bbMin + bb.bbMax) * 0.5f;
  if (params != nullptr) {
    CVec3f delta;
    if (FindValue(*params, "deltaMin") != nullptr) {
      Get(delta, *params, "deltaMin");
      // Moving one face by delta changes both the half extent and the centre by half of it.
      h = h - delta * 0.5f;
      m = m + delta * 0.5f;
    }
    if (FindValue(*params, "deltaMax") != nullptr) {
      Get(delta, *params, "deltaMax");
      h = h + delta * 0.5f;
      m = m + delta * 0.5f;
    }
  }
  collider.box.halfExtents = h;
  // The centre is combined with the transform the file gave, which is kept.
  collider.transf = collider.transf * Translation(m);
}

void ValidateColliderCylinder(const BoundingInfo& bb, Collider& collider) {
  if (AllPositive(collider.cylinder.halfExtents)) return;
  const CVec3f m = (bb.bbMin + bb.bbMax) * 0.5f;
  collider.transf = collider.transf * Translation(m);
  // The centre minus the lower corner is half the size: for x from 2 to 6, m is 4 and the half
  // extent 2.
  collider.cylinder.halfExtents = m - bb.bbMin;
}

// Works in two passes: the converter fills the record, then the raw section is looked at again for
// what depends on the type. bb must be the final bounding box, because missing extents are taken
// from it.
Collider ReadCollider(const lua::Table& table, const BoundingInfo& bb) {
  Collider collider;
  GetOptional(collider, table, "collider");
  const lua::Value* value = table.Find(lua::Value("collider"));
  if (value == nullptr) return collider;
  ReadAtKey("collider", [&] {
    const lua::Table& section = ToTable(*value);
    switch (collider.type) {
      case Collider::Type::BOX:
        ValidateColliderBox(FindTableKeyTable(section, "params"), bb, collider);
        break;
      case Collider::Type::CYLINDER:
        // Called for its checks alone: a cylinder needs a params table, while a box can do
        // without.
        GetTableKeyTable(section, "params");
        ValidateColliderCylinder(bb, collider);
        break;
      case Collider::Type::MESH:
        // Here too the result is dropped, and unlike for a cylinder the value is not checked to be
        // a table.
        ReadAtKey("params", [&] { GetValue(section, "params"); });
        break;
      case Collider::Type::POINT_CLOUD:
        ReadAtKey("params", [&] { Get(collider.pointCloud.points, ToTable(GetValue(section, "params")), "points"); });
        break;
    }
  });
  return collider;
}

std::unique_ptr<MetadataMap> ReadModelMetadata3(const lua::Table* section) {
  std::unique_ptr<MetadataMap> metadata(new MetadataMap());
  if (section == nullptr) return metadata;
  for (const auto& entry : section->entries) {
    const std::string* key = boost::get<std::string>(&entry.first);
    if (key == nullptr) continue;
    // info pairs two functions: first reads the value, second writes it in WriteModelMetadata.
    // Keys without an info keep their raw value and so survive loading and saving.
    if (const ModelMetadataInfo* info = GetModelMetadataInfo(*key)) {
      metadata->m_key2value[*key] = ReadAtKey(*key, [&] { return info->first(entry.second); });
    } else {
      metadata->m_key2rawValue[*key] = entry.second;
    }
  }
  return metadata;
}

// ---------------------------------------------------------------------------
// Writing.

lua::Value WriteChildType(Child::Type type) {
  // The texts must stay those that ReadChildType accepts.
  switch (type) {
    case Child::Type::MESH:
      return lua::Value("MESH");
    case Child::Type::GROUP:
      return lua::Value("GROUP");
  }
  VANDRELLE_ASSERT(false);
}

lua::Table WriteChild(const Child& child, const Repositories& reps) {
  lua::Table table;
  table.Put("type", WriteChildType(child.type));
  // The repository has to follow the child's type, since the same number can be an id in both.
  table.Put("id", child.type == Child::Type::GROUP ? reps.groups.GetName(child.id) : reps.meshes.GetName(child.id));
  table.Put("transf", Write(child.transf));
  if (child.skinId >= 0) table.Put("skinId", reps.meshes.GetName(child.skinId));
  return table;
}

lua::Table WriteEvents(const std::unordered_map<std::string, std::vector<EventConfigEntry>>& events) {
  lua::Table table;
  for (const auto& event : events) {
    lua::Table& positions = table.Put(event.first, lua::Table());
    for (std::size_t i = 0; i < event.second.size(); ++i) {
      // Entries without a name are skipped, which drops the padding ReadEvents added. Positions
      // are written unshifted, as 0 is the node itself: {"", "x", ""} gives only key 1.
      if (!event.second[i].name.empty()) positions.Put(static_cast<int>(i), Write(event.second[i]));
    }
  }
  return table;
}

void WriteGroupMembers(const Group& group, const Repositories& reps, lua::Table& out) {
  lua::Table& children = out.Put("children", lua::Table());
  for (std::size_t i = 0; i < group.children.size(); ++i) {
    // Lua arrays start at 1, unlike the event positions.
    children.Put(static_cast<int>(i + 1), WriteChild(group.children[i], reps));
  }
  out.Put("matConfigs", Write(group.matConfigs));
  out.Put("animations", Write(group.animations));
  out.Put("events", WriteEvents(group.events));
}

}  // namespace

Model* ReadModel(const lua::Table& table, const IdRep<Group*>& groups, const IdRep<Mesh*>& meshes,
                 const IdRep<AnimationFile*>& animations, const std::string& modPrefix) {
  // Set before anything is read, since the converter calls take no repository argument.
  s_currentAnimations = &animations;
  const Repositories reps{groups, meshes, animations};
  std::vector<ModelLod> lods = ReadModelLods(table, reps, modPrefix);
  std::unique_ptr<MetadataMap> metadata(ReadModelMetadata(FindTableKeyTable(table, "metadata"), modPrefix));
  std::unique_ptr<BoundingInfo> boundingInfo =
      ReadModelBoundingInfo(FindTableKeyTable(table, "boundingInfo"), lods, reps);
  // Needs the box from the step before, and must run before release() gives that box away.
  const Collider collider = ReadCollider(table, *boundingInfo);
  std::unique_ptr<Model> model(new Model(lods, metadata.release(), boundingInfo.release(), collider));
  // Runs on the finished model, which the unique_ptr still owns, so an exception here frees it.
  model_util::MakeAnimDurationCache(groups, meshes, animations, model.get());
  return model.release();
}

// Groups named as children must already be in groups, completely read, for their ids and
// configuration counts.
Group* ReadGroup(const lua::Table& table, const IdRep<Group*>& groups, const IdRep<Mesh*>& meshes,
                 const IdRep<AnimationFile*>& animations, const std::string& modPrefix) {
  s_currentAnimations = &animations;
  std::unique_ptr<Group> group(new Group());
  ReadGroupMembers(table, Repositories{groups, meshes, animations}, modPrefix, *group);
  return group.release();
}

MetadataMap* ReadModelMetadata(const lua::Table* metadata, const std::string& /*modPrefix*/) {
  return ReadAtKey("metadata", [&] { return ReadModelMetadata3(metadata).release(); });
}

void WriteModel(const Model* model, const IdRep<Group*>& groups, const IdRep<Mesh*>& meshes,
                const IdRep<AnimationFile*>& animations, lua::Table& out) {
  s_currentAnimations = &animations;
  const Repositories reps{groups, meshes, animations};
  lua::Table& lods = out.Put("lods", lua::Table());
  for (std::size_t i = 0; i < model->lods.size(); ++i) {
    const ModelLod& lod = model->lods[i];
    lua::Table& table = lods.Put(static_cast<int>(i + 1), lua::Table());
    WriteGroupMembers(lod, reps, table);
    table.Put("visibleFrom", Write(lod.visibleFrom));
    table.Put("visibleTo", Write(lod.visibleTo));
    // Written even when it was only the default, so the next load takes this value and does not
    // work it out again.
    table.Put("static", lod.isStatic);
  }
  out.Put("metadata", WriteModelMetadata(*model->metadata));
  lua::Table& boundingInfo = out.Put("boundingInfo", lua::Table());
  // A computed box becomes a stated one here: after a save, ReadModelBoundingInfo finds both
  // corners and no longer derives them from the meshes.
  boundingInfo.Put("bbMin", Write(model->boundingInfo->bbMin));
  boundingInfo.Put("bbMax", Write(model->boundingInfo->bbMax));
  out.Put("collider", Write(model->collider));
}

void WriteGroup(const Group* group, const IdRep<Group*>& groups, const IdRep<Mesh*>& meshes,
                const IdRep<AnimationFile*>& animations, lua::Table& out) {
  s_currentAnimations = &animations;
  WriteGroupMembers(*group, Repositories{groups, meshes, animations}, out);
}

lua::Table WriteModelMetadata(const MetadataMap& metadata) {
  lua::Table table;
  for (const auto& entry : metadata.m_key2value) {
    const ModelMetadataInfo* info = GetModelMetadataInfo(entry.first);
    // Holds for metadata from ReadModelMetadata3, which puts only keys with an info into
    // m_key2value.
    VANDRELLE_ASSERT(info != nullptr);
    table.Put(entry.first, info->second(entry.second));
  }
  // Cannot overwrite a key written above when the metadata was read from a table, as the reader
  // puts each key into just one of the two maps.
  for (const auto& entry : metadata.m_key2rawValue) table.Put(entry.first, entry.second);
  return table;
}

}  // namespace serialization_util
