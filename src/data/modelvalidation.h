#pragma once
// The checks a model must pass before it is shown or edited: every node of its
// levels of detail has children, no group contains itself, and every level has as
// many material configurations as the first.
//
// Validate names the first problem it meets, in this order: the node checks of
// level 0, 1, ..., then the material configurations of level 1, 2, ...; an empty
// text means the model is valid. Nothing is changed and nothing is raised.
//
// The same mesh or group may appear any number of times in a level, side by side
// or under several groups; only a group met again below itself is a cycle. Each
// group is checked once, however many paths lead to it: one that passed below one
// path passes below every other, so the first problem is the same as a walk of
// every path would find, in time proportional to the groups and their children.

#include "lib/model/group.h"

#include <set>
#include <string>
#include <unordered_set>
#include <vector>

struct ModelData;

class ModelValidation {
 public:
  // Not owned; must outlive the validation.
  explicit ModelValidation(const ModelData* modelData);

  // The first problem of the model with that id in the model repository, or "".
  std::string Validate(int modelId) const;

  // The first problem below one node, or "". nodeName names the node in the
  // empty-node message; path holds the keys ("<type>###<id>") of the groups from
  // the level down to the node, the node itself included.
  std::string CheckChildren(const std::string& nodeName, const std::vector<Child>& children,
                            const std::set<std::string>& path) const;

 private:
  // The state of one check: the keys of the current path, and the groups found
  // sound below it.
  struct Walk {
    std::set<std::string> path;
    std::unordered_set<int> sound;
  };

  std::string Check(const std::string& nodeName, const std::vector<Child>& children, Walk& walk) const;

  const ModelData* m_modelData;
};
