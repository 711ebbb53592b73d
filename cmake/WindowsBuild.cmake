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
set(NAVU_GCC_RUNTIME_DLLS libstdc++-6.dll libgcc_s_dw2-1.dll libwinpthread-1.dll)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  foreach(runtime IN LISTS NAVU_GCC_RUNTIME_DLLS)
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
    install(FILES ${runtimePath} DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
  endforeach()
endif()

if(CMAKE_CROSSCOMPILING)
  include(${CMAKE_CURRENT_LIST_DIR}/HostHeaderPackages.cmake)
endif()

# Test programs are listed when ctest runs them, under the emulator, so that
# building needs no emulator.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)

# Optimised builds install the libraries and the tool stripped, with their
# debug information in bin/.debug/<file>.debug, where gdb looks for the file
# that the binary's .gnu_debuglink names. A deployment copies bin/ without
# .debug/ and keeps the debug files for crash analysis. The GCC runtime DLLs,
# which the distribution ships with debug sections, lose those; their debug
# information belongs to the compiler's packages.
function(_navu_install_stripped_with_debug_files)
  if(NOT CMAKE_OBJCOPY OR NOT CMAKE_STRIP)
    message(WARNING "objcopy or strip not found: the Windows install keeps its debug information")
    return()
  endif()
  set(binaries navutools=runtime navuplugin2=runtime)
  if(TARGET navuplugin2_tool)
    list(APPEND binaries navuplugin2_tool=tool)
  endif()
  foreach(entry IN LISTS binaries)
    string(REPLACE "=" ";" entry "${entry}")
    list(GET entry 0 target)
    list(GET entry 1 component)
    install(CODE "
      if(CMAKE_INSTALL_CONFIG_NAME MATCHES \"^(Release|RelWithDebInfo|MinSizeRel)$\")
        set(binary \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:${target}>\")
        set(debugFile \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/.debug/$<TARGET_FILE_NAME:${target}>.debug\")
        get_filename_component(debugDirectory \"\${debugFile}\" DIRECTORY)
        file(MAKE_DIRECTORY \"\${debugDirectory}\")
        message(STATUS \"Stripping: \${binary} (debug information: \${debugFile})\")
        execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --only-keep-debug \"\${binary}\" \"\${debugFile}\" COMMAND_ERROR_IS_FATAL ANY)
        execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-all \"\${binary}\" COMMAND_ERROR_IS_FATAL ANY)
        execute_process(COMMAND \"${CMAKE_OBJCOPY}\" \"--add-gnu-debuglink=\${debugFile}\" \"\${binary}\" COMMAND_ERROR_IS_FATAL ANY)
      endif()"
      COMPONENT ${component})
  endforeach()
  foreach(runtime IN LISTS NAVU_GCC_RUNTIME_DLLS)
    install(CODE "
      if(CMAKE_INSTALL_CONFIG_NAME MATCHES \"^(Release|RelWithDebInfo|MinSizeRel)$\")
        execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-debug
          \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${runtime}\" COMMAND_ERROR_IS_FATAL ANY)
      endif()"
      COMPONENT runtime)
  endforeach()
endfunction()
# Deferred to the end of the top-level directory, so that the rules run after
# those that install the files.
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _navu_install_stripped_with_debug_files)
