#pragma once
// NodeCounter: the bounds of a model's node tree, checked once when the model is
// read, so that every walk of it afterwards (the readers' own, the frame's, the
// texture references') has a bounded cost, and so has what a frame draws of it.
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
// A frame draws, of each visible level in one row, the sub-meshes of every mesh
// child and skin on every path, each with the triangles of its corners (the first
// index list of the sub-mesh that has any). Several levels may be visible at once,
// so the levels of one model together may draw at most kMaxDrawnSubMeshes
// sub-meshes and kMaxDrawnTriangles triangles.
//
// Each group is counted once (the counts are kept for the counter's life), without
// recursion, so counting takes time in proportion to the groups and children
// reached, whatever they expand to. Failures raise ConversionException, for the
// first group counted past a bound: "group <name> draws more than 20000
// sub-meshes", "... draws more than 2000000 triangles", "... expands to more than
// 1000000 nodes"; when only the levels pass it: "the levels draw more than 20000
// sub-meshes" (or triangles), "the levels expand to more than 1000000 nodes over
// their material configurations"; "groups nest more than 256 deep (at group
// <name>)" for the group that takes a path past the depth, and "cycle detected:
// <name>" for a group that contains itself (names as the group repository has
// them). After a failure the counter is spent.

#include "lib/model/group.h"
#include "lib/util/idrep.h"

#include <cstdint>
#include <string>
#include <unordered_map>

struct Mesh;

class NodeCounter {
 public:
  static constexpr std::int64_t kMaxModelNodes = 1000000;
  // What a frame of the levels may draw. In a window of 1024 by 768 pixels with 4
  // samples on the software rasteriser (Release) a frame at the sub-mesh bound
  // takes about 0.1 s and one at the triangle bound 2 s, and a click is answered
  // within one such frame (bench/hostile_open_bench); the sample models draw at
  // most 16 sub-meshes and 480 triangles. What the triangles cost by the pixels
  // they cover is not bounded here.
  static constexpr std::int64_t kMaxDrawnSubMeshes = 20000;
  static constexpr std::int64_t kMaxDrawnTriangles = 2000000;
  // Far more than models nest, and little stack: reading takes some 2.5 kB of it per
  // level in a sanitized build, the other walks less.
  static constexpr int kMaxGroupDepth = 256;

  // What levels and groups expand to.
  struct Counts {
    std::int64_t nodes = 0;
    std::int64_t subMeshes = 0;
    std::int64_t triangles = 0;

    Counts& operator+=(const Counts& other);
  };

  // Raises "groups nest more than kMaxGroupDepth deep (at group <name>)".
  [[noreturn]] static void FailDepth(const std::string& groupName);

  // The repositories are not owned and must not change while the counter lives.
  NodeCounter(const IdRep<Group*>* groups, const IdRep<Mesh*>* meshes);

  // Counts one more level of the model (a node that is not in the repository) and
  // raises when a bound is passed.
  void AddLevel(const Group& level);

  // What the levels added so far come to: their nodes, each level times its rows,
  // and what they draw, each level once.
  const Counts& GetCounts() const { return m_counts; }

 private:
  struct Counted {
    Counts counts;  // nodes -1 while the group is being counted
    int depth;      // groups on the deepest path from the group down, itself included
  };

  const IdRep<Group*>* m_groups;
  const IdRep<Mesh*>* m_meshes;
  std::unordered_map<int, Counted> m_counted;
  Counts m_counts;
};
