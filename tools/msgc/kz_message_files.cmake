# kz_message_files(STEM stem TABLE table [LAYOUT layout] [ROOT dir]
#                  [FOLDER folder] [NO_INSTALL])
#
# Compiles a UTF-8 message table with msgc at build time into the message
# files <ROOT>/<FOLDER>/<stem>_a.msg and _e.msg (as part of ALL) and installs
# them to <FOLDER>. ROOT defaults to the tool root of the build, FOLDER to
# lib/604, LAYOUT to tool. The custom target is named kz_msgfiles_<stem>;
# the variable <stem>_MSG_FILES receives the generated paths.
include_guard(GLOBAL)

function(kz_message_files)
  cmake_parse_arguments(A "NO_INSTALL" "STEM;TABLE;LAYOUT;ROOT;FOLDER" "" ${ARGN})
  if(NOT A_STEM OR NOT A_TABLE)
    message(FATAL_ERROR "kz_message_files needs STEM and TABLE")
  endif()
  if(NOT A_LAYOUT)
    set(A_LAYOUT tool)
  endif()
  if(NOT A_ROOT)
    set(A_ROOT ${KZ_TOOL_ROOT})
  endif()
  if(NOT DEFINED A_FOLDER)
    set(A_FOLDER lib/604)
  endif()
  get_filename_component(table ${A_TABLE} ABSOLUTE)
  set(dir ${A_ROOT}/${A_FOLDER})
  set(outputs ${dir}/${A_STEM}_a.msg ${dir}/${A_STEM}_e.msg)
  add_custom_command(
    OUTPUT ${outputs}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND $<TARGET_FILE:msgc> --layout ${A_LAYOUT} ${table} ${dir}/${A_STEM}
    DEPENDS msgc ${table}
    COMMENT "Compiling message table ${A_STEM}"
    VERBATIM)
  add_custom_target(kz_msgfiles_${A_STEM} ALL DEPENDS ${outputs})
  if(NOT A_NO_INSTALL)
    install(FILES ${outputs} DESTINATION ${A_FOLDER})
  endif()
  set(${A_STEM}_MSG_FILES ${outputs} PARENT_SCOPE)
endfunction()
