#pragma once

// Internal to navutools: what the platform loaders do with the installed
// LibraryVerifier, the same on every platform.

#include <string>

#include "toolkit/ReadOnlyFile.h"

namespace navu::tools::detail {

// Whether a verifier is installed, so that the loader keeps the file open for it.
bool isVerificationOn();

// Asks the installed verifier about `file` (opened from `path`): true when
// none is installed or it passes the file; otherwise the level-4 message is
// logged and `error` holds the path and the reason.
bool passesVerification(const std::string& path, const ReadOnlyFile& file, std::string& error);

}  // namespace navu::tools::detail
