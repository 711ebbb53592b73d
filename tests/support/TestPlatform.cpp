/*
 * Gives the tests one set of functions for environment variables, temporary directories and paths
 * on POSIX and Windows, with one of two implementations chosen at compile time. The Windows half
 * also turns a system error code into the text a loader failure is expected to carry.
 */
#include "tests/support/TestPlatform.h"

#ifdef _WIN32
#include <windows.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

namespace navutest {

#ifdef _WIN32

void setEnvironment(const std::string& name, const std::string& value) {
    ::_putenv_s(name.c_str(), value.c_str());
}

void unsetEnvironment(const std::string& name) {
    ::_putenv_s(name.c_str(), "");
}

// Windows has no mkdtemp: names made of the process id, the time and a
// counter are tried until one is new; create_directory reports an existing one.
std::string makeTemporaryDirectory(const std::string& prefix) {
    // The counter outlives a call, so two calls within one clock tick still try different names.
    static unsigned counter = 0;
    const fs::path temp = fs::temp_directory_path();
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const fs::path candidate = temp / (prefix + "-" + std::to_string(::GetCurrentProcessId()) + "-" +
                                           std::to_string(::GetTickCount()) + "-" + std::to_string(++counter));
        std::error_code error;
        // False means that the name exists or creation failed; either way the next name is tried,
        // and the throw comes after 1000 tries.
        if (fs::create_directory(candidate, error)) {
            return candidate.string();
        }
    }
    throw std::runtime_error("cannot create a temporary directory");
}

std::string nativePath(const std::string& path) {
    std::string native = path;
    std::replace(native.begin(), native.end(), '/', '\\');
    return native;
}

std::string nativeAbsolutePath(const std::string& posixPath) {
    return "C:" + nativePath(posixPath);
}

std::string windowsErrorText(unsigned long code, const std::string& file) {
    char text[1024];
    // Ignoring inserts leaves "%1" in the text for the replacement below; on failure the length is
    // 0 and the message empty.
    const DWORD length = ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                          text, sizeof text, nullptr);
    std::string message(text, length);
    // A text such as "Bad EXE format for %1." loses its full stop and line end here. If no other
    // character is found, npos + 1 is 0 and the whole text goes.
    message.erase(message.find_last_not_of(". \r\n") + 1);
    const std::string::size_type insert = message.find("%1");
    if (insert != std::string::npos) {
        message.replace(insert, 2, file);
    }
    return message;
}

#else

void setEnvironment(const std::string& name, const std::string& value) {
    ::setenv(name.c_str(), value.c_str(), 1);
}

void unsetEnvironment(const std::string& name) {
    ::unsetenv(name.c_str());
}

std::string makeTemporaryDirectory(const std::string& prefix) {
    std::string pattern = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
    // mkdtemp writes the unique suffix over the six X characters in place, so pattern holds the
    // real path afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary directory");
    }
    return pattern;
}

std::string nativePath(const std::string& path) {
    return path;
}

std::string nativeAbsolutePath(const std::string& posixPath) {
    return posixPath;
}

#endif

}  // namespace navutest
