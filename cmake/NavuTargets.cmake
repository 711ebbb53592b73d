# The project's targets, one per source folder, each with its own sources and
# dependencies, in the spirit of Abseil's absl_cc_library. The folders form
# layers that depend on each other in one direction only:
#
#   iface  <-  toolkit  <-  util  <-  plugin2  <-  tools/text  <-  tools/probe
#          <-  tools/doctor  <-  tools/cli
#
# A target names its layer, and a dependency on a target of a layer to its
# right stops the configuration (checked once every target is known). Every
# .cpp and .rc file of the library folders belongs to a target: one that no
# target lists stops it too (navu_check_every_source_listed).

include_guard(GLOBAL)

set(NAVU_LAYERS iface toolkit util plugin2 tools/text tools/probe tools/doctor tools/cli)

# navu_target_defaults(<target>)
# The language level and warnings of every target the project compiles.
function(navu_target_defaults target)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_compile_features(${target} INTERFACE cxx_std_17)
    return()
  endif()
  target_compile_features(${target} PUBLIC cxx_std_17)
  set_target_properties(${target} PROPERTIES CXX_STANDARD 17 CXX_STANDARD_REQUIRED ON CXX_EXTENSIONS OFF)
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic $<$<BOOL:${NAVU_WERROR}>:-Werror>)
  endif()
endfunction()

# navu_library(<name> LAYER <layer> SHARED|STATIC|OBJECT|INTERFACE
#              [SRCS <file>...] [POSIX_SRCS <file>...] [WIN32_SRCS <file>...]
#              [DEPS <target>...] [PRIVATE_DEPS <target>...] [DEFINES <definition>...])
# The library of one folder. Sources are relative to the project's root; the
# platform lists are compiled on their platform only, and all of them count
# for the check that no file is left out. DEPS are public, DEFINES private.
# An OBJECT library without sources on this platform is an empty INTERFACE
# library here, so that linking it does nothing.
function(navu_library name)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "SHARED;STATIC;OBJECT;INTERFACE" "LAYER"
    "SRCS;POSIX_SRCS;WIN32_SRCS;DEPS;PRIVATE_DEPS;DEFINES")
  _navu_platform_sources(sources)
  if(ARG_OBJECT AND NOT sources)
    set(ARG_INTERFACE ON)
  endif()
  if(ARG_INTERFACE)
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  else()
    if(ARG_SHARED)
      add_library(${name} SHARED ${sources})
    elseif(ARG_STATIC)
      add_library(${name} STATIC ${sources})
    else()
      add_library(${name} OBJECT ${sources})
    endif()
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
    target_compile_definitions(${name} PRIVATE ${ARG_DEFINES})
  endif()
  _navu_record_target(${name})
endfunction()

# navu_layered_executable(<name> LAYER <layer> [SRCS <file>...] [POSIX_SRCS <file>...]
#                         [WIN32_SRCS <file>...] [DEPS <target>...])
# A program that belongs to a layer, such as the tool; DEPS are private.
function(navu_layered_executable name)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "LAYER" "SRCS;POSIX_SRCS;WIN32_SRCS;DEPS")
  _navu_platform_sources(sources)
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  _navu_record_target(${name})
endfunction()

# The sources of this platform, with their full paths, from the parsed ARG_ lists.
macro(_navu_platform_sources out)
  set(${out} ${ARG_SRCS})
  if(WIN32)
    list(APPEND ${out} ${ARG_WIN32_SRCS})
  else()
    list(APPEND ${out} ${ARG_POSIX_SRCS})
  endif()
  list(TRANSFORM ${out} PREPEND ${PROJECT_SOURCE_DIR}/)
endmacro()

# Applies the defaults and records the target's layer, dependencies and the
# sources of every platform, from the parsed ARG_ lists.
macro(_navu_record_target name)
  list(FIND NAVU_LAYERS "${ARG_LAYER}" _navuLayer)
  if(_navuLayer LESS 0)
    message(FATAL_ERROR "${name}: LAYER must be one of ${NAVU_LAYERS}, not '${ARG_LAYER}'")
  endif()
  navu_target_defaults(${name})
  set_property(GLOBAL APPEND PROPERTY NAVU_LAYERED_TARGETS ${name})
  set_property(GLOBAL PROPERTY NAVU_LAYER_OF_${name} ${_navuLayer})
  set_property(GLOBAL PROPERTY NAVU_DEPS_OF_${name} ${ARG_DEPS} ${ARG_PRIVATE_DEPS})
  set(_navuListed ${ARG_SRCS} ${ARG_POSIX_SRCS} ${ARG_WIN32_SRCS})
  list(TRANSFORM _navuListed PREPEND ${PROJECT_SOURCE_DIR}/)
  set_property(GLOBAL APPEND PROPERTY NAVU_LISTED_SOURCES ${_navuListed})
endmacro()

# Stops the configuration at a dependency that runs against the layers.
function(navu_check_layers)
  get_property(targets GLOBAL PROPERTY NAVU_LAYERED_TARGETS)
  foreach(target IN LISTS targets)
    get_property(layer GLOBAL PROPERTY NAVU_LAYER_OF_${target})
    get_property(deps GLOBAL PROPERTY NAVU_DEPS_OF_${target})
    foreach(dep IN LISTS deps)
      if(TARGET ${dep})
        get_target_property(aliased ${dep} ALIASED_TARGET)
        if(aliased)
          set(dep ${aliased})
        endif()
      endif()
      get_property(depLayer GLOBAL PROPERTY NAVU_LAYER_OF_${dep})
      if(NOT "${depLayer}" STREQUAL "" AND depLayer GREATER layer)
        list(GET NAVU_LAYERS ${layer} layerName)
        list(GET NAVU_LAYERS ${depLayer} depLayerName)
        message(FATAL_ERROR "${target} (layer ${layerName}) depends on ${dep} (layer ${depLayerName}), "
                            "a layer above its own")
      endif()
    endforeach()
  endforeach()
endfunction()

# navu_check_every_source_listed(<folder>...)
# Stops the configuration at a .cpp or .rc file below the folders (relative
# to the project's root) that no target of navu_library or
# navu_layered_executable lists, on any platform.
function(navu_check_every_source_listed)
  get_property(listed GLOBAL PROPERTY NAVU_LISTED_SOURCES)
  set(unlisted)
  foreach(folder IN LISTS ARGN)
    file(GLOB_RECURSE found ${PROJECT_SOURCE_DIR}/${folder}/*.cpp ${PROJECT_SOURCE_DIR}/${folder}/*.rc)
    foreach(file IN LISTS found)
      if(NOT file IN_LIST listed)
        file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${file})
        list(APPEND unlisted ${relative})
      endif()
    endforeach()
  endforeach()
  if(unlisted)
    list(JOIN unlisted "\n  " files)
    message(FATAL_ERROR "These sources belong to no target; list them in their folder's target:\n  ${files}")
  endif()
endfunction()

cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL navu_check_layers)
