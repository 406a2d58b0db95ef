# Shared helpers for the project's CMake files.

# Our own code builds with warnings as errors; third-party headers are
# included as system headers so their warnings never stop the build.
add_library(openride_warnings INTERFACE)
target_compile_options(openride_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Werror -Wno-missing-field-initializers)
# GCC 12's flow-based diagnostics misfire on inlined standard-library code at
# -O2/-O3 (memmove through vectors, snprintf ranges it cannot bound); they stay
# warnings so that Release builds do not fail on code the Debug build accepts.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(openride_warnings INTERFACE
    -Wno-error=restrict -Wno-error=stringop-overflow -Wno-error=stringop-overread
    -Wno-error=array-bounds -Wno-error=format-truncation -Wno-error=maybe-uninitialized)
endif()

# The sanitizer build (scripts/test --sanitize, in build-sanitize/): every
# target under AddressSanitizer and UndefinedBehaviorSanitizer, any finding
# fatal. Under clang the code also carries libFuzzer's coverage hooks, so the
# fuzz programs below learn from every library they drive.
option(OPENRIDE_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer, and the fuzz programs" OFF)
if(OPENRIDE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    add_compile_options(-fsanitize=fuzzer-no-link)
  endif()
endif()

# openride_test_opens_a_window(NAME): the test runs a program with a real GL
# window. The GL driver and SDL's D-Bus link keep a few hundred bytes to the end
# and are unloaded before the leak check, which then cannot even name them to
# suppress, so the sanitizer build runs such a test with every check but that.
function(openride_test_opens_a_window name)
  if(OPENRIDE_SANITIZE)
    set_tests_properties(${name} PROPERTIES
                         ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:strict_string_checks=1")
  endif()
endfunction()

# The repository root is the include root: #include "core/scene/SceneObject.h".
add_library(openride_includes INTERFACE)
target_include_directories(openride_includes INTERFACE ${PROJECT_SOURCE_DIR})

find_package(Threads REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(GTest REQUIRED)

function(openride_add_optional dir)
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
    add_subdirectory(${dir})
  endif()
endfunction()

# Adds every direct subfolder of `dir` that has a CMakeLists.txt, in name order.
function(openride_add_subdirs dir)
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
    add_subdirectory(${dir})
    return()
  endif()
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}/${dir}
       ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*)
  list(SORT children)
  foreach(child ${children})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/${child}/CMakeLists.txt)
      add_subdirectory(${dir}/${child})
    endif()
  endforeach()
endfunction()

# Adds every direct subfolder of the current folder that has a CMakeLists.txt,
# in name order, but those named in the arguments.
function(openride_add_children)
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(NOT child IN_LIST ARGN AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# openride_library(NAME SOURCES ... DEPS ...)
# A static library of our own code with the project's include root and warnings.
function(openride_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC openride_includes ${ARG_DEPS}
                        PRIVATE openride_warnings)
endfunction()

# Tests are named and labelled after the folder of tests/ they are in, which
# mirrors what they test: tests/core/physics holds test_core_physics and
# test_core_physics_<what>, labelled `core` and `physics` (its top folder and,
# below core/, platform/, game/ and app/, its subsystem), so `ctest -L core`
# runs every test of core/ and `ctest -L physics` those of core/physics.

# openride_test_setup(NAME [LABEL extra ...] [TIMEOUT s]): checks a ctest
# test's name against its folder and gives it the folder's labels.
function(openride_test_setup name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "LABEL" ${ARGN})
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" prefix "test_${folder}")
  if(NOT name STREQUAL prefix AND NOT name MATCHES "^${prefix}_")
    message(FATAL_ERROR "test `${name}` in tests/${folder}: name it `${prefix}` or `${prefix}_<what>`")
  endif()
  string(REPLACE "/" ";" labels "${folder}")
  list(APPEND labels ${ARG_LABEL})
  list(REMOVE_DUPLICATES labels)
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES LABELS "${labels}" TIMEOUT ${ARG_TIMEOUT}
                       WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
endfunction()

# openride_test(NAME SOURCES ... DEPS ... [LABEL extra ...] [TIMEOUT s])
# One GoogleTest program registered with ctest under its folder's labels.
function(openride_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;DEPS;LABEL" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE openride_includes openride_warnings
                        ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  add_test(NAME ${name} COMMAND ${name})
  openride_test_setup(${name} LABEL ${ARG_LABEL} TIMEOUT ${ARG_TIMEOUT})
endfunction()

# openride_bench(NAME SOURCES ... DEPS ...): a Google Benchmark program under bench/.
function(openride_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE openride_includes openride_warnings
                        ${ARG_DEPS} benchmark::benchmark)
endfunction()

# openride_fuzz_target(NAME SOURCES ... DEPS ... CORPUS folder [RUNS n])
# SOURCES define LLVMFuzzerTestOneInput. NAME_corpus, built everywhere, feeds
# it every file of CORPUS (in the source tree), so an input that once crashed
# keeps being tried. The sanitizer build under clang adds NAME_fuzz, the
# libFuzzer program (fuzz with `NAME_fuzz -max_total_time=300 NEW_FOLDER CORPUS`,
# then commit what it found to CORPUS); its ctest is a short seeded run that
# writes into the build folder, never the corpus.
function(openride_fuzz_target name)
  cmake_parse_arguments(ARG "" "CORPUS;RUNS" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_RUNS)
    set(ARG_RUNS 1000)
  endif()
  add_executable(${name}_corpus ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/FuzzReplayMain.cpp)
  target_link_libraries(${name}_corpus PRIVATE openride_includes openride_warnings ${ARG_DEPS})
  add_test(NAME ${name}_corpus COMMAND ${name}_corpus ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_CORPUS})
  openride_test_setup(${name}_corpus)
  if(OPENRIDE_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    add_executable(${name}_fuzz ${ARG_SOURCES})
    target_compile_options(${name}_fuzz PRIVATE -fsanitize=fuzzer)
    target_link_options(${name}_fuzz PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name}_fuzz PRIVATE openride_includes openride_warnings ${ARG_DEPS})
    set(found ${CMAKE_CURRENT_BINARY_DIR}/${name}_found)
    file(MAKE_DIRECTORY ${found})
    add_test(NAME ${name}_fuzz
             COMMAND ${name}_fuzz -runs=${ARG_RUNS} -seed=1 ${found} ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_CORPUS})
    openride_test_setup(${name}_fuzz)
  endif()
endfunction()
