/*
 * Turns a model level or bare group into visitor calls with world transforms, evaluating animation
 * keys into matrices on the way. Visit sets the starting event times, then VisitGroup and
 * VisitChild call each other down the tree; their overloads with events switch to the plain ones
 * where no event reaches a child. The matrix stack holds world transforms, the bind stack the
 * unanimated placement inside a skinned group, and a non-null m_transfs means joints are being
 * collected. Event lists are pooled by depth, so callees use greater depths than the lists their
 * callers still read.
 */
#include "lib/model/modelvisitor.h"

#include "lib/core/assert.h"
#include "lib/model/animation.h"
#include "lib/model/group.h"
#include "lib/model/mesh.h"
#include "lib/model/model.h"
#include "lib/model/model_util.h"
#include "lib/model/modeldata.h"

#include <cmath>

namespace {

const char* const kForever = "forever";

// Row clamped into the rows of a node; a node without rows keeps row 0.
int ClampRow(int row, std::size_t rows) {
  if (rows == 0 || row < 0) return 0;
  return row < static_cast<int>(rows) ? row : static_cast<int>(rows) - 1;
}

// t mod duration in 0 .. duration - 1; a duration of 0 or less gives 0.
std::int64_t WrapTime(std::int64_t t, std::int64_t duration) {
  if (duration <= 0) return 0;
  // The remainder takes the sign of t: -300 with duration 1000 gives -300, which adding the
  // duration lifts to 700.
  std::int64_t r = t % duration;
  if (r < 0) r += duration;
  return r;
}

const Animation* FindAnimation(const std::unordered_map<std::string, Animation>& animations, const std::string& name) {
  auto it = animations.find(name);
  return it == animations.end() ? nullptr : &it->second;
}

// The keys around a time and the weight of the later one.
struct KeySpan {
  std::size_t k0;
  std::size_t k1;
  float r;
};

// Keys clamp at both ends; in between k1 is the first key later than t (a halving
// search) and k0 the one before it.
template <class TimeAt>
KeySpan FindKeys(std::size_t count, std::int64_t t, TimeAt timeAt) {
  // Needs at least one key, which CalcTransf checks first. These two tests settle a single key, so
  // the search runs on two or more.
  if (t <= timeAt(0)) return {0, 0, 0.0f};
  if (t >= timeAt(count - 1)) return {count - 1, count - 1, 0.0f};
  // With keys at 0, 1000 and 3000 and t = 1500, mid 1 is not later, so lo becomes 2; mid 2 is
  // later, so hi becomes 2. That leaves k1 = 2, k0 = 1 and r = 500 / 2000 = 0.25.
  std::size_t lo = 0;
  std::size_t hi = count;
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (timeAt(mid) > t) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  // Only keys out of order can put the bound at an end.
  const std::size_t k1 = lo < 1 ? 1 : (lo > count - 1 ? count - 1 : lo);
  const std::size_t k0 = k1 - 1;
  // Keys out of order can give a span of 0 or less; the weight is then 0, which picks k0 and
  // avoids a division by zero.
  const double span = static_cast<double>(timeAt(k1) - timeAt(k0));
  const float r = span > 0.0 ? static_cast<float>(static_cast<double>(t - timeAt(k0)) / span) : 0.0f;
  return {k0, k1, r};
}

CMat4f Lerp(const CMat4f& a, const CMat4f& b, float r) {
  CMat4f result;
  // Blends the elements independently. The clamped ends give r = 0 with both keys the same, which
  // yields that key's matrix.
  for (int i = 0; i < 16; ++i) result.m[i] = a.m[i] + (b.m[i] - a.m[i]) * r;
  return result;
}

// Rz(rot.x) * Ry(rot.y) * Rx(rot.z) about origin, then transl.
CMat4f MakeKeyframeTransf(const CVec3f& origin, const CVec3f& rot, const CVec3f& transl) {
  const float ca = std::cos(rot.x), sa = std::sin(rot.x);
  const float cb = std::cos(rot.y), sb = std::sin(rot.y);
  const float cg = std::cos(rot.z), sg = std::sin(rot.z);
  CMat4f m;
  // Column-major: m[0..2] is the image of the x axis and m[12..14] the translation. Elements not
  // written here must come as zero from CMat4f's default constructor.
  m.m[0] = ca * cb;
  m.m[1] = sa * cb;
  m.m[2] = -sb;
  m.m[4] = ca * sb * sg - sa * cg;
  m.m[5] = sa * sb * sg + ca * cg;
  m.m[6] = cb * sg;
  m.m[8] = ca * sb * cg + sa * sg;
  m.m[9] = sa * sb * cg - ca * sg;
  m.m[10] = cb * cg;
  const CVec3f rotatedOrigin(m.m[0] * origin.x + m.m[4] * origin.y + m.m[8] * origin.z,
                             m.m[1] * origin.x + m.m[5] * origin.y + m.m[9] * origin.z,
                             m.m[2] * origin.x + m.m[6] * origin.y + m.m[10] * origin.z);
  // Keeps origin fixed under the rotation before transl is added. For origin (1, 0, 0) and a
  // quarter turn about z, the rotated origin is (0, 1, 0), so t is (1, -1, 0) and brings it back
  // to (1, 0, 0).
  const CVec3f t = origin + transl - rotatedOrigin;
  m.m[12] = t.x;
  m.m[13] = t.y;
  m.m[14] = t.z;
  m.m[15] = 1.0f;
  return m;
}

// The list of one depth, emptied but with its capacity kept. The pool holds pointers to lists, so
// growing it leaves references to the lists of other depths valid; a second call for the same
// depth wipes what the first one's user stored.
template <class Pool>
typename Pool::value_type::element_type& ListAt(Pool& pool, int depth) {
  VANDRELLE_ASSERT(depth >= 0);
  while (static_cast<int>(pool.size()) < depth + 1) pool.emplace_back(new typename Pool::value_type::element_type);
  auto& list = *pool[depth];
  list.clear();
  return list;
}

}  // namespace

