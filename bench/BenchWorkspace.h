#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace navubench {

// The directory trees the benchmarks run on, made below a fresh temporary
// directory on first use and removed with the workspace at process end.
class BenchWorkspace {
public:
    // The files of the walk tree.
    static constexpr int kWalkDirectories = 500;
    static constexpr int kWalkFiles = 10000;
    static constexpr int kWalkPlugins = 300;

    static BenchWorkspace& instance();

    ~BenchWorkspace();
    BenchWorkspace(const BenchWorkspace&) = delete;
    BenchWorkspace& operator=(const BenchWorkspace&) = delete;

    // A home directory whose "plugins2" directory is empty.
    const std::string& homeDirectory();
    // A directory holding `count` copies of the bench plugin `templateName`,
    // named `stem` and a four-digit index, ".dll". Every copy is a file of
    // its own, so the loader maps each one anew.
    const std::string& pluginCopies(const std::string& templateName, const std::string& stem, int count);
    // A directory holding one copy of the bench plugin `templateName`, named
    // `fileName`.
    const std::string& pluginCopy(const std::string& templateName, const std::string& fileName);
    // kWalkFiles files in kWalkDirectories directories below one root, of which
    // kWalkPlugins are (empty) plugin files.
    const std::string& walkTree();

    // The full names of the files in `directory`, in byte order.
    static std::vector<std::string> filesIn(const std::string& directory);

private:
    BenchWorkspace();

    std::filesystem::path root;
    std::map<std::string, std::string> madeTrees;
};

}  // namespace navubench
