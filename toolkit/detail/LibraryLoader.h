#pragma once

// Internal to navutools: the calls into the platform's dynamic loader that
// SharedLib is built on. Each platform folder defines them once.

#include <string>

namespace navu::tools::detail {

// Loads the library at `path` (not empty) with every symbol resolved now and
// kept local to it. Null on failure, with the reason in `error`.
void* openLibrary(const std::string& path, std::string& error);

// Gives back the reference that openLibrary took. False on failure, with the
// reason in `error`; the handle is then still valid.
bool closeLibrary(void* handle, const std::string& path, std::string& error);

// The address of the exported symbol `name` (not empty), or null.
void* findSymbol(void* handle, const std::string& name);

}  // namespace navu::tools::detail
