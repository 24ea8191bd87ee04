# callgraph_add_docs(<target> DOXYFILE <file> [COMPILE_COMMANDS <file>] [CORRECT] [ADVISE]
#                    [OUT <dir>] [FAIL_UNDER <figure>] [WORKING_DIRECTORY <dir>]
#                    [TRUTH_LAUNCHER <command>...])
#
# A target that audits the call and caller graphs the Doxyfile draws against the compiler's call
# graph of this build, and with CORRECT writes the documentation again with true graphs, into
# OUT/doxyfile/corrected/. As doxygen_add_docs() does, it runs where the Doxyfile's relative
# paths are taken from (WORKING_DIRECTORY, default CMAKE_CURRENT_SOURCE_DIR) and writes into the
# build tree (OUT, default CMAKE_CURRENT_BINARY_DIR/<target>), never into the source tree. It
# runs on every build of it; each unit's truth is kept in OUT/cache, so a build with nothing
# changed compiles no unit again; TRUTH_LAUNCHER (distcc) sends its compiles to a farm. Exit statuses 0 and 1 (a part not judged) end the target
# well; 2 (nothing judged) and 3 (below FAIL_UNDER) fail it.
set(_callgraph_report_run "${CMAKE_CURRENT_LIST_DIR}/CallgraphReportRun.cmake")

function(callgraph_add_docs target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "CORRECT;ADVISE" "DOXYFILE;COMPILE_COMMANDS;OUT;FAIL_UNDER;WORKING_DIRECTORY"
                        "TRUTH_LAUNCHER")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "callgraph_add_docs(${target}): unknown arguments: ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT arg_DOXYFILE)
    message(FATAL_ERROR "callgraph_add_docs(${target}): DOXYFILE <file> is needed")
  endif()
  if(NOT arg_WORKING_DIRECTORY)
    set(arg_WORKING_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}")
  endif()
  get_filename_component(doxyfile "${arg_DOXYFILE}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  if(NOT arg_COMPILE_COMMANDS)
    if(NOT CMAKE_EXPORT_COMPILE_COMMANDS)
      message(FATAL_ERROR "callgraph_add_docs(${target}): the audit reads the build's compile database: "
                          "set CMAKE_EXPORT_COMPILE_COMMANDS to ON (or give COMPILE_COMMANDS <file>)")
    endif()
    set(arg_COMPILE_COMMANDS "${CMAKE_BINARY_DIR}/compile_commands.json")
  endif()
  get_filename_component(database "${arg_COMPILE_COMMANDS}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_BINARY_DIR}")
  if(NOT arg_OUT)
    set(arg_OUT "${CMAKE_CURRENT_BINARY_DIR}/${target}")
  endif()
  get_filename_component(out "${arg_OUT}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_BINARY_DIR}")
  cmake_path(IS_PREFIX CMAKE_SOURCE_DIR "${out}" NORMALIZE in_sources)
  cmake_path(IS_PREFIX CMAKE_BINARY_DIR "${out}" NORMALIZE in_build)
  if(in_sources AND NOT in_build)
    message(FATAL_ERROR "callgraph_add_docs(${target}): OUT ${out} is in the source tree; give a folder of the build tree")
  endif()
  set(arguments --compile-commands "${database}" --doxyfile "${doxyfile}" --out "${out}")
  if(arg_CORRECT)
    list(APPEND arguments --correct)
  endif()
  if(arg_ADVISE)
    list(APPEND arguments --advise)
  endif()
  if(DEFINED arg_FAIL_UNDER)
    list(APPEND arguments --fail-under "${arg_FAIL_UNDER}")
  endif()
  if(arg_TRUTH_LAUNCHER)
    list(JOIN arg_TRUTH_LAUNCHER " " launcher)
    list(APPEND arguments --truth-launcher "${launcher}")
  endif()
  list(JOIN arguments "|" joined)
  add_custom_target(${target}
    COMMAND ${CMAKE_COMMAND} "-DPROGRAM=$<TARGET_FILE:CallgraphReport::callgraph_report>" "-DARGUMENTS=${joined}"
            "-DWORKING_DIRECTORY=${arg_WORKING_DIRECTORY}" -P "${_callgraph_report_run}"
    COMMENT "Auditing the call graphs of ${doxyfile}"
    VERBATIM)
endfunction()
