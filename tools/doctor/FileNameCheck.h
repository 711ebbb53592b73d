#pragma once

#include <string>
#include <vector>

#include "tools/doctor/Finding.h"

namespace navu::cli {

// What the doctor says of a file name the library ignores, when it looks
// meant as a plugin: a near miss of "check*.dll" or "commonData.dll" by a
// small edit distance, a name without the ".dll" suffix, with another
// platform's library suffix or "lib" prefix ("libcheckGewSt.so",
// "commonData.so"), or with blanks at an end (errors, with the name the
// deployer likely meant); a backup, disabled copy or editor file of a plugin
// file (".bak", ".old", ".orig", ".disabled", "~", ".swp", ".swo"; an
// information); any other ".dll" (an information with the plugin name it
// would have, as it may be a library the plugins load); and a plugin file
// name the library refuses since it holds a data-string separator (an
// error). Nothing for any other file, or for a plugin file name the library
// takes. `relativePath` names the file in the finding.
std::vector<Finding> checkFileName(const std::string& name, const std::string& relativePath);

}  // namespace navu::cli
