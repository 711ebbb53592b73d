#pragma once

// Internal to navutools: the calls into the platform's dynamic loader that
// SharedLib is built on. Each platform folder defines them once.

#include <optional>
#include <string>

#include "toolkit/FileIdentity.h"

namespace navu::tools::detail {

// Loads the library at `path` (not empty) with every symbol resolved now and
// kept local to it. Null on failure, with the reason in `error`. Where the
// platform tells files apart, only a file of `identity` is loaded when it is
// set (another one is refused with `fileChanged` set), and it is set to the
// identity of the file loaded when it is not.
void* openLibrary(const std::string& path, std::optional<FileIdentity>& identity, bool& fileChanged,
                  std::string& error);

// Gives back the reference that openLibrary took. False on failure, with the
// reason in `error`; the handle is then still valid.
bool closeLibrary(void* handle, const std::string& path, std::string& error);

// The address of the exported symbol `name` (not empty), or null.
void* findSymbol(void* handle, const std::string& name);

}  // namespace navu::tools::detail
