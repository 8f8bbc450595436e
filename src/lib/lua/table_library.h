#pragma once
// Lua 5.2's table.sort, table.insert and table.remove for the interpreters that
// run files from outside. They give the results and the errors of Lua's own
// table library (the length through __len, "position out of bounds", "wrong
// number of arguments to 'insert'", errors of the order function passed on),
// with two limits that keep them from hanging the tool:
// - sort is Lua's quicksort until a range needs more rounds of partitioning than
//   twice the base-2 logarithm of the length; that range is heap-sorted, so no
//   order of the elements makes a sort take more than O(n log n) comparisons.
//   Before that it compares and moves exactly as Lua's does, so it reports
//   "invalid order function for sorting" where Lua's does, and its results are
//   Lua's (for elements that compare equal, too, unless a range was heap-sorted);
// - sort looks at the script clock every so many comparisons, insert and remove
//   every so many elements they move, so once the scripts are out of time they
//   fail as the count hook does (see lua::FailIfOutOfTime): the call reports
//   "script took too long".
// A sort that fails part-way (an error of the order function, the clock) leaves
// the table holding the same elements, as Lua's does.

struct lua_State;

namespace lua {

// Sets insert, remove and sort in the table on top of the stack.
void SetTableFunctions(lua_State* L);

}  // namespace lua
