/*
 * Builds throwaway plugin directories on disk for the tests. A tree gets a fresh temporary
 * directory at construction, the add methods turn a relative path into a full one with path() and
 * create the directories it needs, and the destructor deletes what lies below the root.
 */
#include "tests/support/PluginTree.h"

#include <filesystem>
#include <fstream>

#include "tests/support/TestPlatform.h"
#include "toolkit/LibraryResidence.h"

namespace fs = std::filesystem;

namespace navutest {

std::string builtPlugin(const std::string& fileStem) {
    return std::string(NAVU_TEST_PLUGIN_DIR) + "/" + fileStem + ".dll";
}

PluginTree::PluginTree() : rootPath(makeTemporaryDirectory("navuplugin2-test")) {}

PluginTree::~PluginTree() {
    std::error_code ignored;
    // A test may have taken rights from the root, which would stop the removal; the error_code
    // overloads report a failure without throwing from the destructor.
    fs::permissions(rootPath, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(rootPath, ignored);
}

// On Windows in the form the library gives paths there: backslashes only.
std::string PluginTree::path(const std::string& relativePath) const {
    return nativePath(rootPath + "/" + relativePath);
}

std::string PluginTree::addPlugin(const std::string& fileStem, const std::string& relativePath) {
    return addCopy(builtPlugin(fileStem), relativePath);
}

std::string PluginTree::addCopy(const std::string& source, const std::string& relativePath) {
    const fs::path target = path(relativePath);
    fs::create_directories(target.parent_path());
    fs::copy_file(source, target, fs::copy_options::overwrite_existing);
    return target.string();
}

std::string PluginTree::addFile(const std::string& relativePath, const std::string& content) {
    const fs::path target = path(relativePath);
    fs::create_directories(target.parent_path());
    // The stream is a temporary, so the file is flushed and closed before the path is returned.
    std::ofstream(target, std::ios::binary) << content;
    return target.string();
}

std::string PluginTree::addDirectory(const std::string& relativePath) {
    fs::create_directories(path(relativePath));
    return path(relativePath);
}

bool isMapped(const std::string& path) {
    return navu::tools::isLibraryResident(path);
}

}  // namespace navutest
