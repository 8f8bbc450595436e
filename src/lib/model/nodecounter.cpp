#include "lib/model/nodecounter.h"

#include "lib/model/mesh.h"
#include "lib/core/exception.h"

#include <algorithm>
#include <vector>

namespace {

[[noreturn]] void Fail(const std::string& message) {
  BOOST_THROW_EXCEPTION(ConversionException() << error_infos::ErrorMessage(message));
}

// The bounds of what the levels of a model draw, with what they count.
struct DrawBound {
  std::int64_t NodeCounter::Counts::*count;
  std::int64_t most;
  const char* what;
};
const DrawBound kDrawBounds[] = {
    {&NodeCounter::Counts::subMeshes, NodeCounter::kMaxDrawnSubMeshes, "sub-meshes"},
    {&NodeCounter::Counts::triangles, NodeCounter::kMaxDrawnTriangles, "triangles"},
};

// A mesh on one path: each sub-mesh a node (the mesh one at least), drawn with
// the triangles of its corners.
NodeCounter::Counts MeshCounts(const Mesh& mesh) {
  NodeCounter::Counts counts;
  counts.subMeshes = static_cast<std::int64_t>(mesh.groups.size());
  counts.nodes = std::max<std::int64_t>(1, counts.subMeshes);
  for (const MeshGroup& group : mesh.groups) {
    const auto corners = std::find_if(group.va2indices.begin(), group.va2indices.end(),
                                      [](const std::vector<int>& indices) { return !indices.empty(); });
    if (corners != group.va2indices.end()) counts.triangles += static_cast<std::int64_t>(corners->size()) / 3;
  }
  return counts;
}

}  // namespace

NodeCounter::Counts& NodeCounter::Counts::operator+=(const Counts& other) {
  nodes += other.nodes;
  subMeshes += other.subMeshes;
  triangles += other.triangles;
  return *this;
}

void NodeCounter::FailDepth(const std::string& groupName) {
  Fail("groups nest more than " + std::to_string(kMaxGroupDepth) + " deep (at group " + groupName + ")");
}

NodeCounter::NodeCounter(const IdRep<Group*>* groups, const IdRep<Mesh*>* meshes)
    : m_groups(groups), m_meshes(meshes) {}

void NodeCounter::AddLevel(const Group& level) {
  // One frame per group on the path being counted, the level first: the next child
  // to count, and the counts and depth of the children counted so far.
  struct Frame {
    const std::vector<Child>* children;
    int id;  // -1 for the level
    std::size_t next;
    Counts counts;
    int depth;
  };
  std::vector<Frame> path{{&level.children, -1, 0, Counts{1, 0, 0}, 0}};
  const std::int64_t rows = std::max<std::int64_t>(1, static_cast<std::int64_t>(level.matConfigs.size()));
  // Adds to the frame and fails as soon as it passes a bound; the level's own nodes
  // count once per row, after those of the levels before it, and what it draws
  // once. (Sums stay far from overflowing: each frame stops one child past the
  // bounds.)
  const auto add = [&](Frame& frame, const Counts& counts) {
    frame.counts += counts;
    const bool isLevel = frame.id < 0;
    // "the levels <verb>" or "group <name> <verb>s".
    const auto subject = [&](const std::string& verb) {
      return isLevel ? "the levels " + verb : "group " + m_groups->GetName(frame.id) + " " + verb + "s";
    };
    for (const DrawBound& bound : kDrawBounds) {
      const std::int64_t drawn = frame.counts.*bound.count + (isLevel ? m_counts.*bound.count : 0);
      if (drawn > bound.most) Fail(subject("draw") + " more than " + std::to_string(bound.most) + " " + bound.what);
    }
    const std::int64_t nodes = isLevel ? m_counts.nodes + rows * frame.counts.nodes : frame.counts.nodes;
    if (nodes > kMaxModelNodes) {
      const std::string over = isLevel ? " over their material configurations" : "";
      Fail(subject("expand") + " to more than " + std::to_string(kMaxModelNodes) + " nodes" + over);
    }
  };
  add(path.back(), Counts());
  while (true) {
    Frame& top = path.back();
    if (top.next == top.children->size()) {
      const Frame done = top;
      path.pop_back();
      if (path.empty()) {
        Counts level = done.counts;
        level.nodes *= rows;
        m_counts += level;
        return;
      }
      m_counted[done.id] = Counted{done.counts, done.depth + 1};
      path.back().depth = std::max(path.back().depth, done.depth + 1);
      add(path.back(), done.counts);
      continue;
    }
    const Child& child = (*top.children)[top.next++];
    if (child.type != Child::Type::GROUP) {
      add(top, MeshCounts(*m_meshes->Get(child.id)));
      continue;
    }
    if (child.skinId >= 0) add(top, MeshCounts(*m_meshes->Get(child.skinId)));
    const int groupsAbove = static_cast<int>(path.size()) - 1;
    const auto it = m_counted.find(child.id);
    if (it == m_counted.end()) {
      if (groupsAbove + 1 > kMaxGroupDepth) FailDepth(m_groups->GetName(child.id));
      m_counted.emplace(child.id, Counted{Counts{-1, 0, 0}, 0});
      path.push_back(Frame{&m_groups->Get(child.id)->children, child.id, 0, Counts{1, 0, 0}, 0});
      continue;
    }
    if (it->second.counts.nodes < 0) Fail("cycle detected: " + m_groups->GetName(child.id));
    if (groupsAbove + it->second.depth > kMaxGroupDepth) FailDepth(m_groups->GetName(child.id));
    top.depth = std::max(top.depth, it->second.depth);
    add(top, it->second.counts);
  }
}
