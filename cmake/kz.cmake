# Build helpers shared by every module: libraries, tool-root programs, test
# programs and test aids, so that each module's CMakeLists stays a few lines.

set(KZ_TOOL_ROOT ${CMAKE_BINARY_DIR}/kvtool)
# The test aids' tool root: the builds of the modules that carry the probe's
# entries, beside links to the real tool root's files (ideprobe lays them).
set(KZ_PROBE_ROOT ${CMAKE_BINARY_DIR}/aids/proberoot)
set(KZ_TEST_SCRATCH ${CMAKE_BINARY_DIR}/test-scratch)
file(MAKE_DIRECTORY ${KZ_TOOL_ROOT}/bin ${KZ_TOOL_ROOT}/lib/604 ${KZ_TOOL_ROOT}/include ${KZ_TOOL_ROOT}/sample)
# The folders of the tool root that hold no built file install too:
# include/ (the assembler's default include folder) empty.
install(DIRECTORY DESTINATION include)

# The build's cost (CI has two cores): debug information without the
# variable-tracking pass of optimised code, which costs a fifth of a
# compile and only sharpens where a variable lives between statements.
# GCC's collector first runs when its heap reaches 128 MB, then each time
# the heap has doubled; a unity batch allocates several times that, so
# starting at 256 MB spares a run for a little more memory.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-fno-var-tracking-assignments
    --param=ggc-min-heapsize=262144)
endif()

# GCC 12 reports false overlaps and overruns in inlined std::string and
# fixed-array copies where it inlines most (-O3, and -O2 with the string's
# code from a precompiled header): the targets concerned go without them.
set(KZ_GCC_STRING_COPY_QUIET -Wno-array-bounds -Wno-restrict -Wno-stringop-overflow -Wno-stringop-overread)

# Production code carries line tables only (-g1): a backtrace names every
# function, inlined ones too, with its file and line, and a breakpoint
# goes by line or function. What goes is the description of types and
# variables, an eighth of a compile; at -O2 without variable-tracking
# assignments many variables show as optimised out anyway.
# KZ_FULL_DEBUG_INFO=ON (or a Debug build) brings it back for a session
# in a debugger.
option(KZ_FULL_DEBUG_INFO "Production code with full debug information" OFF)
if(NOT KZ_FULL_DEBUG_INFO)
  foreach(lang C CXX)
    string(REGEX REPLACE "(^| )-g( |$)" "\\1-g1\\2" CMAKE_${lang}_FLAGS_RELWITHDEBINFO
      "${CMAKE_${lang}_FLAGS_RELWITHDEBINFO}")
  endforeach()
endif()

# Linking with lld (Debian's lld, in tools/setup) when it is there: it
# does what this tree asks of a linker in a fraction of GNU ld's time.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld KZ_HAVE_LLD)
if(KZ_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# Production code, fakes, aids and test programs are built as unity batches
# (KZ_UNITY_BATCH files compiled as one): the files of a library share its
# headers, the standard library's and Qt's, whose parsing is most of a
# compile, and a batch parses them once; kz_speed code too, whose -O3
# compiles cost most (a batch inlines across its files, never less than
# one file alone). The simulators' cores, at -O3 of their own, stay one
# object per file, so that what their benchmarks measure is compiled as
# before. A file whose local names clash
# with another file of its batch is kept apart by naming it in
# KZ_UNITY_APART (its path from the top of the tree); a file with options
# of its own is kept apart by CMake itself. KZ_UNITY=OFF builds every file
# alone (to check that each file includes what it uses).
option(KZ_UNITY "Build libraries, modules and programs as unity batches" ON)
set(KZ_UNITY_BATCH 16 CACHE STRING "Files per unity batch (0: one batch per target)")
set(KZ_UNITY_APART
  platform/ui/src/lockkeys.cpp  # Xlib's macros
)
function(_kz_unity t)
  set_property(GLOBAL APPEND PROPERTY KZ_UNITY_TARGETS ${t})
endfunction()
function(_kz_unity_finish)
  if(NOT KZ_UNITY OR KZ_FUZZ)
    return()
  endif()
  get_property(targets GLOBAL PROPERTY KZ_UNITY_TARGETS)
  foreach(t ${targets})
    get_target_property(opts ${t} COMPILE_OPTIONS)
    get_target_property(speed ${t} KZ_SPEED)
    if(opts MATCHES "(^|;)-O3(;|$)" AND NOT speed)
      continue()
    endif()
    set_target_properties(${t} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${KZ_UNITY_BATCH})
    # In a batch every file is an included one, so GCC takes a class of a
    # file that holds a member of that file's local type for one of a
    # header's.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${t} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
    endif()
    get_target_property(dir ${t} SOURCE_DIR)
    get_target_property(srcs ${t} SOURCES)
    set(apart "")
    foreach(s ${srcs})
      if(NOT s MATCHES "\\.cpp$")
        continue()
      endif()
      get_filename_component(abs ${s} ABSOLUTE BASE_DIR ${dir})
      file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${abs})
      if(rel IN_LIST KZ_UNITY_APART)
        set_property(SOURCE ${abs} TARGET_DIRECTORY ${t} PROPERTY SKIP_UNITY_BUILD_INCLUSION ON)
        list(APPEND apart ${abs})
      endif()
    endforeach()
    _kz_qt_pch(${t} "${apart}")
  endforeach()
