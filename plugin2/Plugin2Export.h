#pragma once

// NAVU_PLUGIN2_API marks what the navuplugin2 library exports.
#if defined(_WIN32)
#if defined(NAVU_PLUGIN2_BUILDING)
#define NAVU_PLUGIN2_API __declspec(dllexport)
#else
#define NAVU_PLUGIN2_API __declspec(dllimport)
#endif
#else
#define NAVU_PLUGIN2_API __attribute__((visibility("default")))
#endif
