# Target helpers shared by every folder: one static library per source folder, one test
# executable per test folder (registered with CTest under its folder's label), fuzzers and benchmarks.

# Environment every test runs in: headless video, audio and GL, no writes under $HOME.
set(VR_TEST_ENVIRONMENT
    SDL_VIDEODRIVER=offscreen
    SDL_AUDIODRIVER=dummy
    ALSOFT_DRIVERS=null
    MESA_SHADER_CACHE_DISABLE=true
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

# vr_bench(NAME SOURCES ... [LIBS ...]): a benchmark program built into the build tree's bench/.
function(vr_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

# format: rewrite every source with clang-format; format-check: fail on any difference.
function(vr_format_targets)
  find_program(CLANG_FORMAT clang-format)
  if(NOT CLANG_FORMAT)
    return()
  endif()
  set(roots platform client engine sound models fx emf_tools EMFShops world logic net ui screens tools tests bench)
  set(globs)
  foreach(root ${roots})
    list(APPEND globs ${CMAKE_SOURCE_DIR}/${root}/*.cpp ${CMAKE_SOURCE_DIR}/${root}/*.h
         ${CMAKE_SOURCE_DIR}/${root}/*.c)
  endforeach()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${globs})
  add_custom_target(format COMMAND ${CLANG_FORMAT} -i ${sources} VERBATIM)
  add_custom_target(format-check COMMAND ${CLANG_FORMAT} --dry-run --Werror ${sources} VERBATIM)
endfunction()
