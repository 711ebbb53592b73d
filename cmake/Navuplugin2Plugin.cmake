# navuplugin2_add_plugin(<target> SOURCES <src>... [OUTPUT_NAME <name>]
#                        [OUTPUT_DIRECTORY <dir>] [LINK_LIBRARIES <lib>...])
#
# Builds a plugin library for navuplugin2. The file is named <name>.dll
# (default <target>.dll) without a "lib" prefix on every platform, since the
# plugin host recognises plugins by that name alone ("commonData.dll",
# "check*.dll"). The plugin is compiled with hidden visibility, so that it
# exports only its entry points, and without STB_GNU_UNIQUE symbols, which
# would keep the dynamic loader from ever unloading it. It links navu::plugin2
# (which brings navu::tools) and the LINK_LIBRARIES given, and needs C++17,
# as the plugin headers do. Works in this project and, through
# find_package(navuplugin2), in a plugin project of its own.
function(navuplugin2_add_plugin target)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "OUTPUT_NAME;OUTPUT_DIRECTORY" "SOURCES;LINK_LIBRARIES")
  if(NOT ARG_SOURCES)
    message(FATAL_ERROR "navuplugin2_add_plugin(${target}): SOURCES is required")
  endif()
  if(NOT ARG_OUTPUT_NAME)
    set(ARG_OUTPUT_NAME ${target})
  endif()
  add_library(${target} MODULE ${ARG_SOURCES})
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    SUFFIX ".dll"
    OUTPUT_NAME ${ARG_OUTPUT_NAME}
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  if(ARG_OUTPUT_DIRECTORY)
    set_target_properties(${target} PROPERTIES
      LIBRARY_OUTPUT_DIRECTORY ${ARG_OUTPUT_DIRECTORY}
      RUNTIME_OUTPUT_DIRECTORY ${ARG_OUTPUT_DIRECTORY})
  endif()
  target_compile_features(${target} PRIVATE cxx_std_17)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT WIN32)
    target_compile_options(${target} PRIVATE -fno-gnu-unique)
  endif()
  if(TARGET navu::plugin2)
    target_link_libraries(${target} PRIVATE navu::plugin2 ${ARG_LINK_LIBRARIES})
  else()
    target_link_libraries(${target} PRIVATE navuplugin2 ${ARG_LINK_LIBRARIES})
  endif()
endfunction()
