#pragma once

#include <string>

namespace navutest {

// The path of a test plugin library as the test tree built it ("checkGood").
std::string builtPlugin(const std::string& fileStem);

// A temporary directory tree of plugin files, removed with the object.
class PluginTree {
public:
    PluginTree();
    ~PluginTree();
    PluginTree(const PluginTree&) = delete;
    PluginTree& operator=(const PluginTree&) = delete;

    const std::string& root() const { return rootPath; }
    // Copies the built plugin `fileStem` to `relativePath` below the root
    // (directories are created); returns the full path.
    std::string addPlugin(const std::string& fileStem, const std::string& relativePath);
    // Copies the file `source` to `relativePath` below the root (directories
    // are created); returns the full path.
    std::string addCopy(const std::string& source, const std::string& relativePath);
    // Writes `content` to `relativePath` below the root; returns the full path.
    std::string addFile(const std::string& relativePath, const std::string& content = "");
    std::string addDirectory(const std::string& relativePath);
    std::string path(const std::string& relativePath) const;

private:
    std::string rootPath;
};

// Whether the dynamic loader still has the library at `path` mapped.
bool isMapped(const std::string& path);

}  // namespace navutest
