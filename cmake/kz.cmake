# Build helpers shared by every module: libraries, tool-root programs, test
# programs and test aids, so that each module's CMakeLists stays a few lines.

set(KZ_TOOL_ROOT ${CMAKE_BINARY_DIR}/kvtool)
set(KZ_TEST_SCRATCH ${CMAKE_BINARY_DIR}/test-scratch)
file(MAKE_DIRECTORY ${KZ_TOOL_ROOT}/bin ${KZ_TOOL_ROOT}/lib/604 ${KZ_TOOL_ROOT}/include ${KZ_TOOL_ROOT}/sample)

# kz_library(name SOURCES ... [DEPS ...]): static library with include/ public.
function(kz_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
  target_link_libraries(${name} PUBLIC ${A_DEPS})
endfunction()

# kz_program(name SOURCES ... [DEPS ...]): a program of the tool root (bin/).
function(kz_program name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KZ_TOOL_ROOT}/bin)
  install(TARGETS ${name} RUNTIME DESTINATION bin)
endfunction()

# kz_module(name SOURCES ... [DEPS ...] [TEST]): a module loaded at run time
# by name, bin/NAME.so in the tool root (TEST: a test fake, made in
# build/tests/modules and not installed). Only what the sources mark with
# default visibility is exported.
function(kz_module name)
  cmake_parse_arguments(A "TEST" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} MODULE ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS})
  set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".so"
    CXX_VISIBILITY_PRESET hidden C_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  if(A_TEST)
    set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/modules)
  else()
    set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${KZ_TOOL_ROOT}/bin)
    install(TARGETS ${name} LIBRARY DESTINATION bin)
  endif()
endfunction()

# kz_aid(name SOURCES ... [DEPS ...]): a build or test aid, not installed.
function(kz_aid name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/aids)
endfunction()

# kz_test(name SOURCES ... [DEPS ...]): the GoogleTest program of a module.
# It runs in its own scratch folder with the tool root, the module's test data
# and a private registry named in its environment.
function(kz_test name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  set(scratch ${KZ_TEST_SCRATCH}/${name})
  file(MAKE_DIRECTORY ${scratch})
  add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${scratch})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT
    "KVTOOL=${KZ_TOOL_ROOT};KZ_TEST_DATA=${CMAKE_CURRENT_SOURCE_DIR}/tests/data;KZ_AIDS=${CMAKE_BINARY_DIR}/aids;KZSUITE_REGISTRY=${scratch}/registry;KVLANG=")
endfunction()

# kz_message_files(): message files compiled by msgc into the tool root.
include(${PROJECT_SOURCE_DIR}/tools/msgc/kz_message_files.cmake)
