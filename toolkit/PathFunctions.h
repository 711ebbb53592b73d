#pragma once

#include <string>

#include "toolkit/ToolsExport.h"

namespace navu::tools {

// The path of `name` inside `dir`: one separator between them, none doubled.
NAVU_TOOLS_API std::string getFullFileName(const std::string& dir, const std::string& name);
// The same join as getFullFileName, for a subdirectory or a file alike.
NAVU_TOOLS_API std::string concatPath(const std::string& dir, const std::string& name);
// `path` made absolute against the current directory and normalised ("." and
// ".." resolved textually, separators not doubled); symbolic links are kept.
NAVU_TOOLS_API std::string getAbsolutePath(const std::string& path);
// The last component of `path`: the text after its last separator.
NAVU_TOOLS_API std::string getOnlyFileNameOfFullFileName(const std::string& path);

}  // namespace navu::tools