MatrixStack::MatrixStack(int capacity) {
  m_stack.reserve(capacity);
  m_stack.push_back(CMat4f::Identity());
}

// push_back may take an element of its own vector, even when it reallocates.
void MatrixStack::Push() { m_stack.push_back(m_stack.back()); }

void MatrixStack::Pop() {
  VANDRELLE_ASSERT(m_stack.size() > 1);
  m_stack.pop_back();
}

ModelVisitor::ModelVisitor(const ModelData* modelData, IModelInstanceVisitor* visitor)
    : m_modelData(modelData), m_visitor(visitor), m_matStack(16), m_bindStack(16) {}

void ModelVisitor::Visit(std::int64_t time, const ModelInstance& instance, int lod,
                         const std::vector<UserTransf>* overrides) {
  VANDRELLE_ASSERT(m_matStack.Depth() == 1);
  VANDRELLE_ASSERT(m_bindStack.Depth() == 1);
  m_visitor->SetInstance(&instance);
  const ModelLod& level = m_modelData->models.Get(instance.modelId)->GetLod(lod);
  m_userTransfs = overrides;
  m_transfs = nullptr;
  m_childIdx = 0;
  // Overwrites the bottom matrix instead of pushing, so the depth stays 1 and nothing has to be
  // popped after the walk.
  m_matStack.Top() = instance.transf;
  ApplyOverride(0);

  EventTimes& events = EventTimesAt(0);
  if (!instance.event.empty()) {
    auto it = level.events.find(instance.event);
    if (it != level.events.end()) {
      // For a clock of 5000 ms, a startTime of 3700000 and a duration of 1000000, g is 1300000;
      // looping makes it 300000 and reversing then 700000. Without looping g may lie outside the
      // duration, where the key lookup clamps it.
      std::int64_t g = instance.startTime >= 0 ? time * 1000 - instance.startTime : instance.time;
      const std::int64_t duration = model_util::GetAnimDuration(&level, it->first);
      if (instance.loop) g = WrapTime(g, duration);
      if (instance.reverse) g = duration - g;
      // The list keeps a pointer to the map's key, so the level's events must not change during
      // the walk.
      events.emplace_back(&it->first, g);
    }
  }
  // Runs on the clock alone, without the instance's start time, and comes after the instance's
  // event in the list, so its transform is multiplied further to the right.
  if (time != -1) {
    auto it = level.events.find(kForever);
    if (it != level.events.end()) {
      const std::int64_t duration = model_util::GetAnimDuration(&level, it->first);
      events.emplace_back(&it->first, duration > 0 ? (time * 1000) % duration : 0);
    }
  }

  const int matConfig = ClampRow(instance.matConfig, level.matConfigs.size());
  try {
    if (events.empty()) {
      VisitGroup(&level, matConfig);
    } else {
      VisitGroup(&level, matConfig, events, 1);
    }
  } catch (...) {
    Unwind();
    throw;
  }
  // The overrides are borrowed from the caller for this walk alone.
  m_userTransfs = nullptr;
}

