#pragma once
// Computations on loaded models: the vertex attribute table, bounding boxes, the
// default of a level's static flag, tangents, which material types need tangents or
// red-green normal maps, colour configurations of instances, and animation
// durations (microseconds, like every animation time).
//
// Routines that meet what a model file can break (a mesh without positions or
// vertices, a sub-mesh without indices, a model without levels, an event naming an
// event or animation that does not exist) raise ConversionException with a message
// naming the fault; the readers add where in the file it sits. The remaining checks
// guard our own code and are assertions.

#include "lib/core/mat.h"
#include "lib/model/material.h"
#include "lib/util/idrep.h"

#include <cstdint>
#include <string>
#include <vector>

struct Animation;
struct AnimationFile;
struct BoundingInfo;
struct Child;
struct Group;
struct Mesh;
struct MeshGroup;
struct ModelData;
struct ModelInstance;
struct ModelLod;
class Model;

namespace model_util {

// The vertex attribute names with their ids: "position" 0, "uv0" 1, "normal" 2,
// "tangent" 3, "positionAmbient" 4, "uv4" 5, "normal4" 6, "tangent4" 7,
// "dimPivot" 8, "jointWeights" 9, "positionIdx" 10, "offset" 11, "uv1" 12.
IdRep<std::string> MakeDefaultVertexAttrRep();

// The box of every vertex of the mesh's position attribute (the first of
// "position", "positionAmbient", "positionIdx" that it holds) under m.
Box3 CalcBoundingBox(const Mesh* mesh, const CMat4f& m);

// A new box (owned by the caller) of the level with the smallest visibleTo (the
// first of equals), walked as a bare group; zeros when the walk meets no mesh.
BoundingInfo* CreateModelBoundingInfo(const std::vector<ModelLod>& lods, const IdRep<Group*>& groups,
                                      const IdRep<Mesh*>& meshes);

// 160 * the box's largest side + 50 * the length of its diagonal, in single
// precision as ((320 * side - 100 * diagonal) * 0.5) + 100 * diagonal.
float CalcSizeMeasure(const BoundingInfo& box);

// v without its part along the unit vector normal, normalised: a direction in the
// plane of normal (not-a-number components when v is along normal).
CVec3f ProjectOntoPlane(const CVec3f& v, const CVec3f& normal);

// Whether a level without a "static" key is static: no events and fewer than 1024
// indices under its children.
bool IsStaticByDefault(const IdRep<Group*>& groups, const IdRep<Mesh*>& meshes, const Group& level);

// Adds per-corner tangents (attribute 3, x, y, z and the handedness w) to a
// triangle list whose corners index positions, texture coordinates and normals;
// corners with the same three indices and handedness share a tangent.
void CreateTangentVertexAttr(Mesh& mesh, MeshGroup& group);

bool NeedsTangentVertexAttr(MaterialType type);
// True when any of the materials needs tangents; false for an empty list.
bool NeedsTangentVertexAttr(const ModelData& modelData, const std::vector<int>& materialIds);
// Whether "_normal" textures of a material of this type get the red-green flag.
bool NeedsAutoRedGreenForNormalMaps(MaterialType type);

// The number of colour configurations of the model's "colorConfig" record, 0 without one.
std::int64_t GetNumColorConfigs(const IdRep<Model*>& models, int modelId);
// Sets the instance's colour slots 0, 3, 4, 5 from the first four colours of
// configuration index; nothing for an index out of range or a model without one.
void ApplyColorConfig(const IdRep<Model*>& models, ModelInstance& instance, int index);
void ClearColorConfig(ModelInstance& instance);
// Whether any level of the model has the event.
bool HasEvent(const IdRep<Model*>& models, int modelId, const std::string& event);

// Durations. An animation without keys (or an animation file without times) lasts 0.
//
// The time of the animation's last key.
std::int64_t GetAnimDuration(const IdRep<AnimationFile*>& files, const Animation& animation);
// The duration of the mesh's animation name; a mesh without it raises.
std::int64_t GetAnimDuration(const IdRep<AnimationFile*>& files, const Mesh* mesh, const std::string& name);
// The cached duration of event at group; it must have been cached (assertion).
std::int64_t GetAnimDuration(const Group* group, const std::string& event);
// Fills the event durations of the model's levels, of every group their events
// reach and of the model (the longest over its levels). Once per model (assertion).
// An event entry naming an event or animation that does not exist raises with the
// key path (event name, "events").
void MakeAnimDurationCache(const IdRep<Group*>& groups, const IdRep<Mesh*>& meshes, const IdRep<AnimationFile*>& files,
                           Model* model);
// The model's cached duration of event, 0 when it has none.
std::int64_t GetModelAnimDuration(const IdRep<Model*>& models, int modelId, const std::string& event);

}  // namespace model_util

// The indices of a mesh group: the length of its first non-empty index list; one
// without any raises.
int CountIndices(const MeshGroup& group);
// The indices under a child: its mesh's groups, or everything under its group on
// every path, at most the largest int.
int CountIndices(const IdRep<Group*>& groups, const IdRep<Mesh*>& meshes, const Child& child);
