# Header-only libraries of the build host, offered to a cross build.
#
# The host's include directory cannot go on the include path: its C library
# headers would take the place of the target's. So each library gets a
# directory in the build tree that holds only a link to the library's own
# headers, and a generated package configuration offers that directory under
# the library's usual target name, as a system include directory. The
# project's find_package calls then find these instead of the host's
# configurations, which the find-root settings hide anyway.

include(CMakePackageConfigHelpers)

set(NAVU_HOST_INCLUDE_DIR /usr/include CACHE PATH
  "Where the build host keeps the headers of Boost, CLI11 and nlohmann_json")

# navu_host_header_package(<package> <version> <target> <header entry>...)
function(navu_host_header_package package version target)
  set(packageDir ${CMAKE_BINARY_DIR}/host-headers/${package})
  set(includeDir ${packageDir}/include)
  file(MAKE_DIRECTORY ${includeDir})
  foreach(entry IN LISTS ARGN)
    if(NOT EXISTS ${NAVU_HOST_INCLUDE_DIR}/${entry})
      return()
    endif()
    file(CREATE_LINK ${NAVU_HOST_INCLUDE_DIR}/${entry} ${includeDir}/${entry} SYMBOLIC)
  endforeach()
  file(WRITE ${packageDir}/${package}Config.cmake
    "# Generated: the host's ${package} headers and nothing else of its include directory.\n"
    "if(NOT TARGET ${target})\n"
    "  add_library(${target} INTERFACE IMPORTED)\n"
    "  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES \"${includeDir}\")\n"
    "endif()\n"
    "set(${package}_INCLUDE_DIRS \"${includeDir}\")\n")
  write_basic_package_version_file(${packageDir}/${package}ConfigVersion.cmake
    VERSION ${version} COMPATIBILITY AnyNewerVersion)
  set(${package}_DIR ${packageDir} CACHE PATH "Package configuration of the host's ${package} headers" FORCE)
endfunction()

# The version a header states in `#define <macro> <value>`; 0 when absent.
function(navu_header_define header macro resultVariable)
  set(value 0)
  if(EXISTS ${header})
    file(STRINGS ${header} lines REGEX "^#define ${macro} +\"?[0-9.]+")
    if(lines)
      list(GET lines 0 line)
      string(REGEX REPLACE "^#define ${macro} +\"?([0-9.]+)\"?.*$" "\\1" value "${line}")
    endif()
  endif()
  set(${resultVariable} ${value} PARENT_SCOPE)
endfunction()

navu_header_define(${NAVU_HOST_INCLUDE_DIR}/boost/version.hpp BOOST_VERSION boostNumber)
math(EXPR boostMajor "${boostNumber} / 100000")
math(EXPR boostMinor "${boostNumber} / 100 % 1000")
math(EXPR boostPatch "${boostNumber} % 100")
navu_host_header_package(Boost ${boostMajor}.${boostMinor}.${boostPatch} Boost::headers boost)

navu_header_define(${NAVU_HOST_INCLUDE_DIR}/CLI/Version.hpp CLI11_VERSION cli11Version)
navu_host_header_package(CLI11 ${cli11Version} CLI11::CLI11 CLI)

set(jsonAbiHeader ${NAVU_HOST_INCLUDE_DIR}/nlohmann/detail/abi_macros.hpp)
navu_header_define(${jsonAbiHeader} NLOHMANN_JSON_VERSION_MAJOR jsonMajor)
navu_header_define(${jsonAbiHeader} NLOHMANN_JSON_VERSION_MINOR jsonMinor)
navu_header_define(${jsonAbiHeader} NLOHMANN_JSON_VERSION_PATCH jsonPatch)
navu_host_header_package(nlohmann_json ${jsonMajor}.${jsonMinor}.${jsonPatch} nlohmann_json::nlohmann_json nlohmann)
