# vandrelle_sources_of(OUT dir...): the .cpp files directly in each folder,
# relative to the calling CMakeLists.txt.
function(vandrelle_sources_of out)
  set(sources)
  foreach(dir IN LISTS ARGN)
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

# vandrelle_library(NAME DIRS dir... [DEPS target...])
#   One static library per source folder. Sources are the .cpp files directly in
#   each listed folder (relative to the calling CMakeLists.txt). Includes are
#   rooted at src/, so code writes #include "lib/core/exception.h". The folders
#   are kept in the target property VANDRELLE_FOLDERS, from which the layering
#   test tells which library a header belongs to. Each library of either kind
#   takes the next rung of the ladder (the global property VANDRELLE_LADDER) in
#   the order it is made: it may link only the libraries made before it.
function(vandrelle_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;DEPS" ${ARGN})
  vandrelle_sources_of(sources ${ARG_DIRS})
  add_library(${name} STATIC ${sources})
  set_property(GLOBAL APPEND PROPERTY VANDRELLE_LADDER ${name})
  list(TRANSFORM ARG_DIRS PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ OUTPUT_VARIABLE folders)
  set_target_properties(${name} PROPERTIES VANDRELLE_FOLDERS "${folders}")
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  target_compile_options(${name} PRIVATE -Wall -Wextra)
endfunction()

# vandrelle_header_library(NAME HEADERS file... [DEPS target...])
#   An INTERFACE library of header-only files that lie in a higher library's
#   folder but are read by lower libraries, which list it among their DEPS. The
#   files (relative to the calling CMakeLists.txt) belong to it, not to the
#   library of their folder.
function(vandrelle_header_library name)
  cmake_parse_arguments(ARG "" "" "HEADERS;DEPS" ${ARGN})
  add_library(${name} INTERFACE)
  set_property(GLOBAL APPEND PROPERTY VANDRELLE_LADDER ${name})
  target_sources(${name} INTERFACE FILE_SET HEADERS BASE_DIRS ${PROJECT_SOURCE_DIR}/src FILES ${ARG_HEADERS})
  target_link_libraries(${name} INTERFACE ${ARG_DEPS})
endfunction()

# vandrelle_test(NAME LABEL label DIRS dir... DEPS target...)
#   One GoogleTest executable of the .cpp files in the listed folders (relative to
#   the calling CMakeLists.txt), labelled for ctest -L, run with the sample game
#   folder's path in VANDRELLE_GAME_DIR. Value-parameterised tests keep the names
#   that their name generators give: the printed parameter is left out of the
#   ctest name.
function(vandrelle_test name)
  cmake_parse_arguments(ARG "" "LABEL" "DIRS;DEPS" ${ARGN})
  vandrelle_sources_of(sources ${ARG_DIRS})
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} vandrelle_testsupport)
  target_compile_options(${name} PRIVATE -Wall -Wextra)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    NO_PRETTY_VALUES
    PROPERTIES LABELS ${ARG_LABEL}
               ENVIRONMENT "VANDRELLE_GAME_DIR=${VANDRELLE_GAME_DIR}")
endfunction()

# vandrelle_benchmark(NAME SOURCES file... DEPS target...)
function(vandrelle_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark_main)
  target_compile_options(${name} PRIVATE -Wall -Wextra)
endfunction()

# vandrelle_generated_game_files(TARGET name TOOL tool SOURCES file... [PREFIX dir] FILES line...)
#   Builds the generator tool from its sources and adds the target that makes the
#   sample folder's files with it. Each line is a path below PREFIX (itself below
#   the game folder) followed by the tool's arguments for that file; the tool is
#   called as <tool> <output path> <arguments...>.
function(vandrelle_generated_game_files)
  cmake_parse_arguments(ARG "" "TARGET;TOOL;PREFIX" "SOURCES;FILES" ${ARGN})
  add_executable(${ARG_TOOL} ${ARG_SOURCES})
  target_include_directories(${ARG_TOOL} PRIVATE ${PROJECT_SOURCE_DIR}/tools/common)
  target_compile_options(${ARG_TOOL} PRIVATE -Wall -Wextra)
  set(outputs)
  foreach(line IN LISTS ARG_FILES)
    separate_arguments(fields UNIX_COMMAND "${line}")
    list(POP_FRONT fields file)
    set(relative ${ARG_PREFIX}${file})
    set(output ${VANDRELLE_GENERATED_GAME_DIR}/${relative})
    add_custom_command(OUTPUT ${output}
      COMMAND ${ARG_TOOL} ${output} ${fields}
      DEPENDS ${ARG_TOOL}
      COMMENT "Generating ${relative}"
      VERBATIM)
    list(APPEND outputs ${output})
  endforeach()
  add_custom_target(${ARG_TARGET} ALL DEPENDS ${outputs})
endfunction()
