#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "toolkit/LibraryVerifier.h"
#include "toolkit/ToolsExport.h"

namespace navu::tools {

// Passes a library file only when a list of trusted digests names it with
// its SHA-256. The list is what `sha256sum` writes, run in the plugin
// directory: per line 64 hex digits, two spaces (or a space and the binary
// marker '*'), the path below that directory with '/' (a leading "./" is
// allowed; '\' escapes as sha256sum writes them). Paths compare as the
// platform compares them (without case on Windows). The list is read on
// first use and again whenever its file's identity changes; while it is
// missing, unreadable or has a line of another form, that problem is logged
// at level 4 and every file is refused. Each check hashes the file once.
class NAVU_TOOLS_API DigestListVerifier : public LibraryVerifier {
public:
    enum class Verdict {
        matching,          // listed with its digest
        notListed,         // the list does not name it
        digestDiffers,     // listed with another digest
        unreadable,        // the file cannot be read to the end
        listUnusable,      // the list is missing, unreadable or malformed
        outsideDirectory,  // it lies outside the plugin directory
    };
    struct Finding {
        Verdict verdict;
        // For every verdict but `matching`, why the file is refused.
        std::string reason;
    };

    // `listPath` names the list file, `pluginDirectory` the directory its paths are below.
    DigestListVerifier(std::string listPath, std::string pluginDirectory);
    ~DigestListVerifier() override;

    bool verify(const std::string& path, const ReadOnlyFile& file, std::string& refusal) const override;
    // What the list says of `file`, opened from `path`: the ground verify decides on.
    Finding check(const std::string& path, const ReadOnlyFile& file) const;

    const std::string& getListPath() const;

private:
    struct List;
    std::shared_ptr<const List> currentList() const;

    std::string listPath;
    std::string comparableDirectory;
    mutable std::mutex mutex;
    mutable std::shared_ptr<const List> list;
};

}  // namespace navu::tools