void ModelVisitor::Visit(const Group* group, int matConfig, const CMat4f& transf) {
  VANDRELLE_ASSERT(m_matStack.Depth() == 1);
  VANDRELLE_ASSERT(m_bindStack.Depth() == 1);
  m_visitor->SetInstance(nullptr);
  m_userTransfs = nullptr;
  m_transfs = nullptr;
  m_childIdx = 0;
  m_matStack.Top() = transf;
  try {
    VisitGroup(group, ClampRow(matConfig, group->matConfigs.size()));
  } catch (...) {
    Unwind();
    throw;
  }
}

// After an error inside a walk: back to the state between walks.
void ModelVisitor::Unwind() {
  while (m_matStack.Depth() > 1) m_matStack.Pop();
  while (m_bindStack.Depth() > 1) m_bindStack.Pop();
  m_transfs = nullptr;
  m_tmpMatrices.clear();
  m_userTransfs = nullptr;
}

bool ModelVisitor::VisitGroup(const Group* group, int matConfig) {
  if (!m_visitor->VisitGroup(group, matConfig, m_matStack.Top())) return false;
  AddJoint();
  // Must come before the row lookup: a group without rows is given row 0, which does not exist in
  // its matConfigs.
  if (group->children.empty()) return true;
  // Each row needs an entry per child, and that entry is the child's own row. Rows of child groups
  // are not clamped on the way down, so they must exist there.
  const std::vector<int>& row = group->matConfigs[matConfig];
  for (std::size_t i = 0; i < group->children.size(); ++i) {
    if (!VisitChild(group->children[i], row[i])) return false;
  }
  return true;
}

bool ModelVisitor::VisitGroup(const Group* group, int matConfig, const EventTimes& events, int depth) {
  std::vector<const std::vector<EventConfigEntry>*>& configs = EventConfigsAt(depth);
  // One element per event, null where the group lacks it, so that index k means the same event in
  // configs and events.
  for (const auto& event : events) {
    auto it = group->events.find(*event.first);
    configs.push_back(it == group->events.end() ? nullptr : &it->second);
  }

  bool pushed = false;
  for (std::size_t k = 0; k < events.size(); ++k) {
    const std::vector<EventConfigEntry>* config = configs[k];
    if (config == nullptr || config->empty() || (*config)[0].name.empty()) continue;
    // One push serves all events of the group: their transforms gather in the same copy, and a
    // single pop at the end removes them.
    if (!pushed) {
      m_matStack.Push();
      pushed = true;
    }
    const EventConfigEntry& entry = (*config)[0];
    const Animation* animation = FindAnimation(group->animations, entry.name);
    if (animation == nullptr) continue;
    const std::int64_t t = events[k].second;
    // Mirrors the time within the event's cached duration at this group, not the animation's own
    // length: at duration 1000000, time 300000 becomes 700000.
    const std::int64_t t0 = entry.forward ? t : model_util::GetAnimDuration(group, *events[k].first) - t;
    // Multiplied on the right, so the animation acts in the group's local space, and the children
    // inherit it through the stack.
    m_matStack.Top() = m_matStack.Top() * CalcTransf(m_modelData, *animation, t0);
  }

  bool result = m_visitor->VisitGroup(group, matConfig, m_matStack.Top());
  if (result) {
    AddJoint();
    for (std::size_t i = 0; i < group->children.size() && result; ++i) {
      // Fetched again for each child, because fetching also drops the events of the previous
      // child.
      ChildEvents& childEvents = ChildEventsAt(depth);
      for (std::size_t k = 0; k < events.size(); ++k) {
        const std::vector<EventConfigEntry>* config = configs[k];
        // Entry 0 belongs to the group itself and entry i + 1 to child i. A list may be shorter
        // than that; the children past its end get nothing from this event.
        if (config == nullptr || i + 1 >= config->size()) continue;
        const EventConfigEntry& entry = (*config)[i + 1];
        // The time goes down unmirrored with its direction, because the duration to mirror it in
        // is the child's, which VisitChild looks up.
        if (!entry.name.empty()) childEvents.emplace_back(&entry.name, entry.forward, events[k].second);
      }
      const int childRow = group->matConfigs[matConfig][i];
      if (childEvents.empty()) {
        result = VisitChild(group->children[i], childRow);
      } else {
        result = VisitChild(group->children[i], childRow, childEvents, depth + 1);
      }
    }
  }
  if (pushed) m_matStack.Pop();
  return result;
}

