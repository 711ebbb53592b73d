# Installation: the two libraries, their public headers, the SDK, the tool, a
# CMake package and pkg-config files, so that a plugin project can say
#
#   find_package(navuplugin2 CONFIG REQUIRED)
#   navuplugin2_add_plugin(checkMine SOURCES CheckMine.cpp)
#
# and link navu::sdk (the interfaces, the SDK's helpers and the libraries,
# without Boost); a host links navu::plugin2 (or `pkg-config --cflags --libs
# navuplugin2`), and navu::descriptions when it includes
# plugin2/RegexPluginServiceDescription.h, the one header that needs Boost.
#
# Components: "runtime" (the shared libraries), "development" (headers,
# link names, CMake package, pkg-config files) and "tool" (the navuplugin2
# command-line tool). Headers go to include/navuplugin2/, keeping the
# folders consumers name in their includes ("plugin2/sdk/PluginSdk.h").

include(CMakePackageConfigHelpers)

set(NAVU_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/navuplugin2)
set(NAVU_PKGCONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# The public headers need C++17, so every user of the package compiles with it.
target_compile_features(navu_iface INTERFACE cxx_std_17)
target_compile_features(navutools PUBLIC cxx_std_17)
target_compile_features(navuplugin2 PUBLIC cxx_std_17)
set_target_properties(navu_iface PROPERTIES EXPORT_NAME iface)
set_target_properties(navutools PROPERTIES EXPORT_NAME tools)
set_target_properties(navuplugin2 PROPERTIES EXPORT_NAME plugin2)
set_target_properties(navu_sdk PROPERTIES EXPORT_NAME sdk)
set_target_properties(navu_descriptions PROPERTIES EXPORT_NAME descriptions)
# A relocatable install tree (the default) can be moved or unpacked anywhere:
# its binaries find the libraries from their own place ($ORIGIN), and its
# pkg-config files find the prefix from theirs. An install into the system
# (the Debian packages) leaves both out: its libraries are in the loader's
# own directories, and its pkg-config files name the prefix itself.
option(NAVU_RELOCATABLE_INSTALL "Install binaries with a RUNPATH of \$ORIGIN and pkg-config files relative to their own place" ON)
if(NAVU_RELOCATABLE_INSTALL)
  # The framework library finds the toolkit beside itself, in the build tree
  # too: a build run path to be rewritten at installation would carry empty
  # entries, which the loader reads as the current directory.
  set_target_properties(navutools navuplugin2 PROPERTIES INSTALL_RPATH "$ORIGIN" BUILD_WITH_INSTALL_RPATH ON)
  if(TARGET navuplugin2_tool)
    set_target_properties(navuplugin2_tool PROPERTIES INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}")
  endif()
endif()

install(TARGETS navu_iface navutools navuplugin2 navu_sdk navu_descriptions
  EXPORT navuplugin2Targets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT development
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)

if(TARGET navuplugin2_tool)
  install(TARGETS navuplugin2_tool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tool)
endif()

# Public headers: the headers directly in each public folder. Private
# headers live in detail/ folders, which are never installed; util/ is
# internal as a whole.
function(navu_install_public_headers directory)
  file(GLOB headers ${PROJECT_SOURCE_DIR}/${directory}/*.h)
  install(FILES ${headers} ${ARGN} DESTINATION ${NAVU_INSTALL_INCLUDEDIR}/${directory} COMPONENT development)
endfunction()

navu_install_public_headers(toolkit)
navu_install_public_headers(plugin2)
navu_install_public_headers(plugin2/iface)
navu_install_public_headers(plugin2/sdk ${NAVU_GENERATED_INCLUDE_DIR}/plugin2/sdk/SdkVersion.h)

install(EXPORT navuplugin2Targets
  NAMESPACE navu::
  DESTINATION ${NAVU_PACKAGE_DIR}
  COMPONENT development)

file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/navuplugin2Config.cmake.in [=[
@PACKAGE_INIT@

# Only navu::descriptions needs Boost (RegexPluginServiceDescription.h names
# Boost.Xpressive types): a plugin or host without it configures all the same.
find_package(Boost @NAVU_BOOST_MINIMUM@ QUIET)

include("${CMAKE_CURRENT_LIST_DIR}/navuplugin2Targets.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/Navuplugin2Plugin.cmake")

check_required_components(navuplugin2)
]=])
configure_package_config_file(${CMAKE_CURRENT_BINARY_DIR}/navuplugin2Config.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/navuplugin2Config.cmake
  INSTALL_DESTINATION ${NAVU_PACKAGE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/navuplugin2ConfigVersion.cmake
  VERSION ${PROJECT_VERSION}
  COMPATIBILITY SameMajorVersion)
install(FILES
  ${CMAKE_CURRENT_BINARY_DIR}/navuplugin2Config.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/navuplugin2ConfigVersion.cmake
  ${PROJECT_SOURCE_DIR}/cmake/Navuplugin2Plugin.cmake
  DESTINATION ${NAVU_PACKAGE_DIR}
  COMPONENT development)

# pkg-config files. In a relocatable tree the prefix is found from the
# file's own place, so that the tree can be moved like the CMake package.
if(NAVU_RELOCATABLE_INSTALL)
  file(RELATIVE_PATH prefixFromPkgconfigDir
    ${CMAKE_INSTALL_PREFIX}/${NAVU_PKGCONFIG_DIR} ${CMAKE_INSTALL_PREFIX})
  string(REGEX REPLACE "/$" "" prefixFromPkgconfigDir "${prefixFromPkgconfigDir}")
  set(NAVU_PKGCONFIG_PREFIX "\${pcfiledir}/${prefixFromPkgconfigDir}")
else()
  set(NAVU_PKGCONFIG_PREFIX "${CMAKE_INSTALL_PREFIX}")
endif()
foreach(pkgconfigFile navutools navuplugin2)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/${pkgconfigFile}.pc.in
    ${CMAKE_CURRENT_BINARY_DIR}/${pkgconfigFile}.pc @ONLY)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${pkgconfigFile}.pc
    DESTINATION ${NAVU_PKGCONFIG_DIR}
    COMPONENT development)
endforeach()
