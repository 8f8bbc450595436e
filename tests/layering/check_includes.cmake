# cmake -DSOURCE_DIR=<dir> -DGRAPH=<file> -P check_includes.cmake
#
# Fails when a file below SOURCE_DIR has an #include "..." of a header that is
# neither its own target's nor one of the targets that its target links,
# directly or through others. Every such include is named with its file.
#
# GRAPH is a CMake script (tests/layering/CMakeLists.txt writes the build's) that
# sets TARGETS and for each target <t>:
#   <t>_FOLDERS  the folders below SOURCE_DIR whose files are the target's
#   <t>_FILES    files of the target outside them (they win over their folder)
#   <t>_CLOSURE  the targets it links, directly or through others
# Quoted includes are rooted at SOURCE_DIR: one that names no file there fails too.

cmake_minimum_required(VERSION 3.25)
include(${GRAPH})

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

set(faults)
file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cpp)
foreach(file IN LISTS files)
  owner_of(${file} owner)
  if(NOT owner)
    list(APPEND faults "${file} belongs to no target")
    continue()
  endif()
  file(STRINGS ${SOURCE_DIR}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" header "${line}")
    if(NOT EXISTS ${SOURCE_DIR}/${header})
      list(APPEND faults "${file}: #include \"${header}\" names no file below ${SOURCE_DIR}")
      continue()
    endif()
    owner_of(${header} header_owner)
    if(NOT header_owner)
      list(APPEND faults "${file}: #include \"${header}\" is a header of no target")
    elseif(NOT header_owner STREQUAL owner AND NOT header_owner IN_LIST ${owner}_CLOSURE)
      list(APPEND faults "${file}: #include \"${header}\" is a header of ${header_owner}, which ${owner} does not link")
    endif()
  endforeach()
endforeach()

if(faults)
  list(LENGTH faults count)
  # Lines that open with a space are printed as they are, not wrapped.
  list(TRANSFORM faults PREPEND " ")
  list(JOIN faults "\n" report)
  message(FATAL_ERROR "Includes outside their target's link closure: ${count}\n${report}")
endif()
