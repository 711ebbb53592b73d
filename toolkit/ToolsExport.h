#pragma once

// NAVU_TOOLS_API marks what the navutools library exports.
#if defined(_WIN32)
#if defined(NAVU_TOOLS_BUILDING)
#define NAVU_TOOLS_API __declspec(dllexport)
#else
#define NAVU_TOOLS_API __declspec(dllimport)
#endif
#else
#define NAVU_TOOLS_API __attribute__((visibility("default")))
#endif
