# GoogleTest built from Debian's source package (googletest) with the
# project's own toolchain, for builds where no prebuilt GoogleTest fits the
# target. Offers the targets a find_package(GTest) would.

set(NAVU_GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources to build with the project's toolchain")
if(NOT EXISTS ${NAVU_GOOGLETEST_SOURCE_DIR}/CMakeLists.txt)
  message(FATAL_ERROR "No GoogleTest sources in ${NAVU_GOOGLETEST_SOURCE_DIR} (Debian package googletest)")
endif()

set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
# SYSTEM: GoogleTest's headers do not count against the project's warnings.
add_subdirectory(${NAVU_GOOGLETEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
foreach(library gtest gtest_main gmock gmock_main)
  # GoogleTest's own code is not held to the project's warning options.
  target_compile_options(${library} PRIVATE -w)
  if(NOT TARGET GTest::${library})
    add_library(GTest::${library} ALIAS ${library})
  endif()
endforeach()