endfunction()

# Qt's headers are most of the parsing of a unit that uses them, and a
# unity batch shares them only among its own files. Every target that links
# Qt (the test programs have theirs already) reuses one precompiled header
# of its kind, made once by a carrier at that kind's options: production or
# test code, and a program, a library or a module (position-independent
# code and hidden visibility change what a header compiles to). A file kept
# apart that includes no Qt header goes without (Qt's keyword macros would
# meet its own names). -Winvalid-pch says when a target's options stray
# from its carrier's.
set(KZ_QT_PCH_HEADERS <QApplication> <QWidget> <QDialog> <QMdiArea> <QPushButton> <QLabel>
  <QLineEdit> <QCheckBox> <QComboBox> <QListWidget> <QPlainTextEdit> <QMenu> <QBoxLayout> <QKeyEvent>
  <QPainter> <QTimer> <QString> <string> <vector> <map> <memory> <functional> <algorithm>)
function(_kz_qt_pch t apart)
  get_target_property(pch ${t} PRECOMPILE_HEADERS)
  get_target_property(reuse ${t} PRECOMPILE_HEADERS_REUSE_FROM)
  get_target_property(srcs ${t} SOURCES)
  get_target_property(opts ${t} COMPILE_OPTIONS)
  if(pch OR reuse OR srcs MATCHES "\\.c(;|$)" OR opts MATCHES "(^|;)-O0(;|$)")
    return()
  endif()
  _kz_links_qt(${t} ${t} qt)
  if(NOT qt)
    return()
  endif()
  get_target_property(type ${t} TYPE)
  get_target_property(test ${t} KZ_TEST_CODE)
  if(test)
    set(kind test)
  else()
    set(kind prod)
  endif()
  get_target_property(visibility ${t} CXX_VISIBILITY_PRESET)
  if(type STREQUAL "EXECUTABLE")
    string(APPEND kind _program)
  elseif(type STREQUAL "MODULE_LIBRARY" OR (type STREQUAL "OBJECT_LIBRARY" AND visibility STREQUAL "hidden"))
    # A module's objects built apart compile as the module's own.
    set(type MODULE_LIBRARY)
    string(APPEND kind _module)
  else()
    string(APPEND kind _library)
  endif()
  set(carrier kz_qt_pch_${kind})
  if(NOT TARGET ${carrier})
    if(type STREQUAL "EXECUTABLE")
      add_executable(${carrier} EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/cmake/kz_pch.cpp)
      set_target_properties(${carrier} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/pch)
    else()
      add_library(${carrier} STATIC EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/cmake/kz_pch.cpp)
      set_target_properties(${carrier} PROPERTIES ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/pch)
    endif()
    if(type STREQUAL "MODULE_LIBRARY")
      set_target_properties(${carrier} PROPERTIES
        CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
    endif()
    target_link_libraries(${carrier} PRIVATE Qt6::Widgets)
    if(test)
      target_compile_options(${carrier} PRIVATE ${KZ_TEST_OPTIONS})
    endif()
    target_precompile_headers(${carrier} PRIVATE ${KZ_QT_PCH_HEADERS})
  endif()
  target_precompile_headers(${t} REUSE_FROM ${carrier})
  target_compile_options(${t} PRIVATE -Winvalid-pch)
  # Optimised, GCC 12 reports std::string's inlined copies from a
  # precompiled header as overruns (parsed from the header they are quiet).
  if(NOT test AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${t} PRIVATE ${KZ_GCC_STRING_COPY_QUIET})
  endif()
  foreach(abs ${apart})
    file(STRINGS ${abs} qt_includes REGEX "^#include <Q")
    if(NOT qt_includes)
      set_property(SOURCE ${abs} TARGET_DIRECTORY ${t} PROPERTY SKIP_PRECOMPILE_HEADERS ON)
    endif()
  endforeach()
endfunction()
cmake_language(DEFER CALL _kz_unity_finish)

# kz_library(name SOURCES ... [DEPS ...] [SHARED]): static library with
# include/ public. SHARED: one shared library in the tool root's bin/ (beside
# the modules that load it), for state that a program and its run-time
# modules must hold once.
function(kz_library name)
  cmake_parse_arguments(A "SHARED" "" "SOURCES;DEPS" ${ARGN})
  if(A_SHARED)
    add_library(${name} SHARED ${A_SOURCES})
    set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${KZ_TOOL_ROOT}/bin
      INSTALL_RPATH "$ORIGIN" BUILD_WITH_INSTALL_RPATH ON)
    install(TARGETS ${name} LIBRARY DESTINATION bin)
  else()
    add_library(${name} STATIC ${A_SOURCES})
  endif()
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
  target_link_libraries(${name} PUBLIC ${A_DEPS})
  _kz_unity(${name})
  # A library of fakes keeps the build type's optimisation (the bench aids
  # drive the code they measure through it), with line tables only.
  if(name MATCHES "_fakes$")
    target_compile_options(${name} PRIVATE -g1)
  endif()
