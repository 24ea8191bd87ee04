# Cross build of zib.exe for 64-bit Windows with Debian's clang and lld on mingw-w64's headers and
# libraries, so that the debug information is CodeView, in a PDB that Windows' own symbol
# services read.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(zib_mingw_target x86_64-w64-mingw32)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET ${zib_mingw_target})
set(CMAKE_CXX_COMPILER_TARGET ${zib_mingw_target})
set(CMAKE_RC_COMPILER ${zib_mingw_target}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${zib_mingw_target})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Clang does not find Debian's mingw-w64 libstdc++ by itself. The POSIX-threads mingw-w64 g++
# (its libstdc++ has std::mutex, which GoogleTest needs) says where its headers and libraries are.
find_program(ZIB_MINGW_GXX NAMES ${zib_mingw_target}-g++-posix REQUIRED)
execute_process(COMMAND ${ZIB_MINGW_GXX} -print-file-name=libstdc++.a
                OUTPUT_VARIABLE zib_mingw_libstdcxx OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(zib_mingw_gcc_lib_dir "${zib_mingw_libstdcxx}" DIRECTORY)
execute_process(COMMAND ${ZIB_MINGW_GXX} -v -x c++ -E -
                INPUT_FILE /dev/null OUTPUT_QUIET ERROR_VARIABLE zib_mingw_search)
string(REGEX MATCH "#include <...> search starts here:\n(.*)End of search list" zib_mingw_search
       "${zib_mingw_search}")
string(REGEX MATCHALL "[^\n ]+/include/c\\+\\+[^\n ]*" zib_mingw_cxx_include_dirs
       "${CMAKE_MATCH_1}")
if(NOT zib_mingw_cxx_include_dirs)
  message(FATAL_ERROR "${ZIB_MINGW_GXX} names no C++ include folder")
endif()
set(CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES ${zib_mingw_cxx_include_dirs})
# Not the host's C++ headers. The flag also reaches the link, where it means nothing.
set(CMAKE_CXX_FLAGS_INIT "-nostdinc++")
# -pthread: the POSIX thread model's libstdc++ needs mingw-w64's winpthreads, after it.
set(CMAKE_EXE_LINKER_FLAGS_INIT
    "-fuse-ld=lld -L${zib_mingw_gcc_lib_dir} -pthread -Wno-unused-command-line-argument")
