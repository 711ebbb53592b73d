# The plugin SDK's CMake functions. They work in this project and, through
# find_package(navuplugin2), in a plugin project of its own.
#
# navuplugin2_add_plugin(<target> SOURCES <src>... [OUTPUT_NAME <name>]
#                        [OUTPUT_DIRECTORY <dir>] [LINK_LIBRARIES <lib>...]
#                        [ANY_NAME])
#
# Builds a plugin library for navuplugin2. The file is named <name>.dll
# (default <target>.dll) without a "lib" prefix on every platform, since the
# plugin host recognises plugins by that name alone. A name the host would
# ignore is refused: it must be "commonData" or begin with "check" in any
# letter case ("checkESt", "CheckAbc"); "commonData" in another letter case
# is warned about, since only the exact name stays loaded. ANY_NAME lifts
# both for a library that is loaded by its path or copied under another name.
#
# The plugin is compiled with hidden visibility, so that it exports only what
# NAVU_PLUGIN_EXPORT marks, and without STB_GNU_UNIQUE symbols, which would
# keep the dynamic loader from ever unloading it. It is linked so that every
# symbol must resolve at link time (-Wl,--no-undefined; Windows DLLs always
# are): a missing definition fails the build instead of the load. It links
# navu::sdk (the interfaces, the SDK's helpers and the two libraries, without
# Boost) and the LINK_LIBRARIES given, and needs C++17, as the plugin headers
# do. It installs nothing: see
# navuplugin2_install_plugin.
function(navuplugin2_add_plugin target)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "ANY_NAME" "OUTPUT_NAME;OUTPUT_DIRECTORY" "SOURCES;LINK_LIBRARIES")
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "navuplugin2_add_plugin(${target}): unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT ARG_SOURCES)
    message(FATAL_ERROR "navuplugin2_add_plugin(${target}): SOURCES is required")
  endif()
  if(NOT ARG_OUTPUT_NAME)
    set(ARG_OUTPUT_NAME ${target})
  endif()
  if(NOT ARG_ANY_NAME)
    _navuplugin2_check_plugin_name(${ARG_OUTPUT_NAME} nameError nameWarning)
    if(nameError)
      message(FATAL_ERROR "navuplugin2_add_plugin(${target}): ${nameError}")
    elseif(nameWarning)
      message(WARNING "navuplugin2_add_plugin(${target}): ${nameWarning}")
    endif()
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
  _navuplugin2_link_without_undefined_symbols(${target})
  # A plugin that depends on navuplugin2 holds a reference to it while the
  # library holds the plugin, and neither can be unloaded; only a plugin that
  # calls a function of the library records the dependency (on Windows an
  # import is only ever made for a function that is called).
  if(NOT WIN32 AND NOT APPLE)
    target_link_options(${target} PRIVATE -Wl,--as-needed)
  endif()
  if(TARGET navu::sdk)
    target_link_libraries(${target} PRIVATE navu::sdk ${ARG_LINK_LIBRARIES})
  else()
    target_link_libraries(${target} PRIVATE navu_sdk ${ARG_LINK_LIBRARIES})
  endif()
endfunction()

# navuplugin2_install_plugin(TARGETS <target>... [DESTINATION <dir>] [COMPONENT <component>])
#
# Installs plugins built with navuplugin2_add_plugin into DESTINATION
# (default "plugins2", the plugin directory below a product's home
# directory; relative paths are below the install prefix), and nothing else.
function(navuplugin2_install_plugin)
  cmake_parse_arguments(PARSE_ARGV 0 ARG "" "DESTINATION;COMPONENT" "TARGETS")
  if(ARG_UNPARSED_ARGUMENTS OR NOT ARG_TARGETS)
    message(FATAL_ERROR "navuplugin2_install_plugin: usage: navuplugin2_install_plugin(TARGETS <target>... [DESTINATION <dir>] [COMPONENT <component>])")
  endif()
  if(NOT ARG_DESTINATION)
    set(ARG_DESTINATION plugins2)
  endif()
  set(component)
  if(ARG_COMPONENT)
    set(component COMPONENT ${ARG_COMPONENT})
  endif()
  foreach(target IN LISTS ARG_TARGETS)
    get_target_property(type ${target} TYPE)
    if(NOT type STREQUAL "MODULE_LIBRARY")
      message(FATAL_ERROR "navuplugin2_install_plugin: ${target} is not a plugin made by navuplugin2_add_plugin")
    endif()
  endforeach()
  install(TARGETS ${ARG_TARGETS} LIBRARY DESTINATION ${ARG_DESTINATION} ${component})
endfunction()

# _navuplugin2_check_plugin_name(<name> <error variable> <warning variable>)
#
# Sets the error to why the host would ignore a plugin file named <name>.dll,
# and the warning to how the host would treat it otherwise than its author
# likely means; each is empty when there is nothing to say.
function(_navuplugin2_check_plugin_name name errorVariable warningVariable)
  string(TOLOWER "${name}" lowerName)
  set(error)
  set(warning)
  if(lowerName STREQUAL "commondata" AND NOT name STREQUAL "commonData")
    set(warning "\"${name}.dll\" is registered first like the common-data plugin, but stays loaded only when named exactly \"commonData.dll\"")
  elseif(NOT name STREQUAL "commonData" AND NOT lowerName MATCHES "^check")
    set(error "the host ignores \"${name}.dll\": a plugin file is named \"commonData.dll\" or \"check*.dll\" (any letter case); pass ANY_NAME for a library that is not found by its name")
  endif()
  set(${errorVariable} "${error}" PARENT_SCOPE)
  set(${warningVariable} "${warning}" PARENT_SCOPE)
endfunction()

# _navuplugin2_link_without_undefined_symbols(<target>)
#
# Makes the linker refuse a shared library or plugin that leaves a symbol
# undefined, so that a missing definition shows in the build and not when the
# library is loaded. Not under sanitizers, whose runtime a library leaves to
# the program to bring.
function(_navuplugin2_link_without_undefined_symbols target)
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang" AND NOT APPLE)
    if(NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize")
      target_link_options(${target} PRIVATE -Wl,--no-undefined)
    endif()
  endif()
endfunction()
