# layering_write_graph(<folder> <source folder> <graph file>)
#
# Writes the library graph that the layering checks read (read_graph.cmake says
# what it holds) from the libraries and the executables made in folder (a folder
# of the build's CMakeLists.txt files) and below it: the ladder (the global property VANDRELLE_LADDER, in the order vandrelle_library and
# vandrelle_header_library made them), the folders of each library, the files of
# the header-only ones, the sources of each target, each target's links and its
# link closure, and the link entries of each library that are neither a library
# of the ladder nor an imported package target.
#
# The links of a target are what it was given to link and what it passes on (the
# interface links, PRIVATE ones of a static library among them as $<LINK_ONLY:>).
# Every path is relative to the source folder; a generated file below the same
# folder of the build (<build>/src/...) is named as the file of that folder.

# Every target made in dir or a folder below it.
function(layering_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    layering_targets_below(${subdir} below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# The paths relative to src (or to the same folder of the build).
function(layering_relative src out)
  cmake_path(RELATIVE_PATH src BASE_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE src_below_project)
  set(built ${PROJECT_BINARY_DIR}/${src_below_project})
  set(relative)
  foreach(path IN LISTS ARGN)
    cmake_path(IS_PREFIX built "${path}" NORMALIZE generated)
    if(generated)
      cmake_path(RELATIVE_PATH path BASE_DIRECTORY ${built})
    else()
      cmake_path(RELATIVE_PATH path BASE_DIRECTORY ${src})
    endif()
    string(REGEX REPLACE "/\\.?$" "" path "${path}")
    list(APPEND relative ${path})
  endforeach()
  set(${out} ${relative} PARENT_SCOPE)
endfunction()

# Every entry that target links itself: for an INTERFACE library what it passes
# on, for the others what they were given and what they pass on.
function(layering_link_entries target out)
  get_property(entries TARGET ${target} PROPERTY INTERFACE_LINK_LIBRARIES)
  get_target_property(type ${target} TYPE)
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    get_property(given TARGET ${target} PROPERTY LINK_LIBRARIES)
    list(APPEND entries ${given})
  endif()
  list(TRANSFORM entries REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1")
  list(REMOVE_DUPLICATES entries)
  set(${out} ${entries} PARENT_SCOPE)
endfunction()

# Those of targets that target links itself.
function(layering_links target targets out)
  layering_link_entries(${target} links)
  list(JOIN targets "|" names)
  list(FILTER links INCLUDE REGEX "^(${names})$")
  set(${out} ${links} PARENT_SCOPE)
endfunction()

# The link entries of target that are neither in ladder nor an imported target:
# generator expressions, aliases, targets of the build off the ladder, files.
function(layering_refused_links target ladder out)
  layering_link_entries(${target} entries)
  set(refused)
  foreach(entry IN LISTS entries)
    if(entry IN_LIST ladder)
      continue()
    endif()
    if(TARGET "${entry}")
      # An alias answers for the target it names.
      get_target_property(imported "${entry}" IMPORTED)
      if(imported)
        continue()
      endif()
    endif()
    list(APPEND refused "${entry}")
  endforeach()
  set(${out} ${refused} PARENT_SCOPE)
endfunction()

# Those of targets that target links, directly or through their link interfaces.
function(layering_link_closure target targets out)
  layering_links(${target} "${targets}" pending)
  set(closure)
  while(NOT "${pending}" STREQUAL "")
    list(POP_FRONT pending next)
    if(NOT next IN_LIST closure)
      list(APPEND closure ${next})
      layering_links(${next} "${targets}" more)
      list(APPEND pending ${more})
    endif()
  endwhile()
  set(${out} ${closure} PARENT_SCOPE)
endfunction()

# set(<name> <items>) with each item a bracket argument, read back as written.
function(layering_set_line name out)
  set(line "set(${name}")
  foreach(item IN LISTS ARGN)
    string(APPEND line " [==[${item}]==]")
  endforeach()
  set(${out} "${line})\n" PARENT_SCOPE)
endfunction()

function(layering_write_graph folder src graph_file)
  # The libraries are those of the ladder, so one made without its functions
  # owns no file and passes no link on; beside them, the executables.
  get_property(ladder GLOBAL PROPERTY VANDRELLE_LADDER)
  layering_targets_below(${folder} candidates)
  set(targets ${ladder})
  foreach(target IN LISTS candidates)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      list(APPEND targets ${target})
    endif()
  endforeach()

  set(graph "set(LADDER ${ladder})\nset(TARGETS ${targets})\n")
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    set(folders)
    set(files)
    set(sources)
    if(type STREQUAL "INTERFACE_LIBRARY")
      get_property(files TARGET ${target} PROPERTY HEADER_SET)
    else()
      get_property(folders TARGET ${target} PROPERTY VANDRELLE_FOLDERS)
      get_property(listed TARGET ${target} PROPERTY SOURCES)
      get_property(source_dir TARGET ${target} PROPERTY SOURCE_DIR)
      foreach(source IN LISTS listed)
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} NORMALIZE)
        list(APPEND sources ${source})
      endforeach()
      list(FILTER sources INCLUDE REGEX "\\.(c|cc|cpp|cxx|c\\+\\+|C)$")
      if(type STREQUAL "EXECUTABLE")
        set(files ${sources})
      endif()
    endif()
    layering_relative(${src} folders ${folders})
    layering_relative(${src} files ${files})
    layering_relative(${src} sources ${sources})
    layering_links(${target} "${targets}" links)
    layering_link_closure(${target} "${targets}" closure)
    set(refused)
    if(target IN_LIST ladder)
      layering_refused_links(${target} "${ladder}" refused)
    endif()
    layering_set_line(${target}_REFUSED refused_line ${refused})
    string(APPEND graph "set(${target}_FOLDERS ${folders})\n"
                        "set(${target}_FILES ${files})\n"
                        "set(${target}_SOURCES ${sources})\n"
                        "set(${target}_LINKS ${links})\n"
                        "set(${target}_CLOSURE ${closure})\n"
                        "${refused_line}")
  endforeach()
  file(WRITE ${graph_file} "${graph}")
endfunction()
