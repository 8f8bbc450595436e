#include "lib/model/modelinstance.h"

#include "lib/core/assert.h"

#include <algorithm>

void ModelInstance::SetInstAttr(int slot, const float* values, int count) {
  VANDRELLE_ASSERT(slot >= 0 && count >= 0);
  if (static_cast<int>(attrPos.size()) < slot + 1) attrPos.resize(slot + 1, -1);
  if (attrPos[slot] == -1 || RunsIntoAnotherSlot(slot, count)) attrPos[slot] = static_cast<int>(attr.size());
  const int pos = attrPos[slot];
  if (static_cast<int>(attr.size()) < pos + count) attr.resize(pos + count, 0.0f);
  std::copy(values, values + count, attr.begin() + pos);
}

// Whether count values from the slot's position would overwrite another set slot; a
// slot rewritten with more values than it was first given moves to the end instead.
bool ModelInstance::RunsIntoAnotherSlot(int slot, int count) const {
  const int pos = attrPos[slot];
  for (int other : attrPos) {
    if (other > pos && other < pos + count) return true;
  }
  return false;
}

void ModelInstance::SetInstAttr(int slot, const CVec3f& value) {
  const float values[3] = {value.x, value.y, value.z};
  SetInstAttr(slot, values, 3);
}

void ModelInstance::SetInstAttr(int slot, float value) { SetInstAttr(slot, &value, 1); }

void ModelInstance::ResetInstAttr(int slot) {
  if (slot >= 0 && slot < static_cast<int>(attrPos.size())) attrPos[slot] = -1;
}

void ModelInstance::ClearInstAttrs() {
  attrPos.clear();
  attr.clear();
}
