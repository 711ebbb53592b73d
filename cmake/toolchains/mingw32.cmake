# Cross-compiles for 32-bit Windows with mingw-w64 (Debian's i686-w64-mingw32
# packages) and runs the built programs under wine.
#
# The -posix compilers are required: their C++ runtime has std::thread and
# std::mutex, which GoogleTest needs and the default win32 thread model lacks.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(NAVU_MINGW_TRIPLET i686-w64-mingw32)
set(CMAKE_C_COMPILER ${NAVU_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${NAVU_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${NAVU_MINGW_TRIPLET}-windres)

# Libraries, headers and packages come from the mingw-w64 tree only; programs
# (code generators, the emulator) from the build host.
set(CMAKE_FIND_ROOT_PATH /usr/${NAVU_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR wine)
