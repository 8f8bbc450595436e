# Reads the graph that GRAPH names (a CMake script; library_graph.cmake writes the
# build's), which sets
#   LADDER       the libraries, bottom up, in the order they were made
#   TARGETS      the libraries and the executables
# and for each target <t>:
#   <t>_FOLDERS  the folders below the source folder whose files are the target's
#   <t>_FILES    files of the target outside them (they win over their folder)
#   <t>_SOURCES  the files it compiles
#   <t>_LINKS    the targets it links itself
#   <t>_CLOSURE  the targets it links, directly or through others
#   <t>_REFUSED  its link entries that are neither a library of the ladder nor an
#                imported package target (libraries only)
# Paths are relative to the source folder. Each library's place on the ladder is
# then in rung/<t>, counted from 0.

include(${GRAPH})

set(rung 0)
foreach(library IN LISTS LADDER)
  set("rung/${library}" ${rung})
  math(EXPR rung "${rung} + 1")
endforeach()

foreach(target IN LISTS TARGETS)
  foreach(folder IN LISTS ${target}_FOLDERS)
    set("folder_owner/${folder}" ${target})
  endforeach()
  foreach(file IN LISTS ${target}_FILES)
    set("file_owner/${file}" ${target})
  endforeach()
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

# The target that path (relative to the source folder) belongs to, or "" when
# none.
function(owner_of path out)
  get_filename_component(folder ${path} DIRECTORY)
  set(by_file "file_owner/${path}")
  set(by_folder "folder_owner/${folder}")
  if(DEFINED ${by_file})
    set(${out} ${${by_file}} PARENT_SCOPE)
  elseif(DEFINED ${by_folder})
    set(${out} ${${by_folder}} PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

# How target stands to a file of owner (a target, or "" for none): "" when it may
# read it, its own or one of a target it links; else NONE when owner is no target,
# ABOVE when owner is made after target, BELOW when target may link owner.
function(reach_of target owner out)
  if(NOT owner)
    set(reach NONE)
  elseif(owner STREQUAL target OR owner IN_LIST ${target}_CLOSURE)
    set(reach "")
  else()
    lies_above(${owner} ${target} upward)
    if(upward)
      set(reach ABOVE)
    else()
      set(reach BELOW)
    endif()
  endif()
  set(${out} ${reach} PARENT_SCOPE)
endfunction()

# With faults (a list of lines), fails with the title and their count, the lines
# as they are and the advice (the rest of the arguments, joined; without ";").
function(fail_on faults title)
  if(faults)
    list(LENGTH faults count)
    # Lines that open with a space are printed as they are, not wrapped.
    list(TRANSFORM faults PREPEND " ")
    list(JOIN faults "\n" report)
    string(JOIN "" advice ${ARGN})
    message(FATAL_ERROR "${title}: ${count}\n${report}\n${advice}")
  endif()
endfunction()