bool ModelVisitor::VisitChild(const Child& child, int matConfig) {
  EnterChild(child);
  bool result = true;
  if (child.type == Child::Type::MESH) {
    result = m_visitor->VisitMesh(child.id, matConfig, m_matStack.Top());
  } else if (child.type == Child::Type::GROUP) {
    const Group* group = m_modelData->groups.Get(child.id);
    if (child.skinId >= 0 && m_transfs == nullptr) {
      result = VisitSkinnedGroup(child, matConfig, [&] { return VisitGroup(group, matConfig); });
    } else {
      result = VisitGroup(group, matConfig);
    }
  }
  LeaveChild();
  return result;
}

// The names in events mean different things by child type: for a group they are events of that
// group, for a mesh they are animations of that mesh.
bool ModelVisitor::VisitChild(const Child& child, int matConfig, const ChildEvents& events, int depth) {
  EnterChild(child);
  bool result = true;
  if (child.type == Child::Type::GROUP) {
    const Group* group = m_modelData->groups.Get(child.id);
    EventTimes& times = EventTimesAt(depth);
    for (const auto& event : events) {
      const std::string* name = std::get<0>(event);
      const std::int64_t t = std::get<2>(event);
      times.emplace_back(name, std::get<1>(event) ? t : model_util::GetAnimDuration(group, *name) - t);
    }
    if (child.skinId >= 0 && m_transfs == nullptr) {
      result = VisitSkinnedGroup(child, matConfig, [&] { return VisitGroup(group, matConfig, times, depth + 1); });
    } else {
      result = VisitGroup(group, matConfig, times, depth + 1);
    }
  } else if (child.type == Child::Type::MESH) {
    const Mesh* mesh = m_modelData->meshes.Get(child.id);
    EventTimes& times = EventTimesAt(depth);
    for (const auto& event : events) {
      const std::string* name = std::get<0>(event);
      const Animation* animation = FindAnimation(mesh->animations, *name);
      // Skipping unknown names here is what lets VisitAnimatedMesh use at() without a throw.
      if (animation == nullptr) continue;
      const std::int64_t t = std::get<2>(event);
      times.emplace_back(name,
                         std::get<1>(event) ? t : model_util::GetAnimDuration(m_modelData->animations, *animation) - t);
    }
    result = VisitAnimatedMesh(child.id, mesh, matConfig, times);
  }
  LeaveChild();
  return result;
}

bool ModelVisitor::VisitAnimatedMesh(int meshId, const Mesh* mesh, int matConfig, const EventTimes& animations) {
  CMat4f transf = CMat4f::Identity();
  for (const auto& animation : animations) {
    transf = transf * CalcTransf(m_modelData, mesh->animations.at(*animation.first), animation.second);
  }
  // The product is applied directly to the reported matrix; a mesh has no children, so nothing
  // needs to go on the stack.
  return m_visitor->VisitMesh(meshId, matConfig, m_matStack.Top() * transf);
}

// A skinned group inside another one is walked as a plain part of the outer
// skeleton; its own skin is not reported.
template <class VisitSkeleton>
bool ModelVisitor::VisitSkinnedGroup(const Child& child, int matConfig, VisitSkeleton visitSkeleton) {
  VANDRELLE_ASSERT(m_bindStack.Depth() == 1);
  // EnterChild ran before collection was on and pushed nothing here, so the bottom matrix takes
  // the skinned child's placement. At rest, with parent world P and placement C, the first joint
  // is P * C * inverse(C) = P.
  m_bindStack.Top() = child.transf;
  VANDRELLE_ASSERT(m_tmpMatrices.empty());
  m_transfs = &m_tmpMatrices;
  const bool result = visitSkeleton();
  // A stopped walk leaves the joint list incomplete, so the skin is not reported.
  if (result) {
    // The group's row, clamped to the skin mesh's own configurations.
    const Mesh* skin = m_modelData->meshes.Get(child.skinId);
    m_visitor->VisitSkinnedMesh(child.skinId, ClampRow(matConfig, skin->matConfigs.size()), m_tmpMatrices);
  }
  // Has to be off again before LeaveChild, which would otherwise pop a bind matrix that was not
  // pushed for this child.
  m_transfs = nullptr;
  m_tmpMatrices.clear();
  return result;
}

