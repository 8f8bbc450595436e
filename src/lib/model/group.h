#pragma once
// The node tree of a model: groups (group files and levels of detail) and their
// children. Parts refer to each other by repository id, never by pointer.

#include "lib/core/mat.h"
#include "lib/model/animation.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

struct Child {
  enum class Type : std::int32_t { MESH = 0, GROUP = 1 };

  // Only a group child may have a skin (assertion).
  Child(Type type, int id, const CMat4f& transf, int skinId);

  Type type;
  int id;         // in ModelData::meshes for MESH, ModelData::groups for GROUP
  CMat4f transf;  // relative to the parent
  int skinId;     // -1 for none, else the skin mesh's id in ModelData::meshes
};

struct Group {
  std::vector<Child> children;
  // One row per material configuration, one entry per child: entry i selects the
  // row of child i. After reading: at least one row, each one entry per child, each
  // entry a valid row of its child.
  std::vector<std::vector<int>> matConfigs;
  std::unordered_map<std::string, Animation> animations;
  // Per event name: entry 0 for this node, entry i + 1 for child i; entries past
  // the children, as a file may give them, are kept and play nothing.
  std::unordered_map<std::string, std::vector<EventConfigEntry>> events;
  // Duration of each event at this group in microseconds, filled once after loading
  // (model_util::MakeAnimDurationCache); never read from or written to files.
  std::unordered_map<std::string, std::int64_t> event2duration;
};
