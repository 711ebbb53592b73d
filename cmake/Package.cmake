# Debian packages of the install components, made by `cpack` in a build
# directory (scripts/package configures one for /usr and runs it):
#
#   libnavuplugin2-23   runtime: libnavuplugin2.so.23 and libnavutools.so.1
#   libnavuplugin2-dev  development: headers, link names, CMake package, pkg-config files
#   navuplugin2-tool    the navuplugin2 command-line tool
#
# Each package after the runtime depends on the runtime of the same version;
# dpkg-shlibdeps adds the system libraries the binaries need.

set(CPACK_PACKAGE_NAME navuplugin2)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Plugin framework library of the tax-filing client library")
set(NAVU_PACKAGE_MAINTAINER "navuplugin2 maintainers" CACHE STRING "The Maintainer field of the Debian packages")
set(CPACK_PACKAGE_CONTACT "${NAVU_PACKAGE_MAINTAINER}")
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL runtime development tool)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The tool's own libraries are in the runtime package, not yet installed:
# dpkg-shlibdeps finds them in the build tree.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR})
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME libnavuplugin2-${PROJECT_VERSION_MAJOR})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
# A shlibs file, so that packages built against these libraries depend on them.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libnavuplugin2-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
# The headers name Boost.Xpressive types; find_dependency(Boost) needs them.
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "libboost-dev (>= ${NAVU_BOOST_MINIMUM})")

set(CPACK_DEBIAN_TOOL_PACKAGE_NAME navuplugin2-tool)
set(CPACK_DEBIAN_TOOL_PACKAGE_SECTION devel)

include(CPack)

cpack_add_component(runtime
  DISPLAY_NAME "Runtime libraries"
  DESCRIPTION "The navuplugin2 and navutools shared libraries")
cpack_add_component(development
  DISPLAY_NAME "Development files"
  DESCRIPTION "Headers, the plugin SDK, the CMake package and pkg-config files"
  DEPENDS runtime)
cpack_add_component(tool
  DISPLAY_NAME "navuplugin2 tool"
  DESCRIPTION "Lists, inventories and checks the plugins of a plugin directory"
  DEPENDS runtime)
