/*
 * Frees the heap parts of a model store; the part headers are included because delete needs their
 * complete types.
 */
#include "lib/model/modeldata.h"

#include "lib/model/animation.h"
#include "lib/model/group.h"
#include "lib/model/material.h"
#include "lib/model/mesh.h"
#include "lib/model/model.h"

namespace {

template <class T>
void DeleteAndClear(IdRep<T*>& rep) {
  for (int id = 0; id < rep.Size(); ++id) {
    // Slots without a name are not live.
    if (!rep.GetName(id).empty()) delete rep.Get(id);
  }
  rep.Clear();
}

}  // namespace

void ModelData::Clear() {
  DeleteAndClear(models);
  DeleteAndClear(groups);
  DeleteAndClear(meshes);
  DeleteAndClear(animations);
  DeleteAndClear(materials);
}
