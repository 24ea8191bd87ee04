# Runs callgraph_report for callgraph_add_docs(): PROGRAM with ARGUMENTS (joined by |), in
# WORKING_DIRECTORY. Its statuses 0 and 1 end well, 2 and 3 fail the build.
string(REPLACE "|" ";" arguments "${ARGUMENTS}")
execute_process(COMMAND "${PROGRAM}" ${arguments} WORKING_DIRECTORY "${WORKING_DIRECTORY}" RESULT_VARIABLE status)
if(status EQUAL 3)
  message(FATAL_ERROR "callgraph_report: a figure fell below FAIL_UNDER (the first line above says which)")
elseif(NOT status EQUAL 0 AND NOT status EQUAL 1)
  message(FATAL_ERROR "callgraph_report ended with status ${status}")
endif()
