# The profile runs of the assembler (cmake -P): the counting objasm on the
# two generated sources of the benchmark (its mixed one and a compiler's),
# plain, with a listing and with debug information, its
# counts left in DIR/counts (those of earlier runs removed first, since the
# counting code adds to the files it finds).
#   cmake -DDIR=... -DGEN=objasm_bench_gen -DASM=counting-objasm -DTOOL_ROOT=... -P profile_runs.cmake
file(REMOVE_RECURSE ${DIR}/counts ${DIR}/work)
file(MAKE_DIRECTORY ${DIR}/work)
# Both shapes of the benchmark: its own mixed source and a compiler's.
foreach(shape mixed compiled)
  set(shape_flag)
  if(shape STREQUAL "compiled")
    set(shape_flag -compiled)
  endif()
  execute_process(COMMAND ${GEN} ${shape_flag} ${shape}.asm host.s 60000 WORKING_DIRECTORY ${DIR}/work
    OUTPUT_QUIET RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "profile runs: the source generator failed (${rc})")
  endif()
  foreach(opts "" "-l" "-g")
    separate_arguments(args UNIX_COMMAND "${opts}")
    execute_process(COMMAND ${CMAKE_COMMAND} -E env KVTOOL=${TOOL_ROOT} TMP=${DIR}/work
        --unset=KVLANG --unset=OPT604 --unset=OPT_OBJASM --unset=INC604 --unset=MSG604
        ${ASM} -Xdof -cpu QC44010 ${args} ${shape}.asm
      WORKING_DIRECTORY ${DIR}/work OUTPUT_QUIET ERROR_QUIET RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "profile runs: objasm ${opts} on the ${shape} source failed (${rc})")
    endif()
  endforeach()
endforeach()
file(GLOB_RECURSE counts ${DIR}/counts/*.gcda)
if(NOT counts)
  message(FATAL_ERROR "profile runs: no counts in ${DIR}/counts")
endif()
file(REMOVE_RECURSE ${DIR}/work)
