# Project-wide compile options and helper functions.
include(GoogleTest)

add_compile_options(-ffp-contract=off)
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wall> $<$<COMPILE_LANGUAGE:CXX>:-Wextra>)
if(KELVA_WERROR)
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Werror>)
endif()
if(KELVA_SANITIZE)
  add_compile_options(-fsanitize=${KELVA_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=${KELVA_SANITIZE})
endif()

# In a fuzz build every library carries coverage and the sanitizers, so the fuzzers see into the code
# they drive, not only into their own sources.
if(KELVA_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

function(kelva_add_subdirectory_if_present dir)
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
    add_subdirectory(${dir})
  endif()
endfunction()

# Adds every immediate child folder of the current source folder that has a CMakeLists.txt.
function(kelva_add_child_directories)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# kelva_add_test(NAME SOURCES a.cpp b.cpp LIBS lib... LABELS unit|app|e2e [TIMEOUT s])
# A GoogleTest executable whose tests are registered with ctest one by one; it links the shared
# test helpers of tests/support.
function(kelva_add_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT T_LABELS)
    set(T_LABELS unit)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} kelva_test_support GTest::gmock GTest::gtest GTest::gtest_main)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES LABELS "${T_LABELS}" TIMEOUT ${T_TIMEOUT})
endfunction()

# kelva_add_test_folder(NAME LIBS lib... [LABELS unit|app|e2e] [TIMEOUT s] [DEFINITIONS d...] [DEPENDS t...])
# The test program of a folder: every *_test.cpp in the current source folder and below (globbed
# again at each build, so a new test file only needs to be dropped in). The label defaults to the
# folder's kind, the first folder under tests/ (unit, app or e2e; unit elsewhere, e.g. tests/fakes).
# DEFINITIONS are compile definitions, DEPENDS targets built first (such as the asset pack).
function(kelva_add_test_folder name)
  cmake_parse_arguments(T "" "TIMEOUT" "LIBS;LABELS;DEFINITIONS;DEPENDS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  list(SORT sources)
  if(NOT sources)
    message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR} holds no *_test.cpp file")
  endif()
  if(NOT T_LABELS)
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
    string(REGEX REPLACE "/.*" "" kind "${rel}")
    if(kind MATCHES "^(unit|app|e2e)$")
      set(T_LABELS ${kind})
    else()
      set(T_LABELS unit)
    endif()
  endif()
  kelva_add_test(${name} SOURCES ${sources} LIBS ${T_LIBS} LABELS ${T_LABELS} TIMEOUT ${T_TIMEOUT})
  if(T_DEFINITIONS)
    target_compile_definitions(${name} PRIVATE ${T_DEFINITIONS})
  endif()
  if(T_DEPENDS)
    add_dependencies(${name} ${T_DEPENDS})
  endif()
endfunction()

# kelva_add_bench(NAME SOURCES ... LIBS ...): a Google Benchmark program, run by hand.
function(kelva_add_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# kelva_add_fuzzer(NAME SOURCES ... LIBS ...): a libFuzzer target, built only with KELVA_FUZZ.
function(kelva_add_fuzzer name)
  if(NOT KELVA_FUZZ)
    return()
  endif()
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  set_property(GLOBAL APPEND PROPERTY KELVA_FUZZERS ${name})
endfunction()
