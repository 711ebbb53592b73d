#pragma once

#include <string>

#include "tools/ProbeFacts.h"

namespace navu::tool {

// Loads one plugin library in this process the way the library registers it
// (protocol entry point, then the initialisation against an
// AnnouncementRecorder), looks up every function the plugin names without
// calling it, unloads the library again and reports the facts. Runs no
// on-load, on-unload or service factory function.
ProbeFacts probePlugin(const std::string& fullPath);

}  // namespace navu::tool
