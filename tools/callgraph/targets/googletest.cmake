# The audit on googletest: configures Debian's googletest sources, with their own tests and
# samples (or, with TESTS=OFF, its library alone: one unity unit, gtest-all.cc), for their
# compile database and runs callgraph_report over googletest/. Where the package is missing, it
# says so and does nothing else.
if(NOT EXISTS ${SOURCE}/CMakeLists.txt)
  message(STATUS "callgraph_googletest: ${SOURCE} is not there (apt-get install googletest): nothing to do")
  return()
endif()
if(NOT DEFINED TESTS)
  set(TESTS ON)
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${BUILD} -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
          -DCMAKE_BUILD_TYPE=Release -Dgtest_build_tests=${TESTS} -Dgtest_build_samples=${TESTS}
  OUTPUT_QUIET
  RESULT_VARIABLE configured)
if(NOT configured EQUAL 0)
  message(FATAL_ERROR "callgraph_googletest: googletest's CMake failed in ${BUILD}")
endif()
# With FETCH and NEWEST, the generator's newest release beside the distribution's, where it can
# be had.
set(generators)
if(FETCH)
  execute_process(COMMAND sh ${FETCH} ${NEWEST} OUTPUT_VARIABLE launcher
                  OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE fetched)
  if(fetched EQUAL 0 AND EXISTS "${launcher}")
    set(generators --generator doxygen --generator ${launcher})
  endif()
endif()
execute_process(
  COMMAND ${REPORT} --compile-commands ${BUILD}/compile_commands.json
          --source-root ${SOURCE}/googletest --out ${OUT} --only ${CONFIGURATIONS} ${generators}
  RESULT_VARIABLE audited)
if(NOT audited EQUAL 0)
  message(FATAL_ERROR "callgraph_googletest: callgraph_report exited with ${audited}")
endif()
