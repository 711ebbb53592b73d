// Loading through the Windows loader. The calling thread's error mode keeps
// the loader from opening a dialog box for a broken library: a failure only
// reaches getLastError, as on every other platform.
#include "toolkit/SharedLib.h"

#include <windows.h>

#include <cstring>
#include <string>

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

class QuietErrorMode {
public:
    QuietErrorMode() { ::SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &previous); }
    ~QuietErrorMode() { ::SetThreadErrorMode(previous, nullptr); }
    QuietErrorMode(const QuietErrorMode&) = delete;
    QuietErrorMode& operator=(const QuietErrorMode&) = delete;

private:
    DWORD previous = 0;
};

// The path and the system's own text for the loader's error code. The text
// is fetched without its inserts: the loader's most common answer, "%1 is not
// a valid Win32 application" (ERROR_BAD_EXE_FORMAT), cannot be formatted
// otherwise, and the standard library's message gives up on it. Its "%1"
// stands for the file, so the path takes its place.
std::string describeFailure(const std::string& path, DWORD errorCode) {
    char* buffer = nullptr;
    const DWORD length = ::FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, errorCode,
        0, reinterpret_cast<char*>(&buffer), 0, nullptr);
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

bool SharedLib::load() {
    if (handle != nullptr) {
        return true;
    }
    // An empty name would stand for no file at all; the loader's answer to
    // it differs between Windows versions.
    if (path.empty()) {
        lastError = "Kein Bibliothekspfad angegeben";
        return false;
    }
    const std::string loaderPath = withBackslashes(path);
    HMODULE module = nullptr;
    {
        const QuietErrorMode quiet;
        module = ::LoadLibraryA(loaderPath.c_str());
    }
    if (module == nullptr) {
        lastError = describeFailure(path, ::GetLastError());
        return false;
    }
    handle = module;
    return true;
}

bool SharedLib::unload() {
    if (handle == nullptr) {
        return true;
    }
    if (::FreeLibrary(static_cast<HMODULE>(handle)) == 0) {
        lastError = describeFailure(path, ::GetLastError());
        return false;
    }
    handle = nullptr;
    return true;
}

void* SharedLib::getSymbol(const std::string& name) const {
    if (handle == nullptr || name.empty()) {
        return nullptr;
    }
    const FARPROC procedure = ::GetProcAddress(static_cast<HMODULE>(handle), name.c_str());
    // Code and data addresses have the same size here; copying the bits
    // avoids a cast between function and object pointers.
    static_assert(sizeof(procedure) == sizeof(void*), "function and object pointers differ in size");
    void* address = nullptr;
    std::memcpy(&address, &procedure, sizeof(address));
    return address;
}

}  // namespace navu::tools
