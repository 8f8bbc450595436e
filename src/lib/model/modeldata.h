#pragma once
// The store of loaded model parts: five name-to-id repositories. Parts refer to
// each other by id; a part already present under its name is reused, never loaded
// twice, and stays valid while any model refers to it.
//
// The repositories hold heap parts but do not own them: whoever owns the ModelData
// calls Clear, which deletes them. Copies of a ModelData (a walk over borrowed
// repositories) must not be cleared.

#include "lib/util/idrep.h"

struct AnimationFile;
struct Group;
class Material;
struct Mesh;
class Model;

struct ModelData {
  IdRep<Model*> models;              // by the model file name passed to the importer
  IdRep<Group*> groups;              // by group file name, with the model's mod prefix
  IdRep<Mesh*> meshes;               // by mesh file name, with the mod prefix
  IdRep<AnimationFile*> animations;  // by animation file name, with the mod prefix
  IdRep<Material*> materials;        // by material file name, with the mod prefix

  // Deletes the part of every live slot, then empties the five repositories.
  void Clear();
};
