#pragma once

#include <string>
#include <string_view>

namespace navu::plugin2::rules {

// What the plugin manager's directory walk makes of a file by its name alone.
// `unlistable`: named like a plugin, but the name holds a data-string
// separator (0x1C to 0x1F), which the inventory would copy into its data
// string unescaped; the walk refuses such a file.
enum class PluginFileKind { none, commonData, ordinary, unlistable };

// The common-data plugin: "commonData" names it in filters, "commonData.dll"
// is its file name. Never destroyed, like every text the library may reach
// while statics are destroyed.
const std::string& commonDataName();
const std::string& commonDataFileName();

// Compared in lower case (toLower): "commondata.dll" is the common-data
// plugin; any other name beginning with "check" and ending with ".dll" is an
// ordinary plugin, or unlistable when it holds a separator; every other file
// is none.
PluginFileKind pluginFileKind(std::string_view fileName);

// Whether a registered plugin's library stays loaded after registration:
// only for the exact, case-sensitive name "commonData.dll".
bool staysLoadedAfterRegistration(const std::string& fileName);

}  // namespace navu::plugin2::rules
