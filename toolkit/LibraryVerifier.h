#pragma once

#include <memory>
#include <string>

#include "toolkit/ReadOnlyFile.h"
#include "toolkit/ToolsExport.h"

namespace navu::tools {

// A verification every library file passes before the loader is given it,
// chosen by the host; none is installed at first, and then nothing is
// verified. SharedLib calls the installed one after its file check, on the
// very file it then has the loader map (held open, so that it cannot be
// replaced in between), and refuses a file that fails with a level-4 message.
// It may be called from any thread, several at once, and must not call back
// into the plugin library.
class NAVU_TOOLS_API LibraryVerifier {
public:
    LibraryVerifier() = default;
    LibraryVerifier(const LibraryVerifier&) = delete;
    LibraryVerifier& operator=(const LibraryVerifier&) = delete;
    virtual ~LibraryVerifier();

    // Whether the library `file`, opened from `path`, may be loaded; when it
    // may not, `refusal` says why (the caller adds the path).
    virtual bool verify(const std::string& path, const ReadOnlyFile& file, std::string& refusal) const = 0;

    // Makes `verifier` the one every later load of the process passes; null
    // turns verification off. A load under way keeps the one it started with.
    static void install(std::shared_ptr<const LibraryVerifier> verifier);
    // The one installed, or null.
    static std::shared_ptr<const LibraryVerifier> installed();
};

}  // namespace navu::tools
