# cmake -DNINJA=<ninja> -DBUILD_DIR=<build> -DLISTING=<file> -DSOURCE_DIR=<src>
#       -DGRAPH=<file> -P check_deps.cmake
#
# Checks what the compiler opened, as the build's dependency records hold it
# (`ninja -t deps`, written to LISTING), where check_includes.cmake reads include
# lines as text: an include through a macro, through an include folder of its own
# or of a generated header is seen here. Fails when an object of a target of the
# graph opened a file below SOURCE_DIR, or below the same folder of the build
# (<build>/<the name of SOURCE_DIR>, where a generated header belongs to the
# library of the folder it lies in), that is neither its target's nor one of a
# target it links; or any other file below the build folder, which belongs to no
# library. Each such file is named once per
# target, with the first object that opened it, the target and the file's
# library. Fails too when a source of a target has no object in the records:
# build the tree first. The graph is described in read_graph.cmake.

cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/read_graph.cmake)

execute_process(COMMAND ${NINJA} -C ${BUILD_DIR} -t deps OUTPUT_FILE ${LISTING}
  RESULT_VARIABLE failed ERROR_VARIABLE error)
if(failed)
  message(FATAL_ERROR "${NINJA} -C ${BUILD_DIR} -t deps failed: ${error}")
endif()

# The build's folder of the source folder's generated files.
cmake_path(GET SOURCE_DIR FILENAME src_name)
set(generated_dir ${BUILD_DIR}/${src_name})

# The regular expression that matches text as it is.
function(literally text out)
  string(REGEX REPLACE "([][+.*?()^$|\\\\{}])" "\\\\\\1" escaped "${text}")
  set(${out} "${escaped}" PARENT_SCOPE)
endfunction()

# A record opens with "<object>: #deps <n>, ..." and lists a file a line after
# four spaces, as absolute paths or relative to the build folder; the files of
# other folders (system and package headers) are left out here.
literally("${SOURCE_DIR}/" src_prefix)
literally("${BUILD_DIR}/" build_prefix)
file(STRINGS ${LISTING} lines REGEX "^[^ ]|^    (${src_prefix}|${build_prefix}|[^/])")

set(faults)
set(target "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ ].*): #deps ")
    set(object ${CMAKE_MATCH_1})
    set(target "")
    if(object MATCHES "(^|/)CMakeFiles/([^/]+)\\.dir/" AND CMAKE_MATCH_2 IN_LIST TARGETS)
      set(target ${CMAKE_MATCH_2})
    endif()
    continue()
  endif()
  if(NOT target)
    continue()
  endif()
  string(SUBSTRING "${line}" 4 -1 path)
  cmake_path(ABSOLUTE_PATH path BASE_DIRECTORY ${BUILD_DIR} NORMALIZE)
  cmake_path(IS_PREFIX SOURCE_DIR "${path}" NORMALIZE in_source)
  cmake_path(IS_PREFIX generated_dir "${path}" NORMALIZE in_generated)
  cmake_path(IS_PREFIX BUILD_DIR "${path}" NORMALIZE in_build)
  set(name "${path}")
  set(owner "")
  if(in_source)
    cmake_path(RELATIVE_PATH path BASE_DIRECTORY ${SOURCE_DIR} OUTPUT_VARIABLE file)
    set(name "${file}")
    owner_of("${file}" owner)
  elseif(in_generated)
    cmake_path(RELATIVE_PATH path BASE_DIRECTORY ${generated_dir} OUTPUT_VARIABLE file)
    owner_of("${file}" owner)
  elseif(in_build)
    set(file "${path}")
  else()
    continue()
  endif()
  if(DEFINED "opened/${target}/${file}")
    continue()
  endif()
  set("opened/${target}/${file}" TRUE)
  reach_of(${target} "${owner}" reach)
  set(fault "${object} of ${target} opened ${name}")
  if(reach STREQUAL "NONE")
    list(APPEND faults "${fault}, which belongs to no library")
  elseif(reach STREQUAL "ABOVE")
    list(APPEND faults "${fault}, a header of ${owner}, which is made after ${target}")
  elseif(reach STREQUAL "BELOW")
    list(APPEND faults "${fault}, a header of ${owner}, which ${target} does not link (${owner} is made before ${target}, which may link it)")
  endif()
endforeach()

# The records follow the order in which the objects were built.
list(SORT faults)
foreach(target IN LISTS TARGETS)
  foreach(source IN LISTS ${target}_SOURCES)
    if(NOT DEFINED "opened/${target}/${source}")
      list(APPEND faults "${source} of ${target} has no object in the dependency records of ${BUILD_DIR}")
    endif()
  endforeach()
endforeach()

fail_on("${faults}" "Files that objects opened outside their target's link closure"
  "A library may read the headers of the libraries made before it in src/CMakeLists.txt that "
  "it links, however the compiler reached them. Where it needs code of one made after it, "
  "move that code down into the library or one below it. A source without an object: build "
  "the tree, then run this check.")
