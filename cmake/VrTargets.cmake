# Target helpers shared by every folder: one static library per source folder, one test
# executable per test folder (registered with CTest under its folder's label), fuzzers and benchmarks.

# Environment every test runs in: headless video, audio and GL, no writes under $HOME. Mesa's shader
# cache lives in the build tree: the software rasteriser compiles the code of each state with LLVM, which
# every client start of the end-to-end tests did again for the same states (a sixth of such a test's
# CPU time); the pictures are the same.
set(VR_TEST_ENVIRONMENT
    SDL_VIDEODRIVER=offscreen
    SDL_AUDIODRIVER=dummy
    ALSOFT_DRIVERS=null
    MESA_SHADER_CACHE_DISABLE=false
    MESA_SHADER_CACHE_DIR=${CMAKE_BINARY_DIR}/mesa-shader-cache
    VR_HEADLESS=1)

# Adds each direct child folder of DIR that has a CMakeLists.txt, in name order.
function(vr_add_subdirectories dir)
  file(GLOB children LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# vr_library(NAME SOURCES ... [LIBS ...]): a static library; includes are rooted at the repository.
function(vr_library name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_LIBS})
endfunction()

# Parsing GoogleTest and GoogleMock is a large part of every test file's compile time, so with clang
# all test executables share one precompiled header of them, built once by this object library. It
# is compiled like a test executable (position-independent executable code, GoogleTest's
# definitions); the test targets may add definitions and include folders of their own. GCC 12 is
# left without it: code inlined from a precompiled standard header loses its system-header status,
# and -Warray-bounds then reports false positives inside the standard library.
function(vr_test_precompiled_header)
  set(source ${CMAKE_BINARY_DIR}/vr_test_pch.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "// Builds the precompiled header of the tests.\n")
  add_library(vr_test_pch OBJECT ${source})
  set_target_properties(vr_test_pch PROPERTIES POSITION_INDEPENDENT_CODE OFF)
  target_compile_options(vr_test_pch PRIVATE -fPIE)
  # Without its time stamp clang's header can be cached by ccache.
  target_compile_options(vr_test_pch PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
  target_link_libraries(vr_test_pch PRIVATE GTest::gtest GTest::gmock)
  target_precompile_headers(vr_test_pch PRIVATE <gtest/gtest.h> <gmock/gmock.h>)
  vr_test_without_coverage(vr_test_pch)
  vr_test_optimization(vr_test_pch)
endfunction()

# Coverage instrumentation guides the fuzzers through the libraries they link; a test's own sources
# are never fuzzed, so they compile without it (7 % less compile time of a test source).
function(vr_test_without_coverage name)
  if(VR_FUZZ)
    target_compile_options(${name} PRIVATE -fno-sanitize=fuzzer-no-link)
  endif()
endfunction()

# A test's own sources are glue around the code they check, so outside Debug builds they compile at
# a lower optimization level than the libraries, which keep the build type's. With clang (the
# sanitizer build) -O0: 45 % of -O2's compile time, no warning depends on it. With GCC -Og plus the
# value-range pass: 70 % of it, and the warnings-as-errors build keeps the flow-based warnings
# (uninitialized use, array bounds, use after free) on them. Header functions inlined into a test
# compile at the test's level there.
function(vr_test_optimization name)
  if(CMAKE_BUILD_TYPE STREQUAL "Debug")
    return()
  endif()
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_compile_options(${name} PRIVATE -O0)
  else()
    target_compile_options(${name} PRIVATE -Og -ftree-vrp)
  endif()
endfunction()

# vr_test(NAME LABEL label SOURCES ... [LIBS ...]): a GoogleTest executable run by CTest.
function(vr_test name)
  cmake_parse_arguments(A "" "LABEL" "SOURCES;LIBS" ${ARGN})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND NOT TARGET vr_test_pch)
    vr_test_precompiled_header()
  endif()
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest_main GTest::gmock)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_precompile_headers(${name} REUSE_FROM vr_test_pch)
  endif()
  vr_test_without_coverage(${name})
  vr_test_optimization(${name})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES LABELS "${A_LABEL}" ENVIRONMENT "${VR_TEST_ENVIRONMENT}"
                                          WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endfunction()

