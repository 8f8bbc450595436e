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
# Every file below SOURCE_DIR but the CMakeLists.txt files is read: the build
# compiles the .cpp files, and the others must be headers (.h, .hpp, .inl); a
# file of another kind fails, since nothing would build or check it.
# This reads include lines as text; check_deps.cmake checks what the compiler
# opened.

cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/read_graph.cmake)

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
file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*)
list(FILTER files EXCLUDE REGEX "(^|/)CMakeLists\\.txt$")
foreach(file IN LISTS files)
  if(NOT file MATCHES "\\.(cpp|h|hpp|inl)$")
    list(APPEND faults "${file} is neither a .cpp file, which the build compiles, nor a header (.h, .hpp, .inl)")
    continue()
  endif()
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
    reach_of(${owner} "${header_owner}" reach)
    if(reach STREQUAL "NONE")
      list(APPEND faults "${file}: ${written} is a header of no target")
    elseif(reach STREQUAL "ABOVE")
      list(APPEND faults "${file}: ${written}: ${owner} may not include ${header_owner}, which is made after it")
    elseif(reach STREQUAL "BELOW")
      list(APPEND faults "${file}: ${written} is a header of ${header_owner}, which ${owner} does not link (${header_owner} is made before ${owner}, which may link it)")
    endif()
  endforeach()
endforeach()

fail_on("${faults}" "Files and includes outside their target's link closure"
  "A library may include the headers of the libraries made before it in src/CMakeLists.txt "
  "that it links. Where it needs code of one made after it, move that code down into the "
  "library or one below it. Adding the link up does not mend this. A source of another kind "
  "than .cpp is not built: rename it or move it out.")
