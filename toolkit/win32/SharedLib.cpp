// Loading through the Windows loader. A plugin is loaded with the restricted
// search, so that the DLLs it imports are looked for in its own folder, the
// application's folder, System32 and the folders the host added, and never
// in the current directory or on PATH, where anybody may put a DLL of that
// name: a tax file opened from a folder must not bring code along. The calling
// thread's error mode keeps the loader from opening a dialog box for a
// broken library: a failure only reaches getLastError, as on every other
// platform.
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "toolkit/LibraryResidence.h"
#include "toolkit/Logger.h"
#include "toolkit/ReadOnlyFile.h"
#include "toolkit/detail/LibraryLoader.h"
#include "toolkit/detail/LibraryVerification.h"
#include "toolkit/detail/RestrictedSearchLoad.h"

namespace navu::tools {

namespace {

// The loader documents backslashes as the only separator of a path it is
// given; the callers' paths may carry forward slashes.
std::string withBackslashes(std::string path) {
    for (char& character : path) {
        if (character == '/') {
            character = '\\';
        }
    }
    return path;
}

// The altered search order is defined for absolute paths only.
std::string absoluteLoaderPath(const std::string& path) {
    const std::string native = withBackslashes(path);
    std::vector<char> buffer(MAX_PATH);
    for (int attempt = 0; attempt < 2; ++attempt) {
        const DWORD length =
            ::GetFullPathNameA(native.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
        if (length == 0) {
            return native;
        }
        if (length < buffer.size()) {
            return std::string(buffer.data(), length);
        }
        buffer.resize(length + 1);
    }
    return native;
}

std::string folderOf(const std::string& loaderPath) {
    const std::string::size_type separator = loaderPath.find_last_of('\\');
    return separator == std::string::npos ? std::string() : loaderPath.substr(0, separator + 1);
}

class QuietErrorMode {
public:
    QuietErrorMode() { ::SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &previous); }
    ~QuietErrorMode() { ::SetThreadErrorMode(previous, nullptr); }
    QuietErrorMode(const QuietErrorMode&) = delete;
    QuietErrorMode& operator=(const QuietErrorMode&) = delete;

private:
    DWORD previous = 0;
};

struct ModuleFreer {
    void operator()(HMODULE module) const { ::FreeLibrary(module); }
};

// The names of the DLLs that the image at `loaderPath` imports, read from
// its import directory without loading them or running any of its code.
// Every address is checked against the image: the file is a plugin's.
std::vector<std::string> importedModules(const std::string& loaderPath) {
    std::vector<std::string> names;
    const QuietErrorMode quiet;
    const std::unique_ptr<std::remove_pointer_t<HMODULE>, ModuleFreer> image(
        ::LoadLibraryExA(loaderPath.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES));
    if (!image) {
        return names;
    }
    const auto* base = reinterpret_cast<const unsigned char*>(image.get());
    IMAGE_DOS_HEADER dosHeader;
    std::memcpy(&dosHeader, base, sizeof(dosHeader));
    IMAGE_NT_HEADERS ntHeaders;
    std::memcpy(&ntHeaders, base + dosHeader.e_lfanew, sizeof(ntHeaders));
    const DWORD imageSize = ntHeaders.OptionalHeader.SizeOfImage;
    if (ntHeaders.OptionalHeader.NumberOfRvaAndSizes <= IMAGE_DIRECTORY_ENTRY_IMPORT) {
        return names;
    }
    const DWORD first = ntHeaders.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT].VirtualAddress;
    if (first == 0 || imageSize < sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
        return names;
    }
    for (DWORD offset = first; offset <= imageSize - sizeof(IMAGE_IMPORT_DESCRIPTOR);
         offset += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
        IMAGE_IMPORT_DESCRIPTOR descriptor;
        std::memcpy(&descriptor, base + offset, sizeof(descriptor));
        if (descriptor.Name == 0 || descriptor.Name >= imageSize) {
            break;
        }
        const char* name = reinterpret_cast<const char*>(base + descriptor.Name);
        names.emplace_back(name, ::strnlen(name, imageSize - descriptor.Name));
    }
    return names;
}

bool isFile(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

constexpr DWORD kRestrictedSearch = LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS;

DWORD loaderFlags(detail::LibrarySearch search) {
    return search == detail::LibrarySearch::restricted ? kRestrictedSearch : LOAD_WITH_ALTERED_SEARCH_PATH;
}

// Whether the loader finds `module` for a library in `folder` without that
// folder, searching as the load did: loaded already, or found by the
// loader's own search (the restricted one) or on the system's search path
// (the altered one).
bool isFoundElsewhere(const std::string& module, detail::LibrarySearch search) {
    if (::GetModuleHandleA(module.c_str()) != nullptr) {
        return true;
    }
    if (search == detail::LibrarySearch::restricted) {
        // Mapped without running any of its code, only to learn whether the
        // loader finds it in the default folders.
        const std::unique_ptr<std::remove_pointer_t<HMODULE>, ModuleFreer> found(
            ::LoadLibraryExA(module.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS));
        return found != nullptr;
    }
    char found[MAX_PATH];
    return ::SearchPathA(nullptr, module.c_str(), nullptr, MAX_PATH, found, nullptr) != 0;
}

// The first DLL imported by the library at `loaderPath`, directly or through
// the DLLs beside it, that the loader cannot find with `search`; empty when
// none is missing. The loader's own answer names only the library it was given.
std::string findMissingModule(const std::string& loaderPath, detail::LibrarySearch search,
                              std::set<std::string>& visited) {
    if (!visited.insert(loaderPath).second) {
        return std::string();
    }
    const std::string folder = folderOf(loaderPath);
    for (const std::string& module : importedModules(loaderPath)) {
        const std::string beside = folder + module;
        if (isFile(beside)) {
            const std::string missing = findMissingModule(beside, search, visited);
            if (!missing.empty()) {
                return missing;
            }
        } else if (!isFoundElsewhere(module, search)) {
            return module;
        }
    }
    return std::string();
}

// The path and the system's own text for the loader's error code. The text
// is fetched without its inserts: the loader's most common answer, "%1 is not
// a valid Win32 application" (ERROR_BAD_EXE_FORMAT), cannot be formatted
// otherwise, and the standard library's message gives up on it. Its "%1"
// stands for the file, so the path takes its place.
std::string describeFailure(const std::string& path, DWORD errorCode) {
    char* buffer = nullptr;
    const DWORD length =
        ::FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                         nullptr, errorCode, 0, reinterpret_cast<char*>(&buffer), 0, nullptr);
    if (length == 0) {
        return path + ": Systemfehler " + std::to_string(errorCode);
    }
    std::string text(buffer, length);
    ::LocalFree(buffer);
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ' || text.back() == '.')) {
        text.pop_back();
    }
    for (std::string::size_type insert = text.find("%1"); insert != std::string::npos;
         insert = text.find("%1", insert + path.size())) {
        text.replace(insert, 2, path);
    }
    return path + ": " + text;
}

}  // namespace

