# The libFuzzer build kept building: configures the tree with clang and
# KZ_FUZZ=ON in a folder of its own, builds every fuzz target there (files
# one by one, as that build compiles them, so a declaration or header that
# a unity batch supplied is missed here too), and replays each target's
# corpus. At -O0 without debug information, so that it costs a build step
# of the suite's tests rather than a sanitizer build; the sanitizers stay.
#   cmake -DSRC=<tree> -DBIN=<folder> [-DJOBS=N] -P fuzz_check.cmake
cmake_minimum_required(VERSION 3.20)
foreach(v SRC BIN)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "fuzz_check: ${v} is not set")
  endif()
endforeach()
if(NOT DEFINED JOBS)
  cmake_host_system_information(RESULT JOBS QUERY NUMBER_OF_LOGICAL_CORES)
endif()
find_program(CLANG clang)
find_program(CLANGXX clang++)
if(NOT CLANG OR NOT CLANGXX)
  message(FATAL_ERROR "fuzz_check: clang is not installed (tools/setup installs it)")
endif()

# Each target and the corpus it replays; a target without a kept corpus
# runs a fixed number of inputs from a fixed seed.
set(targets
  kz_settings_registry_fuzzer=platform/settings/fuzz/corpus
  kz_settings_ini_fuzzer=platform/settings/fuzz/ini_corpus
  kz_dbgengine_reader_fuzzer=debugger/engine/tests/data/fuzz
  kz_cmdline_fuzzer=debugger/cmdlang/tests/data/fuzz/cmdline
  kz_dbgcore_setup_fuzzer=debugger/core/tests/data/fuzz-setup
  kz_prjmodel_prj_fuzzer=project/model/fuzz/corpus/prj
  kz_prjmodel_wsp_fuzzer=project/model/fuzz/corpus/wsp
  kz_prjmodel_dat_fuzzer=project/model/fuzz/corpus/dat
  kz_omf_read_fuzzer=toolchain/support/omf/tests/data/fuzz
  kz_demangle_fuzz=toolchain/support/demangle/tests/data/corpus
  kz_edfiles_load_fuzzer=ide/editor/files/fuzz/corpus
  kz_flowscan_fuzzer=analysis/tools/fuzz/corpus/flowscan
  kz_stackcalc_fuzzer=analysis/tools/fuzz/corpus/stackcalc
  kz_ilconv_fuzzer=analysis/frontend/fuzz/corpus/ilconv
  kz_chkdrive_options_fuzzer=analysis/frontend/fuzz/corpus/chkdrive_options
  kz_chkdrive_report_fuzzer=analysis/frontend/fuzz/corpus/chkdrive_report
  kz_srcfront_options_fuzzer=analysis/frontend/fuzz/corpus/srcfront_options
  kz_ramlog_fuzzer=
  kz_anamodel_fuzzer=)

set(names)
foreach(t ${targets})
  string(REGEX REPLACE "=.*" "" name "${t}")
  list(APPEND names ${name})
endforeach()

if(NOT EXISTS ${BIN}/build.ninja)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env CC=${CLANG} CXX=${CLANGXX}
            ${CMAKE_COMMAND} -S ${SRC} -B ${BIN} -G Ninja -DKZ_FUZZ=ON -DCMAKE_BUILD_TYPE=None
            "-DCMAKE_C_FLAGS=-O0" "-DCMAKE_CXX_FLAGS=-O0"
    RESULT_VARIABLE r)
  if(NOT r EQUAL 0)
    message(FATAL_ERROR "fuzz_check: the configure with clang failed")
  endif()
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BIN} -j ${JOBS} --target ${names} RESULT_VARIABLE r)
if(NOT r EQUAL 0)
  message(FATAL_ERROR "fuzz_check: the fuzz targets do not build with clang")
endif()

set(failed)
foreach(t ${targets})
  string(REGEX REPLACE "=.*" "" name "${t}")
  string(REGEX REPLACE "^[^=]*=" "" corpus "${t}")
  set(program ${BIN}/fuzz/${name})
  if(NOT EXISTS ${program})
    list(APPEND failed "${name} (not built)")
    continue()
  endif()
  set(empty ${BIN}/fuzz-check-empty)
  file(MAKE_DIRECTORY ${empty})
  if(corpus STREQUAL "")
    set(args -runs=500 -seed=1 -max_len=4096 ${empty})
  else()
    set(args -runs=0 ${SRC}/${corpus})
  endif()
  execute_process(COMMAND ${program} ${args} RESULT_VARIABLE r OUTPUT_VARIABLE out ERROR_VARIABLE out
                  WORKING_DIRECTORY ${BIN})
  if(NOT r EQUAL 0)
    list(APPEND failed ${name})
    message("${name} ${args}:\n${out}")
  else()
    string(REGEX MATCH "Done [0-9]+ runs[^\n]*" done "${out}")
    message("${name}: ${done}")
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "fuzz_check: failed: ${failed}")
endif()
