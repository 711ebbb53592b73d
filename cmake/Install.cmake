# Installation: the two libraries, their public headers, the tool and a CMake
# package, so that a plugin project can say
#
#   find_package(navuplugin2 CONFIG REQUIRED)
#   navuplugin2_add_plugin(checkMine SOURCES CheckMine.cpp)
#
# and link navu::plugin2, navu::tools and navu::iface.

include(CMakePackageConfigHelpers)

set(NAVU_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/navuplugin2)

# The public headers need C++17, so every user of the package compiles with it.
target_compile_features(navu_iface INTERFACE cxx_std_17)
target_compile_features(navutools PUBLIC cxx_std_17)
target_compile_features(navuplugin2 PUBLIC cxx_std_17)
set_target_properties(navu_iface PROPERTIES EXPORT_NAME iface)
set_target_properties(navutools PROPERTIES EXPORT_NAME tools)
set_target_properties(navuplugin2 PROPERTIES EXPORT_NAME plugin2)
# The framework library finds the toolkit beside itself.
set_target_properties(navutools navuplugin2 PROPERTIES INSTALL_RPATH "$ORIGIN")

install(TARGETS navu_iface navutools navuplugin2
  EXPORT navuplugin2Targets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

if(TARGET navuplugin2_tool)
  install(TARGETS navuplugin2_tool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# Public headers. util/ is internal, and so is every library header that says
# "Internal to navuplugin2" at its top (the log helpers, the symbol lookup,
# the type names, ...).
function(navu_public_headers resultVariable directory)
  file(GLOB headers ${PROJECT_SOURCE_DIR}/${directory}/*.h)
  set(public)
  foreach(header IN LISTS headers)
    file(STRINGS ${header} internalMarker LIMIT_COUNT 1 LIMIT_INPUT 512 REGEX "Internal to navuplugin2")
    if(NOT internalMarker)
      list(APPEND public ${header})
    endif()
  endforeach()
  set(${resultVariable} ${public} PARENT_SCOPE)
endfunction()

navu_public_headers(NAVU_PUBLIC_TOOLKIT_HEADERS toolkit)
navu_public_headers(NAVU_PUBLIC_PLUGIN2_HEADERS plugin2)
navu_public_headers(NAVU_PUBLIC_IFACE_HEADERS plugin2/iface)
install(FILES ${NAVU_PUBLIC_TOOLKIT_HEADERS} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/toolkit)
install(FILES ${NAVU_PUBLIC_PLUGIN2_HEADERS} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/plugin2)
install(FILES ${NAVU_PUBLIC_IFACE_HEADERS} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/plugin2/iface)

install(EXPORT navuplugin2Targets
  NAMESPACE navu::
  DESTINATION ${NAVU_PACKAGE_DIR})

# RegexPluginServiceDescription.h names Boost.Xpressive types; a project that
# includes it needs Boost's headers, a plugin that includes only the SDK does not.
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/navuplugin2Config.cmake.in [=[
@PACKAGE_INIT@

include("${CMAKE_CURRENT_LIST_DIR}/navuplugin2Targets.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/Navuplugin2Plugin.cmake")

find_package(Boost 1.67 QUIET)
if(TARGET Boost::headers)
  set_property(TARGET navu::plugin2 APPEND PROPERTY INTERFACE_LINK_LIBRARIES Boost::headers)
endif()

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
  DESTINATION ${NAVU_PACKAGE_DIR})
