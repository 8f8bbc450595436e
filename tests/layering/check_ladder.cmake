# cmake -DGRAPH=<file> -P check_ladder.cmake
#
# Fails when a library links one that was made after it, or when a target lies
# in its own link closure: the libraries link in a cycle. Each such link is named
# with both libraries. A library's link entries (what it links and what it passes
# on) are each a library of the ladder or an imported package target: any other
# (a generator expression, an alias, a target made off the ladder, a file) fails
# too, named with the library, since the check cannot follow it. The graph is
# described in read_graph.cmake.

cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/read_graph.cmake)

# The links up come first, then the cycles they close.
set(faults)
set(cycles)
foreach(target IN LISTS TARGETS)
  set(closes)
  foreach(link IN LISTS ${target}_LINKS)
    lies_above(${link} ${target} upward)
    if(upward)
      list(APPEND faults "${target} links ${link}, which is made after it")
    endif()
    if(NOT closes AND (target IN_LIST ${link}_CLOSURE OR link STREQUAL target))
      set(closes ${link})
    endif()
  endforeach()
  if(closes)
    list(APPEND cycles "${target} lies in its own link closure, through ${closes}: the libraries link in a cycle")
  endif()
  foreach(entry IN LISTS ${target}_REFUSED)
    list(APPEND faults "${target} links ${entry}, which is neither a library of the ladder nor an imported package target")
  endforeach()
endforeach()
list(APPEND faults ${cycles})

fail_on("${faults}" "Libraries that link up or off the ladder"
  "A library links only the libraries that src/CMakeLists.txt makes before it, each by its "
  "own name, and packages by their imported targets. Where it needs code of one above it, "
  "move that code down into the library or one below it. Adding the link does not mend this.")