namespace detail {

void* openLibrary(const std::string& path, std::optional<FileIdentity>& identity, bool& fileChanged,
                  std::string& error) {
    const std::string loaderPath = absoluteLoaderPath(path);
    // Held open from the look at its identity until the loader has mapped
    // it. Write and delete access are not shared, so nobody can replace or
    // change the file in between (a rename over it needs delete access): the
    // loader maps the file that was looked at and verified.
    const ReadOnlyFile file(loaderPath);
    const std::optional<FileIdentity> found = file.identity();
    if (identity && found && *found != *identity) {
        fileChanged = true;
        error = path + ": Die Datei wurde seit dem ersten Laden ersetzt oder veraendert";
        return nullptr;
    }
    if (detail::isVerificationOn()) {
        if (!file.isOpen()) {
            error = describeFailure(path, ::GetLastError());
            return nullptr;
        }
        if (!detail::passesVerification(path, file, error)) {
            return nullptr;
        }
    }
    static std::atomic<bool> fallbackReported{false};
    detail::LibrarySearch usedSearch = detail::LibrarySearch::restricted;
    const auto [module, errorCode] = detail::loadPreferringRestrictedSearch<HMODULE>(
        [&](detail::LibrarySearch search) {
            usedSearch = search;
            const QuietErrorMode quiet;
            HMODULE loaded = ::LoadLibraryExA(loaderPath.c_str(), nullptr, loaderFlags(search));
            return std::pair<HMODULE, unsigned long>(loaded, ::GetLastError());
        },
        ERROR_INVALID_PARAMETER, fallbackReported,
        [] {
            Logger* logger = Logger::getInstance("navu.tools");
            if (logger->isEnabled(NAVU_LOG_WARNING)) {
                logger->log(
                    "SharedLib  Das System kennt die eingeschraenkte Suche nach DLLs nicht: Plugins suchen ihre "
                    "DLLs auch im aktuellen Verzeichnis und in PATH",
                    NAVU_LOG_WARNING);
            }
        });
    if (module == nullptr) {
        error = describeFailure(path, errorCode);
        // The same code stands for a missing file and for a missing import.
        if (errorCode == ERROR_MOD_NOT_FOUND && isFile(loaderPath)) {
            std::set<std::string> visited;
            const std::string missing = findMissingModule(loaderPath, usedSearch, visited);
            if (!missing.empty()) {
                error += " (fehlendes Modul: " + missing + ")";
            }
        }
    } else if (!identity) {
        identity = found;
    }
    return module;
}

bool closeLibrary(void* handle, const std::string& path, std::string& error) {
    if (::FreeLibrary(static_cast<HMODULE>(handle)) == 0) {
        error = describeFailure(path, ::GetLastError());
        return false;
    }
    return true;
}

void* findSymbol(void* handle, const std::string& name) {
    const FARPROC procedure = ::GetProcAddress(static_cast<HMODULE>(handle), name.c_str());
    // Code and data addresses have the same size here; copying the bits
    // avoids a cast between function and object pointers.
    static_assert(sizeof(procedure) == sizeof(void*), "function and object pointers differ in size");
    void* address = nullptr;
    std::memcpy(&address, &procedure, sizeof(address));
    return address;
}

}  // namespace detail

bool isLibraryResident(const std::string& path) {
    if (path.empty()) {
        return false;
    }
    // A path names the module loaded from that file; a bare name would match
    // any module of that name.
    return ::GetModuleHandleA(absoluteLoaderPath(path).c_str()) != nullptr;
}

}  // namespace navu::tools
