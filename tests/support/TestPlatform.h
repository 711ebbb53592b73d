#pragma once

#include <string>

// What the tests need of the operating system where POSIX and Windows differ.
namespace navutest {

// Sets the environment variable `name` of this process, for every library in
// it. On Windows an empty `value` removes the variable, as the C runtime
// there cannot hold an empty one.
void setEnvironment(const std::string& name, const std::string& value);
void unsetEnvironment(const std::string& name);

// Creates a new, empty directory below the system's temporary directory,
// named `prefix` and a unique suffix; returns its path. Throws
// std::runtime_error when none can be created.
std::string makeTemporaryDirectory(const std::string& prefix);

// `path` with the platform's own separator: on Windows every "/" becomes "\",
// elsewhere the path is unchanged. For expected texts that the library builds
// with the platform's separator.
std::string nativePath(const std::string& path);

// The absolute path `posixPath` (one that begins with "/") in the platform's
// form: unchanged on POSIX; on Windows on the drive C: with backslashes
// ("/home/navu" becomes "C:\home\navu").
std::string nativeAbsolutePath(const std::string& posixPath);

#ifdef _WIN32
// The system's text for the Windows error `code` as the toolkit reports a
// loader failure: without its closing full stop and line end, with `file` in
// place of its "%1" ("Bad EXE format for C:\p\checkText.dll" under wine).
std::string windowsErrorText(unsigned long code, const std::string& file);
#endif

}  // namespace navutest
