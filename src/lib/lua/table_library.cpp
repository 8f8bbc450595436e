#include "lib/lua/table_library.h"

#include "lib/lua/state.h"

// Lua is built as C++ here: its headers are included without extern "C".
#include <lauxlib.h>
#include <lua.h>

namespace lua {
namespace {

// How many comparisons a sort makes, and how many elements insert and remove
// move, between two looks at the script clock.
const unsigned kComparisonsPerLook = 1000;
const unsigned kMovesPerLook = 10000;

// The length of the table at argument 1 as Lua's table library reads it, __len
// included.
int CheckedLength(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  return luaL_len(L, 1);
}

// n + 1 as Lua's own library computes it, past the largest int too (where its
// sum wraps around).
int NextIndex(int n) { return static_cast<int>(static_cast<unsigned>(n) + 1u); }

// t[to] = t[from] in the table at argument 1; moves counts the moves of the call.
void Move(lua_State* L, int from, int to, unsigned& moves) {
  if (++moves % kMovesPerLook == 0) FailIfOutOfTime(L);
  lua_rawgeti(L, 1, from);
  lua_rawseti(L, 1, to);
}

// Sorts the table at argument 1 (a[i] below) with the order function at argument
// 2, or < when it is nil.
class Sorter {
 public:
  explicit Sorter(lua_State* L) : m_L(L) {}

  // Lua's quicksort of a[l..u], with the rounds of partitioning left before a
  // range is heap-sorted instead. It recurses into the smaller part only.
  void Sort(int l, int u, int rounds) {
    while (l < u) {
      // Orders a[l], a[i] and a[u], i being the middle.
      OrderPair(l, u);
      if (u - l == 1) return;
      int i = l + (u - l) / 2;
      if (!OrderPair(l, i)) OrderPair(i, u);
      if (u - l == 2) return;
      if (rounds-- == 0) {
        HeapSort(l, u);
        return;
      }
      // The pivot P = a[i], kept on the stack and swapped to a[u - 1]; then
      // a[l] <= P == a[u - 1] <= a[u], and a[l + 1 .. u - 2] is partitioned.
      Get(i);
      lua_pushvalue(m_L, -1);
      Get(u - 1);
      Set2(i, u - 1);
      i = l;
      int j = u - 1;
      for (;;) {
        // a[l..i] <= P <= a[j..u]
        while (Get(++i), Less(-1, -2)) {
          if (i >= u) luaL_error(m_L, "invalid order function for sorting");
          lua_pop(m_L, 1);
        }
        while (Get(--j), Less(-3, -1)) {
          if (j <= l) luaL_error(m_L, "invalid order function for sorting");
          lua_pop(m_L, 1);
        }
        if (j < i) {
          lua_pop(m_L, 3);
          break;
        }
        Set2(i, j);
      }
      Get(u - 1);
      Get(i);
      Set2(u - 1, i);
      // a[l .. i - 1] <= a[i] == P <= a[i + 1 .. u]
      if (i - l < u - i) {
        Sort(l, i - 1, rounds);
        l = i + 1;
      } else {
        Sort(i + 1, u, rounds);
        u = i - 1;
      }
    }
  }

 private:
  void Get(int i) { lua_rawgeti(m_L, 1, i); }

  // Pops the value on top into a[i], then the one below it into a[j].
  void Set2(int i, int j) {
    lua_rawseti(m_L, 1, i);
    lua_rawseti(m_L, 1, j);
  }

  // Swaps a[i] and a[j] when a[j] comes before a[i]; whether it did.
  bool OrderPair(int i, int j) {
    Get(i);
    Get(j);
    if (!Less(-1, -2)) {
      lua_pop(m_L, 2);
      return false;
    }
    Set2(i, j);
    return true;
  }

  // Whether the value at stack index a (negative) comes before the one at b.
  bool Less(int a, int b) {
    if (++m_comparisons % kComparisonsPerLook == 0) FailIfOutOfTime(m_L);
    if (lua_isnil(m_L, 2)) return lua_compare(m_L, a, b, LUA_OPLT) != 0;
    lua_pushvalue(m_L, 2);
    lua_pushvalue(m_L, a - 1);
    lua_pushvalue(m_L, b - 2);
    lua_call(m_L, 2, 1);
    const bool less = lua_toboolean(m_L, -1) != 0;
    lua_pop(m_L, 1);
    return less;
  }

  // A heap sort of a[l..u] that only swaps, so the table keeps its elements
  // whatever the order function does.
  void HeapSort(int l, int u) {
    const int count = u - l + 1;
    for (int root = count / 2 - 1; root >= 0; --root) SiftDown(l, root, count);
    for (int last = count - 1; last > 0; --last) {
      Get(l);
      Get(l + last);
      Set2(l, l + last);
      SiftDown(l, 0, last);
    }
  }

  // Moves a[l + root] down the heap of the count elements from a[l] on, each
  // element after (or as great as) its children.
  void SiftDown(int l, int root, int count) {
    for (;;) {
      const long long first = 2LL * root + 1;
      if (first >= count) return;
      int child = static_cast<int>(first);
      if (child + 1 < count) {
        Get(l + child);
        Get(l + child + 1);
        if (Less(-2, -1)) ++child;
        lua_pop(m_L, 2);
      }
      Get(l + root);
      Get(l + child);
      if (!Less(-2, -1)) {
        lua_pop(m_L, 2);
        return;
      }
      Set2(l + root, l + child);
      root = child;
    }
  }

  lua_State* m_L;
  unsigned m_comparisons = 0;
};

// Twice the base-2 logarithm of n, rounded down.
int RoundsFor(int n) {
  int rounds = 0;
  for (unsigned m = n > 0 ? static_cast<unsigned>(n) : 0; m > 1; m >>= 1) rounds += 2;
  return rounds;
}

// table.sort(t [, comp])
int Sort(lua_State* L) {
  const int n = CheckedLength(L);
  luaL_checkstack(L, 40, "");
  if (!lua_isnoneornil(L, 2)) luaL_checktype(L, 2, LUA_TFUNCTION);
  lua_settop(L, 2);
  Sorter(L).Sort(1, n, RoundsFor(n));
  return 0;
}

// table.insert(t, [pos,] value)
int Insert(lua_State* L) {
  const int end = NextIndex(CheckedLength(L));  // the first empty element
  int pos = end;
  switch (lua_gettop(L)) {
    case 2:
      break;
    case 3: {
      pos = luaL_checkint(L, 2);
      luaL_argcheck(L, 1 <= pos && pos <= end, 2, "position out of bounds");
      unsigned moves = 0;
      for (int i = end; i > pos; --i) Move(L, i - 1, i, moves);
      break;
    }
    default:
      return luaL_error(L, "wrong number of arguments to " LUA_QL("insert"));
  }
  lua_rawseti(L, 1, pos);
  return 0;
}

// table.remove(t [, pos])
int Remove(lua_State* L) {
  const int size = CheckedLength(L);
  int pos = luaL_optint(L, 2, size);
  if (pos != size) luaL_argcheck(L, 1 <= pos && pos <= NextIndex(size), 1, "position out of bounds");
  lua_rawgeti(L, 1, pos);
  unsigned moves = 0;
  for (; pos < size; ++pos) Move(L, pos + 1, pos, moves);
  lua_pushnil(L);
  lua_rawseti(L, 1, pos);
  return 1;
}

}  // namespace

void SetTableFunctions(lua_State* L) {
  const luaL_Reg functions[] = {{"insert", Insert}, {"remove", Remove}, {"sort", Sort}, {nullptr, nullptr}};
  luaL_setfuncs(L, functions, 0);
}

}  // namespace lua
