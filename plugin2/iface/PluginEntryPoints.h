#pragma once

#include <list>

#include "plugin2/iface/ILogger.h"
#include "plugin2/iface/IPluginV2.h"
#include "plugin2/iface/IService.h"
#include "plugin2/iface/NavuPluginVersion.h"

// The functions a plugin library exports, with C linkage and the platform's C
// calling convention. Host and plugins share these declarations.

// NAVU_PLUGIN_EXPORT exports one plugin function under its undecorated name.
#if defined(_WIN32)
#define NAVU_PLUGIN_EXPORT extern "C" __declspec(dllexport)
#else
#define NAVU_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace navu::plugin2::iface {

// "navu_plugin_get_types": appends every plugin protocol version the library
// speaks to the host's list (host and plugin share the list's heap).
using NavuPluginGetTypesFunction = void (*)(std::list<NavuPluginVersion>* types);

// "navu_plugin2_initialize": the plugin describes itself through `plugin`
// (versions, on-load and on-unload names, services); true on success.
using NavuPlugin2InitializeFunction = bool (*)(IPluginV2* plugin);

// The functions named by setOnLoadFuncName and setOnUnloadFuncName.
using NavuPluginLifecycleFunction = void (*)();

// A service factory function named in a service description. It receives the
// library logger and the regex service the new service must own, and returns
// the new service (which then deletes `regexService` with itself), or null
// (the host then deletes `regexService`).
using NavuServiceFactoryFunction = IService* (*)(ILogger* logger, IService* regexService);

inline constexpr const char* kGetTypesFunctionName = "navu_plugin_get_types";
inline constexpr const char* kInitializeFunctionName = "navu_plugin2_initialize";

}  // namespace navu::plugin2::iface

#if !defined(NAVU_IFACE_BUILDING)
// What every plugin library defines.
NAVU_PLUGIN_EXPORT void navu_plugin_get_types(std::list<navu::plugin2::iface::NavuPluginVersion>* types);
NAVU_PLUGIN_EXPORT bool navu_plugin2_initialize(navu::plugin2::iface::IPluginV2* plugin);
#endif