endfunction()

# kz_speed(target ...): code whose speed is measured against its peers
# (the assembler's passes): -O3. No link-time optimisation: measured on
# bench/asm it saved 1 to 5 % of the instructions and no time beyond the
# machine's noise, for the price of a second compile of every file and a
# long link. (GCC's forms; another compiler, such as the fuzz build's
# clang, builds them plainly.)
function(kz_speed)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    return()
  endif()
  foreach(t ${ARGN})
    set_target_properties(${t} PROPERTIES KZ_SPEED ON)
    target_compile_options(${t} PRIVATE -O3 -fno-semantic-interposition ${KZ_GCC_STRING_COPY_QUIET})
  endforeach()
endfunction()

# Test code (GoogleTest programs, test modules, fake programs and test aids) is
# built for debugging, not speed: -Og with line tables only (-g1: enough for
# a backtrace and a breakpoint by line, at a fraction of full debug
# information's compile time), and -O0 for a file that is only a fixture (a
# name with "fixture", a fake program). Production code keeps the build
# type's options.
set(KZ_TEST_OPTIONS -Og -g1)
set(KZ_FIXTURE_OPTIONS -O0 -g1)
function(_kz_test_code t)
  target_compile_options(${t} PRIVATE ${KZ_TEST_OPTIONS})
  set_target_properties(${t} PROPERTIES KZ_TEST_CODE ON)
  get_target_property(srcs ${t} SOURCES)
  foreach(s ${srcs})
    get_filename_component(n ${s} NAME)
    if(n MATCHES "fixture")
      # Only in test code: a bench aid may build the same file. The test
      # programs' precompiled headers are made at the test options, so such
      # a file parses its headers itself.
      set_property(SOURCE ${s} APPEND PROPERTY COMPILE_OPTIONS
        "$<$<BOOL:$<TARGET_PROPERTY:KZ_TEST_CODE>>:${KZ_FIXTURE_OPTIONS}>")
      set_property(SOURCE ${s} PROPERTY SKIP_PRECOMPILE_HEADERS ON)
    endif()
  endforeach()
endfunction()

# The precompiled headers of the test programs: GoogleTest and the standard
# headers most test units include, compiled once by a carrier program and
# reused by every test program of the same kind (one carrier for plain
# tests, one for those that link Qt, whose options differ). A test
# program's own macros keep them valid while the headers do not use them;
# so QtTest stays out: its options name each test program's folder. A
# program whose options do not match is told so by -Winvalid-pch.
set(KZ_TEST_PCH_HEADERS <gtest/gtest.h> <gmock/gmock.h>
  <string> <string_view> <vector> <map> <set> <unordered_map> <memory> <functional>
  <algorithm> <filesystem> <fstream> <sstream> <iostream> <cstring> <cstdio> <cstdlib> <cstdint>)
set(KZ_TEST_PCH_QT_HEADERS <QApplication> <QWidget> <QMainWindow> <QDialog> <QDockWidget> <QToolBar>
  <QPushButton> <QLineEdit> <QComboBox> <QCheckBox> <QLabel> <QPlainTextEdit> <QBoxLayout> <QMenu>
  <QAction> <QKeyEvent> <QTimer> <QString>)
