# The Windows build's tests: real files and pipes handed to zib.exe by CreateProcess, run under
# Wine when cross-built.
if(CMAKE_CROSSCOMPILING)
  # GoogleTest built for the target from the sources Debian's googletest package installs.
  find_path(GOOGLETEST_SOURCE_DIR CMakeLists.txt PATHS /usr/src/googletest
            NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${GOOGLETEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
else()
  find_package(GTest REQUIRED)
endif()

# Runs the real console-event handler in a process of its own.
add_executable(console_event_child console_event_child.cpp $<TARGET_OBJECTS:zib_units>)
target_include_directories(console_event_child PRIVATE ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(console_event_child PRIVATE zib_options ${zib_platform_libraries})
target_link_options(console_event_child PRIVATE -static -fstack-protector-strong)

add_executable(zib_windows_tests zib_windows_test.cpp)
target_link_libraries(zib_windows_tests PRIVATE zib_options GTest::gtest_main dbghelp)
target_link_options(zib_windows_tests PRIVATE -static)
# Under Wine the host's file system is drive Z:.
if(CMAKE_CROSSCOMPILING)
  set(zib_windows_source_dir "Z:${PROJECT_SOURCE_DIR}")
else()
  set(zib_windows_source_dir "${PROJECT_SOURCE_DIR}")
endif()
target_compile_definitions(zib_windows_tests PRIVATE
  ZIB_SOURCE_DIR="${zib_windows_source_dir}"
  ZIB_PATH="$<TARGET_FILE_NAME:zib>"
  CONSOLE_EVENT_CHILD_PATH="$<TARGET_FILE_NAME:console_event_child>")
add_dependencies(zib_windows_tests zib console_event_child)
# Everything sits in one folder, so Windows paths need no translation from the host's.
set_target_properties(zib console_event_child zib_windows_tests PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
gtest_discover_tests(zib_windows_tests WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin
                     DISCOVERY_TIMEOUT 120)
