#pragma once

#include <string>

#include "tools/probe/CommonOptions.h"

namespace navu::cli {

// The plugin directory the common options choose, made absolute: the one
// given with --plugin-dir, else "plugins2" below the home directory (--home,
// else the settings' own). Throws ToolError when it is not a directory.
std::string choosePluginDirectory(const CommonOptions& options);

// Sets the product settings so that the library, when it starts, searches no
// directory at all: every plugin the tool runs, it runs by its own choice
// from the chosen directory. Called before anything starts the library.
void keepLibraryFromSearchingAtStart();

// `path` made absolute; throws ToolError naming `what` when it is not a directory.
std::string existingDirectory(const std::string& path, const std::string& what);

}  // namespace navu::cli
