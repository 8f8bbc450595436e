#pragma once
// The walk over one level of detail of a model instance (or over a bare group) that
// reports every group, mesh and skinned mesh with its world transform, playing the
// instance's animation event on the way.
//
// Times: every animation time in memory is int64 microseconds (key times, event
// durations, ModelInstance::time and startTime). The clock argument of
// ModelVisitor::Visit is the exception: it is in MILLISECONDS (-1 for none) and the
// walk multiplies it by 1000, while the UI clock counts microseconds; callers
// holding a UI time divide it by 1000 first.
//
// A ModelVisitor is built once and reused; between walks its stacks hold one matrix
// and it collects no joints, also after a walk that a visitor stopped early. It
// allocates nothing once warmed up. It must not be walked again from inside one of
// its own visitor callbacks (assertion).

#include "lib/core/mat.h"
#include "lib/model/modelinstance.h"

#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

struct Animation;
struct Child;
struct EventConfigEntry;
struct Group;
struct Mesh;
struct ModelData;

// A stack of matrices that starts with one identity.
class MatrixStack {
 public:
  explicit MatrixStack(int capacity);

  int Depth() const { return static_cast<int>(m_stack.size()); }
  CMat4f& Top() { return m_stack.back(); }
  const CMat4f& Top() const { return m_stack.back(); }
  // Pushes a copy of the top.
  void Push();
  void Pop();

 private:
  std::vector<CMat4f> m_stack;
};

class ModelVisitor {
 public:
  // Active events at one group: (event name, time in microseconds).
  typedef std::vector<std::pair<const std::string*, std::int64_t>> EventTimes;
  // Events handed from a group to one child: (name, forward, time in microseconds).
  typedef std::vector<std::tuple<const std::string*, bool, std::int64_t>> ChildEvents;

  // Neither pointer is owned; visitor may be null while nothing is walked.
  ModelVisitor(const ModelData* modelData, IModelInstanceVisitor* visitor);

  IModelInstanceVisitor* GetVisitor() const { return m_visitor; }
  void SetVisitor(IModelInstanceVisitor* visitor) { m_visitor = visitor; }

  // Walks level lod of the instance's model. time is the clock in milliseconds, or
  // -1 for none (then the "forever" event does not play). overrides, when given,
  // hold one UserTransf per node in walk order (0 = the level); nodes past its end
  // keep their transforms. The instance's event plays with its duration at the
  // level: looped into 0 .. duration - 1 and then reversed when asked; a looping
  // event of duration 0 plays at time 0.
  void Visit(std::int64_t time, const ModelInstance& instance, int lod, const std::vector<UserTransf>* overrides);
  // Walks a bare group placed at transf: no instance, no overrides, no animation.
  void Visit(const Group* group, int matConfig, const CMat4f& transf);

  // One child with its material configuration row, plain or with the events handed
  // to it; false when the visitor stopped the walk.
  bool VisitChild(const Child& child, int matConfig);
  bool VisitChild(const Child& child, int matConfig, const ChildEvents& events, int depth);

 private:
  bool VisitGroup(const Group* group, int matConfig);
  bool VisitGroup(const Group* group, int matConfig, const EventTimes& events, int depth);
  bool VisitAnimatedMesh(int meshId, const Mesh* mesh, int matConfig, const EventTimes& animations);

  // The walk into a skinned group: collects its joints, then reports its skin.
  template <class VisitSkeleton>
  bool VisitSkinnedGroup(const Child& child, int matConfig, VisitSkeleton visitSkeleton);
  // Steps shared by both forms of VisitChild: counter, transforms, override.
  void EnterChild(const Child& child);
  void LeaveChild();
  void ApplyOverride(int index);
  void AddJoint();
  void Unwind();

  EventTimes& EventTimesAt(int depth);
  ChildEvents& ChildEventsAt(int depth);
  std::vector<const std::vector<EventConfigEntry>*>& EventConfigsAt(int depth);

  const ModelData* m_modelData;
  IModelInstanceVisitor* m_visitor;
  MatrixStack m_matStack;
  MatrixStack m_bindStack;
  const std::vector<UserTransf>* m_userTransfs = nullptr;
  std::vector<CMat4f>* m_transfs = nullptr;
  int m_childIdx = 0;
  std::vector<CMat4f> m_tmpMatrices;
  std::vector<std::unique_ptr<EventTimes>> m_eventTimes;
  std::vector<std::unique_ptr<ChildEvents>> m_childEvents;
  std::vector<std::unique_ptr<std::vector<const std::vector<EventConfigEntry>*>>> m_eventConfigs;
};

// A node placed by a position, a turn about +Z (radians) and a uniform scale.
struct Placement {
  CVec3f position;
  float angle = 0.0f;
  float scale = 1.0f;
};

// T(position) * Rz(angle) * S(scale): scaled first, then turned, then moved.
CMat4f MakeTransf(const Placement& placement);

// The transform of animation at time t (microseconds): keys clamp at both ends and
// interpolate linearly in between. An animation without keys gives the identity.
CMat4f CalcTransf(const ModelData* modelData, const Animation& animation, std::int64_t t);
