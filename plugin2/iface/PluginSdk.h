#pragma once

// The plugin SDK's umbrella header is plugin2/sdk/PluginSdk.h. Plugins
// written before it moved include it by this path, which stays.
#include "plugin2/sdk/PluginSdk.h"
