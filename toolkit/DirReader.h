#pragma once

#include <list>
#include <optional>
#include <string>

#include "toolkit/DirectoryIdentity.h"
#include "toolkit/ToolsExport.h"

namespace navu::tools {

// The entries directly in one directory, read once at construction: the bare
// names of its regular files and of its subdirectories, each list sorted in
// byte order. A symbolic link counts as what it points to; a dangling one is
// skipped; "." and ".." are never listed. A directory that does not exist or
// cannot be read gives two empty lists and a level-3 message on the logger
// "navu.tools"; nothing is thrown.
class NAVU_TOOLS_API DirReader {
public:
    explicit DirReader(const std::string& dir);

    const std::list<std::string>& getFiles() const;
    const std::list<std::string>& getDirectories() const;
    // Entries the system listed whose names the narrow strings of this
    // library cannot hold (on Windows: characters outside the ANSI code
    // page), with each missing character written as "\u" and four hex
    // digits (a supplementary character as its two surrogates). They are in
    // neither list above, since no path built from them would reach them;
    // always empty on POSIX, where names are bytes.
    const std::list<std::string>& getUnrepresentableEntries() const;
    // The identity of the directory that was read; empty when it could not be read.
    const std::optional<DirectoryIdentity>& getIdentity() const;

private:
    std::list<std::string> files;
    std::list<std::string> directories;
    std::list<std::string> unrepresentable;
    std::optional<DirectoryIdentity> identity;
};

}  // namespace navu::tools
