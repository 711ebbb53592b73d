#include "tests/support/PluginTree.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace navutest {

std::string builtPlugin(const std::string& fileStem) {
    return std::string(NAVU_TEST_PLUGIN_DIR) + "/" + fileStem + ".dll";
}

#ifdef _WIN32
// Windows has no mkdtemp: a name made of the process id and a counter is
// tried until one is new; create_directory reports an existing one.
PluginTree::PluginTree() {
    static unsigned counter = 0;
    const fs::path temp = fs::temp_directory_path();
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const fs::path candidate = temp / ("navuplugin2-test-" + std::to_string(::GetCurrentProcessId()) + "-" +
                                           std::to_string(::GetTickCount()) + "-" + std::to_string(++counter));
        std::error_code error;
        if (fs::create_directory(candidate, error)) {
            rootPath = candidate.string();
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary directory");
}
#else
PluginTree::PluginTree() {
    std::string pattern = (fs::temp_directory_path() / "navuplugin2-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary directory");
    }
    rootPath = pattern;
}
#endif

PluginTree::~PluginTree() {
    std::error_code ignored;
    fs::permissions(rootPath, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(rootPath, ignored);
}

std::string PluginTree::path(const std::string& relativePath) const { return rootPath + "/" + relativePath; }

std::string PluginTree::addPlugin(const std::string& fileStem, const std::string& relativePath) {
    const fs::path target = path(relativePath);
    fs::create_directories(target.parent_path());
    fs::copy_file(builtPlugin(fileStem), target, fs::copy_options::overwrite_existing);
    return target.string();
}

std::string PluginTree::addFile(const std::string& relativePath, const std::string& content) {
    const fs::path target = path(relativePath);
    fs::create_directories(target.parent_path());
    std::ofstream(target, std::ios::binary) << content;
    return target.string();
}

std::string PluginTree::addDirectory(const std::string& relativePath) {
    fs::create_directories(path(relativePath));
    return path(relativePath);
}

#ifdef _WIN32
// GetModuleHandle finds a loaded module by its full path without loading it
// or taking a reference; it wants backslashes.
bool isMapped(const std::string& path) {
    std::string systemPath = path;
    for (char& character : systemPath) {
        if (character == '/') {
            character = '\\';
        }
    }
    return ::GetModuleHandleA(systemPath.c_str()) != nullptr;
}
#else
bool isMapped(const std::string& path) {
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr) {
        return false;
    }
    dlclose(handle);
    return true;
}
#endif

}  // namespace navutest
