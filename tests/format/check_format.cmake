# Whether clang-format 14 would change any C++ file of the tree: the .cpp, .h, .hpp,
# .inl and .cc files that git tracks below src, tests, bench, fuzz and tools of
# SOURCE_DIR (when SOURCE_DIR is no git checkout, the files found there), or the
# FILES given (relative to SOURCE_DIR). A folder whose own .clang-format disables
# the formatter (tests/layering/sample) is the formatter's to pass over.
#   cmake -DFORMATTER=<clang-format-14> -DSOURCE_DIR=<dir> [-DGIT=<git>] [-DFILES=<a;b>]
#         -P check_format.cmake
# Fails naming every file the formatter would change, with how to lay them out;
# with what to install when FORMATTER is missing or of another version.

# Messages: lines that open with a space are printed as they are, not wrapped.
set(install_hint "install clang-format-14 (scripts/setup does): other versions lay out some lines differently")
if(NOT FORMATTER OR NOT EXISTS "${FORMATTER}")
  message(FATAL_ERROR " format: clang-format-14 was not found; ${install_hint}.")
endif()
execute_process(COMMAND ${FORMATTER} --version OUTPUT_VARIABLE version ERROR_VARIABLE version)
string(REGEX REPLACE "\n.*" "" version "${version}")
if(NOT version MATCHES "clang-format version 14\\.")
  message(FATAL_ERROR " format: ${FORMATTER} is not clang-format 14 (it says \"${version}\"); ${install_hint}.")
endif()

set(folders src tests bench fuzz tools)
set(extensions cpp h hpp inl cc)
list(JOIN extensions "|" extension_choice)
if(NOT FILES)
  if(GIT)
    execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} ls-files -- ${folders} OUTPUT_VARIABLE tracked
                    ERROR_QUIET RESULT_VARIABLE git_failed)
    if(NOT git_failed)
      string(REPLACE "\n" ";" tracked "${tracked}")
      foreach(path IN LISTS tracked)
        if(path MATCHES "\\.(${extension_choice})$" AND EXISTS "${SOURCE_DIR}/${path}")
          list(APPEND FILES ${path})
        endif()
      endforeach()
    endif()
  endif()
  if(NOT FILES)
    foreach(folder IN LISTS folders)
      foreach(extension IN LISTS extensions)
        file(GLOB_RECURSE found RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${folder}/*.${extension})
        list(APPEND FILES ${found})
      endforeach()
    endforeach()
  endif()
endif()
list(LENGTH FILES count)
if(count EQUAL 0)
  message(FATAL_ERROR " format: no C++ file below ${folders} of ${SOURCE_DIR}.")
endif()

# One diagnostic at the most for each file that would change.
execute_process(COMMAND ${FORMATTER} --dry-run --ferror-limit=1 ${FILES} WORKING_DIRECTORY ${SOURCE_DIR}
                RESULT_VARIABLE failed ERROR_VARIABLE diagnostics OUTPUT_QUIET)
string(REGEX MATCHALL "[^\n]+:[0-9]+:[0-9]+: warning: code should be clang-formatted" findings "${diagnostics}")
set(changed)
foreach(finding IN LISTS findings)
  string(REGEX REPLACE ":[0-9]+:[0-9]+: warning: .*" "" path "${finding}")
  list(APPEND changed ${path})
endforeach()
list(REMOVE_DUPLICATES changed)
list(SORT changed)
list(LENGTH changed bad)
if(failed AND bad EQUAL 0)
  message(FATAL_ERROR " format: ${FORMATTER} failed on the ${count} files:\n${diagnostics}")
endif()
if(bad EQUAL 0)
  message(STATUS "format: the ${count} files are laid out by clang-format 14")
  return()
endif()
if(bad EQUAL 1)
  set(summary "1 file is not laid out")
else()
  set(summary "${bad} files are not laid out")
endif()
list(JOIN changed "\n   " names)
message(FATAL_ERROR " format: ${summary} by clang-format 14:\n   ${names}\n"
                    " Lay them out with `clang-format-14 -i <file>...`, or "
                    "`git clang-format-14 --binary clang-format-14` for the lines a change touched; tables aligned "
                    "by hand stand between `// clang-format off` and `// clang-format on`.")
