#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/DirectoryIdentity.h"
#include "toolkit/ToolsExport.h"

namespace navu::tools {

// The entries directly in one directory as DirReader lists them (the same
// names in the same byte order, the same message when the directory cannot be
// read), but with all names held in one text: reading a directory of
// thousands of files allocates a few times, not twice per name. The views
// point into this object and stay valid as long as it lives; it is neither
// copied nor moved.
class NAVU_TOOLS_API DirectoryNames {
public:
    // Whether a directory that cannot be read is logged (level 3, "navu.tools").
    enum class UnreadableReport { logged, quiet };

    explicit DirectoryNames(const std::string& dir);
    DirectoryNames(const std::string& dir, UnreadableReport report);
    DirectoryNames(const DirectoryNames&) = delete;
    DirectoryNames& operator=(const DirectoryNames&) = delete;

    const std::vector<std::string_view>& getFiles() const;
    const std::vector<std::string_view>& getDirectories() const;
    // As DirReader::getUnrepresentableEntries.
    const std::vector<std::string_view>& getUnrepresentableEntries() const;
    // The identity of the directory that was read; empty when it could not be read.
    const std::optional<DirectoryIdentity>& getIdentity() const;

private:
    std::string names;
    std::vector<std::string_view> files;
    std::vector<std::string_view> directories;
    std::vector<std::string_view> unrepresentable;
    std::optional<DirectoryIdentity> identity;
};

}  // namespace navu::tools
