#pragma once

// NAVU_INTERFACE gives an interface class default visibility, so that its
// type information is one across the host, the libraries and every plugin:
// a dynamic_cast or a catch in one module works on an object made in another.
// Interfaces define all their code inline, so on Windows nothing is exported.
#if defined(_WIN32)
#  define NAVU_INTERFACE
#else
#  define NAVU_INTERFACE __attribute__((visibility("default")))
#endif
