#include "lib/model/nodecounter.h"

#include "lib/model/mesh.h"
#include "lib/core/exception.h"

#include <algorithm>
#include <vector>

namespace {

[[noreturn]] void Fail(const std::string& message) {
  BOOST_THROW_EXCEPTION(ConversionException() << error_infos::ErrorMessage(message));
}

std::string MaxNodesText() { return std::to_string(NodeCounter::kMaxModelNodes) + " nodes"; }

}  // namespace

void NodeCounter::FailDepth(const std::string& groupName) {
  Fail("groups nest more than " + std::to_string(kMaxGroupDepth) + " deep (at group " + groupName + ")");
}

NodeCounter::NodeCounter(const IdRep<Group*>* groups, const IdRep<Mesh*>* meshes)
    : m_groups(groups), m_meshes(meshes), m_nodes(0) {}

void NodeCounter::AddLevel(const Group& level) {
  // One frame per group on the path being counted, the level first: the next child
  // to count, and the nodes and depth of the children counted so far.
  struct Frame {
    const std::vector<Child>* children;
    int id;  // -1 for the level
    std::size_t next;
    std::int64_t nodes;
    int depth;
  };
  std::vector<Frame> path{{&level.children, -1, 0, 1, 0}};
  const std::int64_t rows = std::max<std::int64_t>(1, static_cast<std::int64_t>(level.matConfigs.size()));
  // Adds nodes to the frame and fails as soon as it passes the bound; the level's
  // own nodes count once per row, after those of the levels before it. (Sums stay
  // far from overflowing: each frame stops one child past the bound.)
  const auto add = [&](Frame& frame, std::int64_t nodes) {
    frame.nodes += nodes;
    if (frame.id >= 0 && frame.nodes > kMaxModelNodes) {
      Fail("group " + m_groups->GetName(frame.id) + " expands to more than " + MaxNodesText());
    }
    if (frame.id < 0 && m_nodes + rows * frame.nodes > kMaxModelNodes) {
      Fail("the levels expand to more than " + MaxNodesText() + " over their material configurations");
    }
  };
  // A mesh counts its sub-meshes.
  const auto meshNodes = [&](int id) {
    return std::max<std::int64_t>(1, static_cast<std::int64_t>(m_meshes->Get(id)->groups.size()));
  };
  add(path.back(), 0);
  while (true) {
    Frame& top = path.back();
    if (top.next == top.children->size()) {
      const Frame done = top;
      path.pop_back();
      if (path.empty()) {
        m_nodes += rows * done.nodes;
        return;
      }
      m_counted[done.id] = Counted{done.nodes, done.depth + 1};
      path.back().depth = std::max(path.back().depth, done.depth + 1);
      add(path.back(), done.nodes);
      continue;
    }
    const Child& child = (*top.children)[top.next++];
    if (child.type != Child::Type::GROUP) {
      add(top, meshNodes(child.id));
      continue;
    }
    if (child.skinId >= 0) add(top, meshNodes(child.skinId));
    const int groupsAbove = static_cast<int>(path.size()) - 1;
    const auto it = m_counted.find(child.id);
    if (it == m_counted.end()) {
      if (groupsAbove + 1 > kMaxGroupDepth) FailDepth(m_groups->GetName(child.id));
      m_counted.emplace(child.id, Counted{-1, 0});
      path.push_back(Frame{&m_groups->Get(child.id)->children, child.id, 0, 1, 0});
      continue;
    }
    if (it->second.nodes < 0) Fail("cycle detected: " + m_groups->GetName(child.id));
    if (groupsAbove + it->second.depth > kMaxGroupDepth) FailDepth(m_groups->GetName(child.id));
    top.depth = std::max(top.depth, it->second.depth);
    add(top, it->second.nodes);
  }
}
