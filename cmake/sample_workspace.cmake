# The bundled sample in the tool root (sample/kzdemo): its sources and setup
# file copied, its workspace and project made by the project model itself
# (the aid prjmodel), so that the IDE opens them as its own files: chip
# QC44010, the members vect.asm (linked first), main.asm and sum.asm, the
# reset vector at the word the chip's reset reads (0x000FFFFC), the code in
# the ROM, the data in the RAM, the load module demo.abs with debug
# information.
#   cmake -DPRJMODEL=FILE -DROOT=TOOLROOT -DSRC=samples/kzdemo -DSCRATCH=DIR -P sample_workspace.cmake
foreach(v PRJMODEL ROOT SRC SCRATCH)
  if(NOT ${v})
    message(FATAL_ERROR "sample_workspace.cmake: ${v} is not set")
  endif()
endforeach()
set(dest ${ROOT}/sample/kzdemo)
file(REMOVE_RECURSE ${dest} ${SCRATCH})
file(MAKE_DIRECTORY ${dest} ${SCRATCH})
file(COPY ${SRC}/ DESTINATION ${dest})
file(WRITE ${SCRATCH}/kzdemo.script
  "ws-create ${dest} kzdemo\n"
  "ws-new ${dest} kzdemo QC44010 ${ROOT}/lib/604/604.csv\n"
  "add vect.asm\n"
  "add main.asm\n"
  "add sum.asm\n"
  "edit section 0x000FFFFC VECT\n"
  "edit section 0x00001000 P\n"
  "edit section 0x00400000 \"D\\tB\"\n"
  "target demo.abs\n"
  "save\n"
  "ws-close\n")
# The model's settings go to a registry of its own; the CPU information
# file is named relative to the tool root. The folders the files store (read
# back only to tell a moved workspace) name no folder of the build: the
# sample's parent stands as drive C, so they read "C:\kzdemo\", as in a
# sample made elsewhere; the tool root is copied (installed) and the sample
# from there.
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env KVTOOL=${ROOT} KZSUITE_REGISTRY=${SCRATCH}/registry "KZSUITE_DRIVES=C=${ROOT}/sample"
          ${PRJMODEL} run ${SCRATCH}/kzdemo.script
  WORKING_DIRECTORY ${SCRATCH}
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR out MATCHES "error:|result 0" OR NOT EXISTS ${dest}/kzdemo.wsp)
  message(FATAL_ERROR "the sample's workspace could not be made:\n${out}${err}")
endif()
# Of the option files the model's save wrote, those that name a folder of
# the build (the output, map and list files of the linker, librarian and
# converter) go: every build writes them anew. The others name no folder
# and stay; the compiler's kzdemo.opc is the file the source analyser
# imports the project's compiler options from.
file(GLOB options ${dest}/Debug/OPT/*)
string(REPLACE "/" "\\" root_stored "${ROOT}")
foreach(option ${options})
  file(READ ${option} text)
  string(FIND "${text}" "${ROOT}" at)
  string(FIND "${text}" "${root_stored}" at_stored)
  if(NOT at EQUAL -1 OR NOT at_stored EQUAL -1)
    file(REMOVE ${option})
  endif()
endforeach()
if(NOT EXISTS ${dest}/Debug/OPT/kzdemo.opc)
  message(FATAL_ERROR "the model's save left no compiler option file Debug/OPT/kzdemo.opc")
endif()
# The setup file that names the simulator, the configuration's current one
# (the new project's configuration folder is made afresh).
file(COPY ${SRC}/Debug/kzdemo.sup DESTINATION ${dest}/Debug)
file(REMOVE_RECURSE ${SCRATCH})
