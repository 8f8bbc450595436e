# Reads the graph that GRAPH names (a CMake script; tests/layering/CMakeLists.txt
# writes the build's), which sets
#   LADDER       the libraries, bottom up, in the order they were made
#   TARGETS      the libraries and the executables
# and for each target <t>:
#   <t>_FOLDERS  the folders below the source folder whose files are the target's
#   <t>_FILES    files of the target outside them (they win over their folder)
#   <t>_LINKS    the targets it links itself
#   <t>_CLOSURE  the targets it links, directly or through others
# Each library's place on the ladder is then in rung/<t>, counted from 0.

include(${GRAPH})

set(rung 0)
foreach(library IN LISTS LADDER)
  set("rung/${library}" ${rung})
  math(EXPR rung "${rung} + 1")
endforeach()

# Whether upper is a library made after lower, or no library at all, so that
# lower may never reach it; the executables stand above every library.
function(lies_above upper lower out)
  set(above TRUE)
  if(DEFINED "rung/${upper}")
    if(NOT DEFINED "rung/${lower}")
      set(above FALSE)
    elseif(NOT "${rung/${upper}}" GREATER "${rung/${lower}}")
      set(above FALSE)
    endif()
  endif()
  set(${out} ${above} PARENT_SCOPE)
endfunction()
