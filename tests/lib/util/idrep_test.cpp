/*
 * Checks a repository that stores values under both a name and a small integer id. Add without an
 * id takes the id freed longest ago, or appends at the end if none is waiting; Add with an id
 * places the entry there and grows the table if needed. Slots without an entry have an empty name,
 * which is how Live tells them apart.
 */
#include "lib/util/idrep.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

namespace {

// The live (id, name) pairs, walked the way callers walk a repository.
template <class T>
std::vector<std::pair<int, std::string>> Live(const IdRep<T>& rep) {
  std::vector<std::pair<int, std::string>> live;
  for (int id = 0; id < rep.Size(); ++id) {
    if (!rep.GetName(id).empty()) live.emplace_back(id, rep.GetName(id));
  }
  return live;
}

TEST(IdRepTest, AddHandsOutIdsInCallOrderAndLooksThemUp) {
  IdRep<std::string> rep;
  EXPECT_EQ(rep.Add("position", "p"), 0);
  EXPECT_EQ(rep.Add("uv0", "t"), 1);
  EXPECT_EQ(rep.Add("normal", "n"), 2);
  EXPECT_EQ(rep.Size(), 3);

  EXPECT_EQ(rep.GetId("uv0"), 1);
  EXPECT_EQ(rep.FindId("normal"), 2);
  EXPECT_TRUE(rep.Has("position"));
  EXPECT_EQ(rep.Get(1), "t");
  EXPECT_EQ(rep.Get("normal"), "n");
  EXPECT_EQ(rep.GetName(0), "position");
  // Get gives access to the stored value itself, so a write by name is seen when reading by id.
  rep.Get("uv0") = "changed";
  EXPECT_EQ(rep.Get(1), "changed");

  // Exact, case-sensitive names.
  for (const std::string name : {"never", "Position", "position ", "uv"}) {
    EXPECT_EQ(rep.FindId(name), -1) << name;
    EXPECT_FALSE(rep.Has(name)) << name;
  }
}

TEST(IdRepTest, PlacingAtAnIdGrowsWithFreeSlotsThatAddDoesNotReuse) {
  IdRep<int*> rep;
  int value = 5;
  // Id 5 forces a size of 6; slots 0 to 4 come into being with empty names and default values.
  rep.Add("model", 5, &value);
  ASSERT_EQ(rep.Size(), 6);
  for (int id = 0; id < 5; ++id) {
    EXPECT_EQ(rep.GetName(id), "") << id;
    EXPECT_EQ(rep.Get(id), nullptr) << id;
  }
  EXPECT_EQ(Live(rep), (std::vector<std::pair<int, std::string>>{{5, "model"}}));
  EXPECT_EQ(rep.Get("model"), &value);

  // Slots 0 to 4 never held an entry that was removed, so they are not queued for reuse and the
  // new id is the old size, 6.
  EXPECT_EQ(rep.Add("next", nullptr), 6);
  // A free slot below the end is filled only by placing at its id.
  rep.Add("early", 2, nullptr);
  EXPECT_EQ(rep.Size(), 7);
  EXPECT_EQ(rep.GetId("early"), 2);
}

TEST(IdRepTest, RemovedIdsAreReusedOldestFirst) {
  IdRep<int> rep;
  for (const char* name : {"a", "b", "c", "d"}) rep.Add(name, 10);
  // c (id 2) is removed before a (id 0), so the next ids are 2, then 0 and, with the queue empty,
  // 4.
  EXPECT_EQ(rep.Remove("c"), 10);
  rep.Remove("a");
  EXPECT_FALSE(rep.Has("c"));
  EXPECT_EQ(rep.GetName(2), "");
  EXPECT_EQ(rep.Get(2), 0);
  EXPECT_EQ(rep.Size(), 4);

  EXPECT_EQ(rep.Add("e", 1), 2);
  EXPECT_EQ(rep.Add("f", 1), 0);
  EXPECT_EQ(rep.Add("g", 1), 4);
  // The name of a removed entry may come back.
  EXPECT_EQ(rep.Add("c", 1), 5);
}

TEST(IdRepTest, RemovingByTheStoredNameFreesTheName) {
  IdRep<int> rep;
  const int id = rep.Add("a", 1);
  rep.Add("b", 2);
  rep.Remove(rep.GetName(id));
  EXPECT_FALSE(rep.Has("a"));
  // The freed slot has an empty name, but looking up the empty name must not lead to it.
  EXPECT_EQ(rep.FindId(""), -1);
  EXPECT_EQ(rep.Add("a", 3), id);
  EXPECT_EQ(rep.Get("a"), 3);
}

TEST(IdRepTest, PlacingAtAFreedIdTakesItOutOfTheQueue) {
  IdRep<int> rep;
  for (const char* name : {"a", "b", "c"}) rep.Add(name, 0);
  rep.Remove("a");
  rep.Remove("b");
  rep.Remove("c");
  // The queue holds 0, 1 and 2. Taking 1 out of the middle leaves 0 and 2, after which id 3 is
  // appended.
  rep.Add("again", 1, 7);
  EXPECT_EQ(rep.Add("x", 0), 0);
  EXPECT_EQ(rep.Add("y", 0), 2);
  EXPECT_EQ(rep.Add("z", 0), 3);
}

TEST(IdRepTest, ClearEmptiesEverythingIncludingFreedIds) {
  IdRep<int> rep;
  rep.Add("a", 1);
  rep.Add("b", 2);
  rep.Remove("a");
  rep.Clear();
  EXPECT_EQ(rep.Size(), 0);
  EXPECT_FALSE(rep.Has("b"));
  // Id 0 was waiting for reuse before Clear; numbering now starts over at 0 and goes on to 1
  // without handing 0 out twice.
  EXPECT_EQ(rep.Add("c", 3), 0);
  EXPECT_EQ(rep.Add("d", 4), 1);
}

TEST(IdRepTest, CopiesAreIndependentAndKeepTheFreeIds) {
  IdRep<int> rep;
  rep.Add("a", 1);
  rep.Add("b", 2);
  rep.Remove("a");
  // Copied while id 0 is free, so both repositories can give out 0 on their own.
  IdRep<int> copy = rep;
  rep.Add("x", 9);
  EXPECT_FALSE(copy.Has("x"));
  EXPECT_EQ(copy.Add("y", 3), 0);
  EXPECT_EQ(copy.Get("b"), 2);
}

// Assertion messages go to standard output, while death tests match standard error.
void StdoutToStderr() { dup2(2, 1); }

TEST(IdRepDeathTest, BrokenPreconditionsAreAssertions) {
  IdRep<int> rep;
  rep.Add("a", 1);
  // Death statements run in a child process, so rep keeps its single entry, a at id 0, for the
  // checks that follow.
  EXPECT_DEATH((StdoutToStderr(), rep.Add("", 1)), "Assertion `!name.empty\\(\\)' failed.");
  EXPECT_DEATH((StdoutToStderr(), rep.Add("a", 2)),
               "Assertion `m_name2id.find\\(name\\) == m_name2id.end\\(\\)' failed.");
  // GetId insists on a known name, where FindId would return -1.
  EXPECT_DEATH((StdoutToStderr(), rep.GetId("b")), "Assertion `it != m_name2id.end\\(\\)' failed.");
  EXPECT_DEATH((StdoutToStderr(), rep.Add("b", -1, 1)), "Assertion `id >= 0' failed.");
  // Id 0 is taken by a. The pattern quotes the assertion's expression, so rewording that assertion
  // breaks this check.
  EXPECT_DEATH((StdoutToStderr(), rep.Add("b", 0, 1)),
               "Assertion `std::find_if\\(m_name2id.begin\\(\\), m_name2id.end\\(\\), \\[id\\] \\(const "
               "std::pair<const std::string, int> &pr\\) \\{ return pr.second == id; \\}\\) == m_name2id.end\\(\\)' "
               "failed.");
}

}  // namespace
