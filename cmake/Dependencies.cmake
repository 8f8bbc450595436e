# Every library the system links, found once for all targets.
find_package(PkgConfig REQUIRED)
find_package(Boost 1.74 REQUIRED COMPONENTS filesystem locale)
pkg_check_modules(LUA REQUIRED IMPORTED_TARGET lua5.2-c++)
find_package(SDL2 REQUIRED)
find_package(OpenGL REQUIRED COMPONENTS OpenGL EGL)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
find_package(Freetype REQUIRED)
find_package(OpenAL REQUIRED)
pkg_check_modules(ALUT REQUIRED IMPORTED_TARGET freealut)
find_library(LODEPNG_LIBRARY lodepng REQUIRED)
find_path(LODEPNG_INCLUDE_DIR lodepng.h REQUIRED)
find_package(glm REQUIRED)
find_package(Threads REQUIRED)
find_package(GTest REQUIRED)
if(VANDRELLE_BENCH)
  find_package(benchmark REQUIRED)
endif()

# The packages found without a target of their own get an imported one here, as
# the others have (the layering tests take a link entry of a library to be a
# library of the ladder or an imported package target).
add_library(vandrelle_lodepng INTERFACE IMPORTED)
target_link_libraries(vandrelle_lodepng INTERFACE ${LODEPNG_LIBRARY})
target_include_directories(vandrelle_lodepng INTERFACE ${LODEPNG_INCLUDE_DIR})

add_library(vandrelle_openal INTERFACE IMPORTED)
target_link_libraries(vandrelle_openal INTERFACE ${OPENAL_LIBRARY} PkgConfig::ALUT)
target_include_directories(vandrelle_openal INTERFACE ${OPENAL_INCLUDE_DIR})