function(_kz_test_pch t)
  if(CMAKE_VERSION VERSION_LESS 3.16 OR KZ_FUZZ)
    return()
  endif()
  _kz_links_qt(${t} ${t} qt)
  if(qt)
    set(carrier kz_test_pch_qt)
    set(headers ${KZ_TEST_PCH_HEADERS} ${KZ_TEST_PCH_QT_HEADERS})
    set(libs Qt6::Widgets)
  else()
    set(carrier kz_test_pch)
    set(headers ${KZ_TEST_PCH_HEADERS})
    set(libs "")
  endif()
  if(NOT TARGET ${carrier})
    add_executable(${carrier} EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/cmake/kz_pch.cpp)
    target_link_libraries(${carrier} PRIVATE ${libs} GTest::gtest GTest::gtest_main GTest::gmock)
    target_compile_options(${carrier} PRIVATE ${KZ_TEST_OPTIONS})
    target_precompile_headers(${carrier} PRIVATE ${headers})
    set_target_properties(${carrier} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/pch)
  endif()
  target_precompile_headers(${t} REUSE_FROM ${carrier})
endfunction()

# kz_program(name SOURCES ... [DEPS ...]): a program of the tool root (bin/).
function(kz_program name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KZ_TOOL_ROOT}/bin BUILD_WITH_INSTALL_RPATH ON)
  _kz_unity(${name})
  install(TARGETS ${name} RUNTIME DESTINATION bin)
endfunction()

# kz_module(name SOURCES ... [DEPS ...] [TEST]): a module loaded at run time
# by name, bin/NAME.so in the tool root (TEST: a test fake, made in
# build/tests/modules and not installed). Only what the sources mark with
# default visibility is exported.
# kz_module(name [TEST] [PROBE file] SOURCES ... [DEPS ...]): a loadable
# module. TEST: a fake, in tests/modules. PROBE: the test aids' build of the
# shipped module named file, the module's own code with the probe's entries
# added, in the probe root's bin (never installed).
# EXPORTS list: a shipped module's list of entries (NAME.exports beside it),
# which kz_exports makes its version script.
function(kz_module name)
  cmake_parse_arguments(A "TEST" "PROBE;EXPORTS" "SOURCES;DEPS" ${ARGN})
  add_library(${name} MODULE ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS})
  _kz_unity(${name})
  set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".so"
    CXX_VISIBILITY_PRESET hidden C_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  if(A_TEST)
    _kz_test_code(${name})
    set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/modules)
  elseif(A_PROBE)
    set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${KZ_PROBE_ROOT}/bin OUTPUT_NAME ${A_PROBE}
      INSTALL_RPATH "$ORIGIN/../../../kvtool/bin" BUILD_WITH_INSTALL_RPATH ON)
  else()
    if(NOT A_EXPORTS)
      message(FATAL_ERROR "kz_module(${name}): a shipped module needs its list of entries (EXPORTS ${name}.exports)")
    endif()
    set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${KZ_TOOL_ROOT}/bin BUILD_WITH_INSTALL_RPATH ON)
    kz_exports(${name} ${A_EXPORTS})
    install(TARGETS ${name} LIBRARY DESTINATION bin)
  endif()
endfunction()

# kz_exports(target list): a shipped module's dynamic symbol table is its list
# of entries (one name a line, "#" comments) and nothing else: the list is
# made the version script, so no C++ name of the libraries it is made of, nor
# a template the compiler instantiated, is exported (weak symbols of a shared
# object could be interposed by another module's copy). The list and the
# script go to build/exports, where the modules' export test reads them.
function(kz_exports target list)
  get_filename_component(abs ${list} ABSOLUTE)
  get_filename_component(module ${abs} NAME_WE)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${abs})
  file(STRINGS ${abs} lines)
  set(names "")
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    if(line AND NOT line MATCHES "^#")
      string(APPEND names "    ${line};\n")
    endif()
  endforeach()
  set(map ${CMAKE_BINARY_DIR}/exports/${module}.map)
  file(CONFIGURE OUTPUT ${map} CONTENT "{\n  global:\n${names}  local: *;\n};\n")
  configure_file(${abs} ${CMAKE_BINARY_DIR}/exports/${module}.list COPYONLY)
  target_link_options(${target} PRIVATE -Wl,--version-script=${map} -Wl,--no-undefined-version)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${map})
endfunction()

# kz_aid(name SOURCES ... [DEPS ...]): a build or test aid, not installed.
function(kz_aid name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS})
  # The shared UI library of the build's tool root, found from the aid's own
  # place, so that the build folder works wherever it is copied.
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/aids
    INSTALL_RPATH "$ORIGIN/../kvtool/bin" BUILD_WITH_INSTALL_RPATH ON)
  _kz_unity(${name})
  # A fake program is only a fixture; a bench aid (and the generator of a
  # bench's input) keeps the build type's options, since it is measured.
  if(name MATCHES "^fake_")
    target_compile_options(${name} PRIVATE ${KZ_FIXTURE_OPTIONS})
  elseif(NOT name MATCHES "bench")
    _kz_test_code(${name})
  endif()
