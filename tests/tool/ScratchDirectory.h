#pragma once

#include <string>

namespace tooltest {

// A temporary directory tree, removed with the object.
class ScratchDirectory {
public:
    ScratchDirectory();
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    const std::string& root() const { return rootPath; }
    // Copies `source` to `relativePath` below the root, creating directories.
    void copy(const std::string& source, const std::string& relativePath) const;
    // Copies the fixture plugin `fileStem` ("checkFixtureGood") that the test
    // tree built to `relativePath` below the root.
    void copyFixture(const std::string& fileStem, const std::string& relativePath) const;
    // Writes `content` to `relativePath` below the root, creating directories.
    void write(const std::string& relativePath, const std::string& content) const;

private:
    std::string rootPath;
};

}  // namespace tooltest
