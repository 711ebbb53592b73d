# Compile and link options shared by every target of the project, and the
# platform whose folder (posix/ or win32/) every target takes its system code
# from. The language level and warnings are set per target
# (navu_target_defaults in NavuTargets.cmake).

if(WIN32)
  set(NAVU_PLATFORM win32)
else()
  set(NAVU_PLATFORM posix)
endif()

# A symbol that GCC marks STB_GNU_UNIQUE (a static member or local static of
# an inline function or template, such as the standard library's) pins its
# library in memory for good: dlclose would no longer unload it.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT WIN32)
  add_compile_options(-fno-gnu-unique)
endif()

# Shared libraries must resolve every symbol at link time, so that a missing
# definition shows in the build and not when a plugin is loaded (the rule the
# SDK applies to plugins, in cmake/Navuplugin2Plugin.cmake). On ELF systems
# the version script exports exactly the library's API; on Windows the
# export macros do, as only what is marked for export leaves a DLL.
#
# Calls within a library go straight to its own functions: nothing outside is
# meant to replace them, and calls through the PLT cannot be inlined, which
# the hot paths of a service request feel.
function(navu_apply_library_link_options target)
  _navuplugin2_link_without_undefined_symbols(${target})
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang" AND NOT APPLE AND NOT WIN32)
    set(exportMap ${PROJECT_SOURCE_DIR}/cmake/LibraryExports.map)
    target_compile_options(${target} PRIVATE -fno-semantic-interposition)
    target_link_options(${target} PRIVATE -Wl,--version-script=${exportMap} -Wl,-Bsymbolic-functions)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${exportMap})
  endif()
endfunction()