endfunction()

# Test programs are unity batches too (see KZ_UNITY above): the files of a
# test program share GoogleTest's and the module's headers and templates,
# which a batch compiles once. A batch runs its files' tests in another
# order, so a test must not depend on the state that earlier tests leave;
# a program named in KZ_UNITY_TESTS_APART is built file by file.
set(KZ_UNITY_TESTS_APART)

# kz_test(name SOURCES ... [DEPS ...]): the GoogleTest program of a module.
# It runs in its own scratch folder with the tool root, the module's test data,
# a private registry and a scope of its own for named events (so that test runs
# of two build trees never share an event) named in its environment.
function(kz_test name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  _kz_test_code(${name})
  _kz_test_pch(${name})
  if(NOT name IN_LIST KZ_UNITY_TESTS_APART)
    _kz_unity(${name})
  endif()
  set(scratch ${KZ_TEST_SCRATCH}/${name})
  file(MAKE_DIRECTORY ${scratch})
  add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${scratch})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT
    "KVTOOL=${KZ_TOOL_ROOT};KZ_TEST_DATA=${CMAKE_CURRENT_SOURCE_DIR}/tests/data;KZ_AIDS=${CMAKE_BINARY_DIR}/aids;KZSUITE_REGISTRY=${scratch}/registry;XDG_DATA_HOME=${scratch}/data;KZSUITE_EVENT_SCOPE=${scratch};XDG_RUNTIME_DIR=${scratch};KVLANG=")
endfunction()

# kz_message_files(): message files compiled by msgc into the tool root.
include(${PROJECT_SOURCE_DIR}/tools/msgc/kz_message_files.cmake)

# kz_string_tables(FILE...): the UTF-8 string tables of a GUI module
# (NAME.ja.txt, NAME.en.txt), copied into the tool root's lib/strings.
function(kz_string_tables)
  foreach(f ${ARGN})
    get_filename_component(abs ${f} ABSOLUTE)
    get_filename_component(name ${f} NAME)
    configure_file(${abs} ${KZ_TOOL_ROOT}/lib/strings/${name} COPYONLY)
    install(FILES ${abs} DESTINATION lib/strings)
  endforeach()
endfunction()

# kz_check_qt_free(DIR...): stops the configuration when a target defined
# under one of the folders links Qt or the UI framework, directly or through
# other targets. The tool chain, simulators and engines must run without it.
function(_kz_targets_in dir out)
  get_property(t DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(s ${subs})
    _kz_targets_in(${s} more)
    list(APPEND t ${more})
  endforeach()
  set(${out} ${t} PARENT_SCOPE)
endfunction()

function(_kz_links_qt target chain out)
  set(found "")
  set(libs "")
  get_target_property(type ${target} TYPE)
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(l ${target} LINK_LIBRARIES)
    if(l)
      list(APPEND libs ${l})
    endif()
  endif()
  get_target_property(il ${target} INTERFACE_LINK_LIBRARIES)
  if(il)
    list(APPEND libs ${il})
  endif()
  foreach(lib ${libs})
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" lib "${lib}")
    if(lib MATCHES "^Qt[0-9]*::" OR lib MATCHES "(^|/)libQt[0-9]" OR lib STREQUAL "kz_ui" OR lib STREQUAL "kz_ui_driver")
      set(found "${chain} -> ${lib}")
      break()
    endif()
    if(TARGET ${lib} AND NOT lib IN_LIST chain)
      get_target_property(imported ${lib} IMPORTED)
      if(NOT imported)
        _kz_links_qt(${lib} "${chain};${lib}" sub)
        if(sub)
          set(found "${sub}")
          break()
        endif()
      endif()
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

function(kz_check_qt_free)
  foreach(dir ${ARGN})
    if(NOT EXISTS ${PROJECT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      continue()
    endif()
    _kz_targets_in(${PROJECT_SOURCE_DIR}/${dir} targets)
    foreach(t ${targets})
      _kz_links_qt(${t} ${t} how)
      if(how)
        string(REPLACE ";" " -> " how "${how}")
        message(FATAL_ERROR "kzsuite: ${dir} must not link Qt, but ${how}")
      endif()
    endforeach()
  endforeach()
endfunction()
