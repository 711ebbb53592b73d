#pragma once

// The plugin SDK: the one header a plugin library includes. It brings the
// entry point declarations (C linkage, exported by NAVU_PLUGIN_EXPORT), the
// record a plugin describes itself to, the six service interfaces, the
// logger interface, the regex service a plugin's service owns, the factory
// functions for host objects, and the helpers of plugin2/sdk/: the service
// base class sdk::PluginService, the system check information encoder
// sdk::systemCheckInfo and the SDK version macros.
//
// A plugin library defines the two entry points declared here and one
// service factory function per service it announces:
//
//   #include "plugin2/sdk/PluginSdk.h"
//   using namespace navu::plugin2::iface;
//   namespace sdk = navu::plugin2::sdk;
//
//   void navu_plugin_get_types(std::list<NavuPluginVersion>* types) {
//       types->push_back(NAVU_PLUGIN_VERSION_2);
//   }
//
//   bool navu_plugin2_initialize(IPluginV2* plugin) {
//       // product version, file version, oldest core version it needs
//       plugin->setVersion("23.1.0.0", "2025.1.0.0", "23.0.0.0");
//       plugin->addRegexPluginServiceDescription(NAVU_SELECTLIST_SERVICE, "createSelectList",
//                                                "ESt_2025_.*", sdk::systemCheckInfo({{"Jahre", {"2025"}}}));
//       return true;
//   }
//
//   NAVU_PLUGIN_EXPORT IService* createSelectList(ILogger* logger, IService* regexService) {
//       return new MySelectListService(regexService);  // a sdk::PluginService: owns and deletes regexService
//   }
//
// Rules the host applies: the file is named "commonData.dll" or "check*.dll"
// (any letter case); versions are four numbers each; the product version is
// at least 22.0.0.0 and the core at least the version the plugin needs; a
// pattern is a case-insensitive regular expression over whole service keys
// and must compile; every function named (service factories, the optional
// on-load and on-unload functions given to setOnLoadFuncName and
// setOnUnloadFuncName) is exported with NAVU_PLUGIN_EXPORT. A service owns
// the IService* its factory function receives and deletes it in its
// destructor: that gives the plugin's use back, so the library can be
// unloaded. Build with navuplugin2_add_plugin (CMake), which names the file
// and compiles it so that it can be unloaded.

#include <list>
#include <string>
#include <vector>

#include "plugin2/RegexService.h"
#include "plugin2/iface/FactoryFunctions.h"
#include "plugin2/iface/ILogger.h"
#include "plugin2/iface/IPluginV2.h"
#include "plugin2/iface/IRegexPluginService.h"
#include "plugin2/iface/IService.h"
#include "plugin2/iface/NavuPluginVersion.h"
#include "plugin2/iface/PluginEntryPoints.h"
#include "plugin2/iface/PluginServiceType.h"
#include "plugin2/sdk/PluginService.h"
#include "plugin2/sdk/SdkVersion.h"
#include "plugin2/sdk/SystemCheckInfo.h"
