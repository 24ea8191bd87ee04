# Runs callgraph_report (REPORT) with ARGS ('|' between them) under the distribution's generator
# and, where FETCH can make it available in NEWEST, the generator's newest release beside it.
# Where the newest cannot be had, the script says why in one line and the audit runs with the
# distribution's alone.
string(REPLACE "|" ";" arguments "${ARGS}")
set(generators --generator doxygen)
execute_process(COMMAND sh ${FETCH} ${NEWEST} OUTPUT_VARIABLE launcher
                OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE fetched)
if(fetched EQUAL 0 AND EXISTS "${launcher}")
  list(APPEND generators --generator ${launcher})
endif()
execute_process(COMMAND ${REPORT} ${arguments} ${generators} RESULT_VARIABLE audited)
if(NOT audited EQUAL 0)
  message(FATAL_ERROR "callgraph_report exited with ${audited}")
endif()
