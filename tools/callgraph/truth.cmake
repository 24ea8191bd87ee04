# The truth the generator's graphs are held against: zib's units compiled at -O0, so that nothing
# is inlined and every call stays as written, with GCC's call-graph files (-fcallgraph-info) and
# its call-graph dump (-fdump-ipa-cgraph), into ${ZIB_CALLGRAPH_TRUTH_DIR}. The portable and POSIX
# units with the native GCC, the Windows units with mingw-w64's where it is installed.
set(ZIB_CALLGRAPH_TRUTH_DIR ${ZIB_CALLGRAPH_DIR}/truth)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(ZIB_TRUTH_CXX ${CMAKE_CXX_COMPILER} CACHE FILEPATH "GCC for the compiler's call graph")
else()
  find_program(ZIB_TRUTH_CXX NAMES g++-${CMAKE_CXX_COMPILER_VERSION_MAJOR} g++)
endif()
find_program(ZIB_TRUTH_MINGW_CXX NAMES x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-g++)

set(zib_truth_flags -std=c++20 -O0 -fcallgraph-info -fdump-ipa-cgraph -fno-exceptions -fno-rtti
    -w -I${PROJECT_SOURCE_DIR}/src)
set(zib_truth_outputs)

# One compile per unit into DIRECTORY: NAME.ci and NAME.cpp.000i.cgraph beside NAME.o.
function(zib_truth_units compiler directory)
  foreach(source IN LISTS ARGN)
    get_filename_component(name ${source} NAME_WE)
    set(base ${directory}/${name})
    add_custom_command(
      OUTPUT ${base}.ci ${base}.cpp.000i.cgraph
      COMMAND ${CMAKE_COMMAND} -E make_directory ${directory}
      COMMAND ${compiler} ${zib_truth_flags} ${ZIB_TRUTH_EXTRA_FLAGS} -MD -MF ${base}.d
              -c ${PROJECT_SOURCE_DIR}/${source} -o ${base}.o -dumpdir ${directory}/
      DEPFILE ${base}.d
      COMMENT "The compiler's call graph of ${source}"
      VERBATIM)
    list(APPEND zib_truth_outputs ${base}.ci ${base}.cpp.000i.cgraph)
  endforeach()
  set(zib_truth_outputs ${zib_truth_outputs} PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${ZIB_CALLGRAPH_TRUTH_DIR})  # a unit no longer compiled leaves no old file
if(ZIB_TRUTH_CXX)
  set(ZIB_TRUTH_EXTRA_FLAGS -idirafter ${BACKTRACE_INCLUDE_DIR})
  zib_truth_units(${ZIB_TRUTH_CXX} ${ZIB_CALLGRAPH_TRUTH_DIR}/native
                  ${zib_portable_sources} ${zib_posix_sources} src/main.cpp)
else()
  message(STATUS "no GCC: the compiler's call graph is not made, and no call is judged")
endif()
if(ZIB_TRUTH_MINGW_CXX)
  set(ZIB_TRUTH_EXTRA_FLAGS)
  zib_truth_units(${ZIB_TRUTH_MINGW_CXX} ${ZIB_CALLGRAPH_TRUTH_DIR}/mingw ${zib_win32_sources})
else()
  message(STATUS "no mingw-w64 compiler: what only ${zib_win32_sources} define is not judged")
endif()
add_custom_target(callgraph_truth DEPENDS ${zib_truth_outputs})
