#pragma once
// NodeCounter: the bounds of a model's node tree, checked once when the model is
// read, so that every walk of it afterwards (the readers' own, the frame's, the
// texture references') has a bounded cost.
//
// A walk visits a group once for every path that leads to it, so a few small group
// files that each list the next several times expand to millions of nodes. The
// nodes of a level are the level itself, every group child on every path below it,
// and every mesh child and skin on each path as many times as the mesh has
// sub-meshes; the texture references of an open walk a level once for each of its
// material configurations (rows), so the level counts that many times. The levels
// of one model together may expand to at most kMaxModelNodes. The walks recurse
// once per group on a path, so groups may nest at most kMaxGroupDepth deep below a
// level.
//
// Each group is counted once (the counts are kept for the counter's life), without
// recursion, so counting takes time in proportion to the groups and children
// reached, whatever they expand to. Failures raise ConversionException: "group
// <name> expands to more than 1000000 nodes" for the first group counted past the
// bound, "the levels expand to more than 1000000 nodes over their material
// configurations" when only the levels pass it, "groups nest more than 256 deep (at
// group <name>)" for the group that takes a path past the depth, and "cycle
// detected: <name>" for a group that contains itself (names as the group repository
// has them). After a failure the counter is spent.

#include "lib/model/group.h"
#include "lib/util/idrep.h"

#include <cstdint>
#include <string>
#include <unordered_map>

struct Mesh;

class NodeCounter {
 public:
  static constexpr std::int64_t kMaxModelNodes = 1000000;
  // Far more than models nest, and little stack: reading takes some 2.5 kB of it per
  // level in a sanitized build, the other walks less.
  static constexpr int kMaxGroupDepth = 256;

  // Raises "groups nest more than kMaxGroupDepth deep (at group <name>)".
  [[noreturn]] static void FailDepth(const std::string& groupName);

  // The repositories are not owned and must not change while the counter lives.
  NodeCounter(const IdRep<Group*>* groups, const IdRep<Mesh*>* meshes);

  // Counts one more level of the model (a node that is not in the repository) and
  // raises when a bound is passed.
  void AddLevel(const Group& level);

  // The nodes of the levels added so far, each level times its rows.
  std::int64_t GetNodes() const { return m_nodes; }

 private:
  struct Counted {
    std::int64_t nodes;  // -1 while the group is being counted
    int depth;           // groups on the deepest path from the group down, itself included
  };

  const IdRep<Group*>* m_groups;
  const IdRep<Mesh*>* m_meshes;
  std::unordered_map<int, Counted> m_counted;
  std::int64_t m_nodes;
};