void ModelVisitor::EnterChild(const Child& child) {
  // Raised before use, so the first child has index 1 and index 0 stays with the level. Children
  // of every type count, which keeps override lists aligned with the walk.
  ++m_childIdx;
  m_matStack.Push();
  m_matStack.Top() = m_matStack.Top() * child.transf;
  ApplyOverride(m_childIdx);
  // The bind stack takes the placement without the override, so the joint matrices show the
  // override as movement.
  if (m_transfs != nullptr) {
    m_bindStack.Push();
    m_bindStack.Top() = m_bindStack.Top() * child.transf;
  }
}

void ModelVisitor::LeaveChild() {
  // Joint collection is the same on leaving as on entering: a skinned group
  // switches it on and off inside.
  if (m_transfs != nullptr) m_bindStack.Pop();
  m_matStack.Pop();
}

void ModelVisitor::ApplyOverride(int index) {
  if (m_userTransfs == nullptr || index >= static_cast<int>(m_userTransfs->size())) return;
  const UserTransf& u = (*m_userTransfs)[index];
  if (u.mode == UserTransf::KEEP) return;
  // Replacing drops the transforms of all ancestors too, the instance's placement included:
  // u.transf is then a world transform.
  m_matStack.Top() = u.mode == UserTransf::MULTIPLY ? m_matStack.Top() * u.transf : u.transf;
}

void ModelVisitor::AddJoint() {
  // Takes a vertex from its bind placement to its animated one. For pure shifts, a bind at x = 2
  // and a world at x = 13 give a joint that moves x by 11.
  if (m_transfs != nullptr) m_transfs->push_back(m_matStack.Top() * CMat4f::Inverse(m_bindStack.Top()));
}

ModelVisitor::EventTimes& ModelVisitor::EventTimesAt(int depth) { return ListAt(m_eventTimes, depth); }

ModelVisitor::ChildEvents& ModelVisitor::ChildEventsAt(int depth) { return ListAt(m_childEvents, depth); }

std::vector<const std::vector<EventConfigEntry>*>& ModelVisitor::EventConfigsAt(int depth) {
  return ListAt(m_eventConfigs, depth);
}

CMat4f MakeTransf(const Placement& placement) {
  const float c = std::cos(placement.angle);
  const float s = std::sin(placement.angle);
  const float k = placement.scale;
  CMat4f m;
  // With a quarter turn, scale 2 and position (5, 0, 0), the point (1, 0, 0) lands at (5, 2, 0).
  m.m[0] = c * k;
  m.m[1] = s * k;
  m.m[4] = -s * k;
  m.m[5] = c * k;
  m.m[10] = k;
  m.m[12] = placement.position.x;
  m.m[13] = placement.position.y;
  m.m[14] = placement.position.z;
  m.m[15] = 1.0f;
  return m;
}

CMat4f CalcTransf(const ModelData* modelData, const Animation& animation, std::int64_t t) {
  switch (animation.type) {
    case Animation::Type::KEYFRAME: {
      const auto& params = animation.keyframeParams;
      const auto& keys = params.keyframes;
      if (keys.empty()) return CMat4f::Identity();
      const KeySpan s = FindKeys(keys.size(), t, [&keys](std::size_t i) { return keys[i].time; });
      const auto& k0 = keys[s.k0];
      const auto& k1 = keys[s.k1];
      // Angles and shifts are interpolated before the matrix is built, so the rotation part stays
      // a pure rotation. Angles are not wrapped: from 0 to 6 radians, the halfway pose is at 3,
      // not the short way round.
      return MakeKeyframeTransf(params.origin, k0.rot + (k1.rot - k0.rot) * s.r,
                                k0.transl + (k1.transl - k0.transl) * s.r);
    }
    case Animation::Type::KEYFRAME_MATRIX: {
      const auto& keys = animation.keyframeMatrixParams.keyframes;
      if (keys.empty()) return CMat4f::Identity();
      const KeySpan s = FindKeys(keys.size(), t, [&keys](std::size_t i) { return keys[i].time; });
      return Lerp(keys[s.k0].transf, keys[s.k1].transf, s.r);
    }
    case Animation::Type::FILE_REF: {
      const AnimationFile* file = modelData->animations.Get(animation.fileRefParams.id);
      // One matrix per time: the key indices found in times are used on transfs.
      VANDRELLE_ASSERT(file->times.size() == file->transfs.size());
      if (file->times.empty()) return CMat4f::Identity();
      const auto& times = file->times;
      const KeySpan s = FindKeys(times.size(), t, [&times](std::size_t i) { return times[i]; });
      return Lerp(file->transfs[s.k0], file->transfs[s.k1], s.r);
    }
  }
  VANDRELLE_ASSERT(false);
  return CMat4f::Identity();
}
