# The tools audit: zib (its program run, and a build made with -pg where there is one), the case
# suite and, where Debian's googletest sources are installed, googletest, each tool judged
# against the compiler's calls, the generator's results from its own audits beside them.
set(arguments --tools --name zib --compile-commands ${DATABASE})
if(WINDOWS_DATABASE)
  list(APPEND arguments --compile-commands ${WINDOWS_DATABASE})
endif()
list(APPEND arguments --source-root ${SOURCE_ROOT} --program ${PROGRAM})
if(PROFILED)
  list(APPEND arguments --profiled-program ${PROFILED})
endif()
list(APPEND arguments --suite ${CASES})
if(EXISTS ${GOOGLETEST}/CMakeLists.txt)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${GOOGLETEST} -B ${GOOGLETEST_BUILD}
            -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DCMAKE_BUILD_TYPE=Release
    OUTPUT_QUIET
    RESULT_VARIABLE configured)
  if(NOT configured EQUAL 0)
    message(FATAL_ERROR "callgraph_tools: googletest's CMake failed in ${GOOGLETEST_BUILD}")
  endif()
  list(APPEND arguments --name googletest
       --compile-commands ${GOOGLETEST_BUILD}/compile_commands.json
       --source-root ${GOOGLETEST}/googletest)
else()
  message(STATUS "callgraph_tools: ${GOOGLETEST} is not there (apt-get install googletest): zib and the suite only")
endif()
list(APPEND arguments --generator-out zib=${ZIB_RESULTS} --generator-out suite=${SUITE_RESULTS}
     --generator-out googletest=${GOOGLETEST_RESULTS} --out ${OUT})
execute_process(COMMAND ${REPORT} ${arguments} RESULT_VARIABLE audited)
if(NOT audited EQUAL 0)
  message(FATAL_ERROR "callgraph_tools: callgraph_report exited with ${audited}")
endif()