# vr_fuzz(NAME SOURCES ... [LIBS ...]): a libFuzzer target (only with VR_FUZZ). CTest replays its
# corpus in tests/fuzz/corpus/NAME; .ci/run also fuzzes it for a bounded time.
function(vr_fuzz name)
  if(NOT VR_FUZZ)
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  set(corpus ${CMAKE_SOURCE_DIR}/tests/fuzz/corpus/${name})
  file(MAKE_DIRECTORY ${corpus})
  add_test(NAME ${name}_corpus COMMAND ${name} -runs=0 ${corpus})
  set_tests_properties(${name}_corpus PROPERTIES LABELS "fuzz" ENVIRONMENT "${VR_TEST_ENVIRONMENT}")
endfunction()

# vr_embed_text_files(OUT PATTERN DELIMITER): the text files matching the pattern as C++ initialisers
# {"name", R"DELIMITER(text)DELIMITER"}, one a line, for a configure_file template; new files (the glob)
# and changed ones (configure dependencies) make CMake run again.
function(vr_embed_text_files out pattern delimiter)
  file(GLOB files CONFIGURE_DEPENDS ${pattern})
  set(text "")
  foreach(file ${files})
    get_filename_component(name ${file} NAME_WE)
    file(READ ${file} content)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
    string(APPEND text "        {\"${name}\", R\"${delimiter}(${content})${delimiter}\"},\n")
  endforeach()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# vr_bench(NAME SOURCES ... [LIBS ...]): a benchmark program built into the build tree's bench/.
function(vr_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

# format: rewrite every source with clang-format; format-check: fail on any difference.
# The folders that hold the project's own sources.
set(VR_SOURCE_ROOTS platform client engine sound models fx emf_tools EMFShops world logic net ui screens tools tests
                    bench)

# Sets OUT to every file under the source folders that ends with one of the given extensions.
function(vr_glob_sources out)
  set(globs)
  foreach(root ${VR_SOURCE_ROOTS})
    foreach(extension ${ARGN})
      list(APPEND globs ${CMAKE_SOURCE_DIR}/${root}/*${extension})
    endforeach()
  endforeach()
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${globs})
  set(${out} ${files} PARENT_SCOPE)
endfunction()

function(vr_format_targets)
  find_program(CLANG_FORMAT clang-format)
  if(NOT CLANG_FORMAT)
    return()
  endif()
  vr_glob_sources(sources .cpp .h .c)
  add_custom_target(format COMMAND ${CLANG_FORMAT} -i ${sources} VERBATIM)
  add_custom_target(format-check COMMAND ${CLANG_FORMAT} --dry-run --Werror ${sources} VERBATIM)
endfunction()

# Appends every target defined in DIR and its subfolders to the list named OUT.
function(vr_collect_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(children DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(child ${children})
    vr_collect_targets(${child} child_targets)
    list(APPEND targets ${child_targets})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# unity-check: fails when two sources of one target define the same name with internal linkage, a
# source has a using-directive at namespace scope, or a header has an unnamed namespace
# (tools/unity-check.py). format-check runs it too.
function(vr_unity_check_target)
  find_package(Python3 COMPONENTS Interpreter)
  find_program(VR_CTAGS NAMES ctags-universal universal-ctags ctags)
  if(NOT Python3_Interpreter_FOUND OR NOT VR_CTAGS)
    # A unity build without its check could hide what a batch mixes up.
    set(severity WARNING)
    if(VR_UNITY)
      set(severity FATAL_ERROR)
    endif()
    message(${severity} "unity-check needs python3 and universal-ctags (tools/install-packages.sh)")
    return()
  endif()
  vr_collect_targets(${CMAKE_SOURCE_DIR} targets)
  set(lines "")
  foreach(target ${targets})
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    if(NOT sources)
      continue()
    endif()
    foreach(source ${sources})
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} NORMALIZE)
      # A source compiled on its own shares no translation unit.
      get_source_file_property(alone ${source} TARGET_DIRECTORY ${target} SKIP_UNITY_BUILD_INCLUSION)
      if(alone)
        continue()
      endif()
      cmake_path(IS_PREFIX CMAKE_SOURCE_DIR ${source} in_tree)
      cmake_path(IS_PREFIX CMAKE_BINARY_DIR ${source} generated)
      if(in_tree AND NOT generated)
        string(APPEND lines "${target}\t${source}\n")
      endif()
    endforeach()
  endforeach()
  set(listing ${CMAKE_BINARY_DIR}/unity-sources.txt)
  file(CONFIGURE OUTPUT ${listing} CONTENT "${lines}")
  vr_glob_sources(headers .h)
  add_custom_target(unity-check COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/unity-check.py ${VR_CTAGS}
                                        ${listing} ${headers} VERBATIM)
  if(TARGET format-check)
    add_dependencies(format-check unity-check)
  endif()
endfunction()
