#pragma once
// One placement of a loaded model in a scene, the per-node overrides a walk over it
// can apply, and the interface a walk reports to.

#include "lib/core/mat.h"

#include <cstdint>
#include <string>
#include <vector>

struct Group;

// Instance attribute slots with their float counts. A slot is always written with
// its own count, so the value ranges of different slots never overlap.
//   0: colour 1 (3)   1: age (1)   2: logo layer (1)
//   3: colour 2 (3)   4: colour 3 (3)   5: colour 4 (3)
struct ModelInstance {
  int modelId = -1;   // in ModelData::models; -1 = no model
  int matConfig = 0;  // row of the level's matConfigs
  CMat4f transf = CMat4f::Identity();
  // Index of the object that computes this instance's UserTransf list each frame,
  // in the list the renderer's instance adder receives; -1 = none.
  int transformatorId = -1;
  // Per slot, the position of its first value in attr, or -1 when unset.
  std::vector<int> attrPos;
  std::vector<float> attr;

  // The animation event played; empty = none. How the times combine: ModelVisitor.
  std::string event;
  bool reverse = false;
  bool loop = false;
  std::int64_t time = 0;        // microseconds; used when startTime < 0
  std::int64_t startTime = -1;  // microseconds on the walk's clock; >= 0: time = clock - startTime

  // Sets slot to count floats. A slot that is unset gets fresh room at the end of attr;
  // a set slot is overwritten in place, or moved to fresh room at the end when count
  // values would run into another slot's values.
  void SetInstAttr(int slot, const float* values, int count);
  void SetInstAttr(int slot, const CVec3f& value);
  void SetInstAttr(int slot, float value);
  // Unsets slot; attr keeps its values. A slot beyond attrPos is left alone.
  void ResetInstAttr(int slot);
  // Unsets every slot and drops every value.
  void ClearInstAttrs();

 private:
  bool RunsIntoAnotherSlot(int slot, int count) const;
};

// An override for one node of a walk. Element 0 of a list applies to the level,
// element k >= 1 to the k-th child visited (every child of every group, depth first).
struct UserTransf {
  enum Mode { KEEP = 0, MULTIPLY = 1, REPLACE = 2 };

  UserTransf() = default;
  // A bare matrix replaces the node's transform.
  UserTransf(const CMat4f& transf_) : mode(REPLACE), transf(transf_) {}
  UserTransf(int mode_, const CMat4f& transf_) : mode(mode_), transf(transf_) {}

  // 0 keeps the node's transform, 1 multiplies it by transf (on the right), 2 (or any
  // other value) replaces it by transf.
  int mode = KEEP;
  CMat4f transf = CMat4f::Identity();
};

// What a walk over a model instance reports, node by node, with world transforms.
class IModelInstanceVisitor {
 public:
  virtual ~IModelInstanceVisitor() = default;
  // The instance being walked, or null for a walk that starts at a bare group.
  virtual void SetInstance(const ModelInstance* instance) { (void)instance; }
  // A group or level with its material configuration row; false stops the walk.
  virtual bool VisitGroup(const Group* group, int matConfig, const CMat4f& transf) = 0;
  // A mesh with its material configuration row; false stops the walk.
  virtual bool VisitMesh(int meshId, int matConfig, const CMat4f& transf) = 0;
  // The skin mesh of a skinned group after its skeleton, with one joint matrix per
  // group of the skeleton in walk order (the skinned group first).
  virtual void VisitSkinnedMesh(int meshId, int matConfig, const std::vector<CMat4f>& joints) = 0;
};
