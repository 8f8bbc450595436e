#pragma once
// The skeleton overlay: the node structure of the open model drawn over the
// finished frame. Every group, mesh and skinned mesh of the instance's visible
// levels of detail gets a point of 8 pixels (groups red, meshes green, a skin
// blue at its first joint) with an axis cross of half a unit along its own
// axes, and a white line runs from each group's origin to each child's.
//
// SkeletonRenderer is the renderer's debug renderer: it owns nothing and draws
// nothing while no instance is set. SkeletonRenderVisitor gathers one walk and
// draws it with the program "stdCol"; each draw makes and deletes its buffers
// and leaves no program, array buffer or attribute array bound, and the point
// size as it found it. Depth testing is the caller's: the renderer calls it
// with depth testing off, so the overlay lies on top.

#include "lib/core/mat.h"
#include "lib/model/modelinstance.h"

#include <vector>

struct ModelData;

// A visited node: its world transform and the colour of its point.
struct SkeletonFrame {
  CMat4f transf;
  CVec3f color;
};

// A line from a group's origin to one child's, in homogeneous world positions.
struct SkeletonBone {
  CVec4f from;
  CVec4f to;
};

class SkeletonRenderVisitor : public IModelInstanceVisitor {
 public:
  // A red frame, and a bone to every child; enters the children.
  bool VisitGroup(const Group* group, int matConfig, const CMat4f& transf) override;
  // A green frame.
  bool VisitMesh(int meshId, int matConfig, const CMat4f& transf) override;
  // A blue frame at the first joint.
  void VisitSkinnedMesh(int meshId, int matConfig, const std::vector<CMat4f>& joints) override;

  // Points, bones, then axis crosses, through the camera's projection and view.
  void Draw(const engine::View& camera) const;

  const std::vector<SkeletonFrame>& GetFrames() const { return m_frames; }
  const std::vector<SkeletonBone>& GetBones() const { return m_bones; }

 private:
  std::vector<SkeletonFrame> m_frames;
  std::vector<SkeletonBone> m_bones;
};

class SkeletonRenderer {
 public:
  explicit SkeletonRenderer(const ModelData* modelData) : modelData(modelData) {}

  // Walks the visible levels of detail of instance for the camera, as a frame
  // selects them, at time 0, and draws what the walk gathered.
  void Render(const engine::View& camera) const;

  // Neither is owned; the renderer points instance at the open model before
  // every draw.
  const ModelData* modelData;
  const ModelInstance* instance = nullptr;
};
