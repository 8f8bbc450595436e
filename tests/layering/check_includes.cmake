# cmake -DSOURCE_DIR=<dir> -DGRAPH=<file> -P check_includes.cmake
#
# Fails when a file below SOURCE_DIR includes a header below SOURCE_DIR that is
# neither its own target's nor one of the targets that its target links,
# directly or through others. Every such include is named with its file, and
# with whether the header's library lies above the file's (the code has to move
# down) or below it (the file's library may link it). The graph is described in
# read_graph.cmake.
# Quoted includes are rooted at SOURCE_DIR: one that names no file there fails
# too. An include in angle brackets of a file below SOURCE_DIR is checked as a
# quoted one; any other (system and package headers) is not ours to check.

cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/read_graph.cmake)

foreach(target IN LISTS TARGETS)
  foreach(folder IN LISTS ${target}_FOLDERS)
    set("folder_owner/${folder}" ${target})
  endforeach()
  foreach(file IN LISTS ${target}_FILES)
    set("file_owner/${file}" ${target})
  endforeach()
endforeach()

# The target that path (relative to SOURCE_DIR) belongs to, or "" when none.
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

# The file that name (as written in an include) stands for, relative to
# SOURCE_DIR, or "" when there is none below it.
function(file_below name out)
  cmake_path(SET path NORMALIZE "${SOURCE_DIR}/${name}")
  cmake_path(IS_PREFIX SOURCE_DIR "${path}" NORMALIZE below)
  if(below AND EXISTS "${path}" AND NOT IS_DIRECTORY "${path}")
    cmake_path(RELATIVE_PATH path BASE_DIRECTORY "${SOURCE_DIR}")
    set(${out} "${path}" PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

set(include_line "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]*)[>\"].*")
set(faults)
file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cpp)
foreach(file IN LISTS files)
  owner_of(${file} owner)
  if(NOT owner)
    list(APPEND faults "${file} belongs to no target")
    continue()
  endif()
  file(STRINGS ${SOURCE_DIR}/${file} lines REGEX "${include_line}")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "${include_line}" "\\1" opening "${line}")
    string(REGEX REPLACE "${include_line}" "\\2" name "${line}")
    if(opening STREQUAL "<")
      set(written "#include <${name}>")
    else()
      set(written "#include \"${name}\"")
    endif()
    file_below("${name}" header)
    if(NOT header)
      if(opening STREQUAL "\"")
        list(APPEND faults "${file}: ${written} names no file below ${SOURCE_DIR}")
      endif()
      continue()
    endif()
    owner_of(${header} header_owner)
    if(NOT header_owner)
      list(APPEND faults "${file}: ${written} is a header of no target")
    elseif(NOT header_owner STREQUAL owner AND NOT header_owner IN_LIST ${owner}_CLOSURE)
      lies_above(${header_owner} ${owner} upward)
      if(upward)
        list(APPEND faults "${file}: ${written}: ${owner} may not include ${header_owner}, which is made after it")
      else()
        list(APPEND faults "${file}: ${written} is a header of ${header_owner}, which ${owner} does not link (${header_owner} is made before ${owner}, which may link it)")
      endif()
    endif()
  endforeach()
endforeach()

if(faults)
  list(LENGTH faults count)
  # Lines that open with a space are printed as they are, not wrapped.
  list(TRANSFORM faults PREPEND " ")
  list(JOIN faults "\n" report)
  message(FATAL_ERROR "Includes outside their target's link closure: ${count}\n${report}\n"
    "A library may include the headers of the libraries made before it in src/CMakeLists.txt "
    "that it links. Where it needs code of one made after it, move that code down into the "
    "library or one below it; adding the link up does not mend this.")
endif()
