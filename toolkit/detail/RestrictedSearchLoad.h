#pragma once

// Internal to navutools: the choice of the search a Windows library is
// loaded with, apart from the loader call so that a test can play a system
// without the restricted search.

#include <atomic>
#include <utility>

namespace navu::tools::detail {

// Where the loader looks for the DLLs a library imports.
enum class LibrarySearch {
    // The library's own folder, the application's folder, System32 and the
    // folders the host added: never the current directory or PATH.
    restricted,
    // The search of systems that lack the restricted one: the library's
    // folder first, then the current directory and PATH as well.
    altered
};

// Loads with `load(LibrarySearch::restricted)`, which returns the module and
// the system's error code. Where that fails with `unsupportedError` (a system
// without the restricted search rejects its flags) it loads with the altered
// search instead and calls `reportFallback` once for the process (`reported`).
template <class Module, class Load, class Report>
std::pair<Module, unsigned long> loadPreferringRestrictedSearch(const Load& load, unsigned long unsupportedError,
                                                                std::atomic<bool>& reported,
                                                                const Report& reportFallback) {
    std::pair<Module, unsigned long> result = load(LibrarySearch::restricted);
    if (result.first != Module() || result.second != unsupportedError) {
        return result;
    }
    if (!reported.exchange(true)) {
        reportFallback();
    }
    return load(LibrarySearch::altered);
}

}  // namespace navu::tools::detail
