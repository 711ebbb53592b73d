# Settings of the Windows build, included by the top-level CMakeLists.txt
# before any target is defined.

cmake_minimum_required(VERSION 3.25)

enable_language(RC)

# Programs and the DLLs they link against in one directory: the Windows loader
# finds a program's DLLs beside it, and there is no rpath.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
file(MAKE_DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})

# Windows names a DLL without a "lib" prefix: navuplugin2.dll, navutools.dll.
set(CMAKE_SHARED_LIBRARY_PREFIX "")

# The GCC runtime is linked as DLLs, shared by the library, its callers and
# every plugin: with a static libgcc each module would unwind with its own
# copy, and an exception thrown in one module could not be caught in another.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  foreach(runtime libstdc++-6.dll libgcc_s_dw2-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${runtime}
      OUTPUT_VARIABLE runtimePath OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${runtimePath}" OR NOT EXISTS "${runtimePath}")
      # libwinpthread lives in the target tree, not with the compiler.
      find_file(runtimePath_${runtime} ${runtime} PATH_SUFFIXES bin lib NO_CACHE)
      set(runtimePath ${runtimePath_${runtime}})
    endif()
    if(NOT EXISTS "${runtimePath}")
      message(FATAL_ERROR "The runtime library ${runtime} of ${CMAKE_CXX_COMPILER} was not found")
    endif()
    file(COPY ${runtimePath} DESTINATION ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
    # Installed beside the tool and the libraries as well, or neither would start.
    install(FILES ${runtimePath} DESTINATION ${CMAKE_INSTALL_BINDIR})
  endforeach()
endif()

if(CMAKE_CROSSCOMPILING)
  include(${CMAKE_CURRENT_LIST_DIR}/HostHeaderPackages.cmake)
endif()

# Test programs are listed when ctest runs them, under the emulator, so that
# building needs no emulator.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
