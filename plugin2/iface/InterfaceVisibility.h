#pragma once

// NAVU_INTERFACE gives an interface class default visibility, so that its
// type information is one across the host, the libraries and every plugin:
// a dynamic_cast or a catch in one module works on an object made in another.
// Interfaces define all their code inline, so on Windows nothing is exported.
#if defined(_WIN32)
#define NAVU_INTERFACE
#else
#define NAVU_INTERFACE __attribute__((visibility("default")))
#endif

// NAVU_IFACE_API marks the few functions the catalogue declares but does not
// define inline (the factory and cast accessors, the printing of service
// types). The library that defines them compiles with NAVU_IFACE_BUILDING and
// exports them; everyone else imports them from it.
#if defined(_WIN32)
#if defined(NAVU_IFACE_BUILDING)
#define NAVU_IFACE_API __declspec(dllexport)
#else
#define NAVU_IFACE_API __declspec(dllimport)
#endif
#else
#define NAVU_IFACE_API __attribute__((visibility("default")))
#endif
