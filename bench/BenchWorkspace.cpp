/*
 * Lays out directories of plugin copies and empty files below one mkdtemp directory and remembers
 * each finished tree in a map from its name to its path. A tree-making method looks the name up
 * first, builds only on a miss and records the path as its last step, so a build that throws
 * leaves no entry behind. The returned references point into map nodes, which stay put while
 * further trees are added. The map is read and written without a lock, so these methods must be
 * called from one thread at a time.
 */
#include "bench/BenchWorkspace.h"

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace navubench {

namespace fs = std::filesystem;

namespace {

// Pads with leading zeros so that byte order equals numeric order: ("jahr", 7, 2) gives "jahr07".
// A number longer than `digits` is kept whole; without the max, the negative difference would be
// cast to a huge count.
std::string numbered(const std::string& stem, int index, int digits) {
    std::string number = std::to_string(index);
    number.insert(0, static_cast<std::size_t>(std::max(0, digits - static_cast<int>(number.size()))), '0');
    return stem + number;
}

void touch(const fs::path& file) {
    std::ofstream stream(file);
    if (!stream) {
        throw std::runtime_error("cannot create " + file.string());
    }
}

}  // namespace

// Constructed on the first call and destroyed at normal process exit, which is what triggers the
// removal of the trees.
BenchWorkspace& BenchWorkspace::instance() {
    static BenchWorkspace workspace;
    return workspace;
}

BenchWorkspace::BenchWorkspace() {
    std::string pattern = (fs::temp_directory_path() / "navu-bench-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so `pattern` must be a writable buffer and
    // holds the real directory name afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a directory like " + pattern);
    }
    root = pattern;
}

BenchWorkspace::~BenchWorkspace() {
    std::error_code ignored;
    // The error_code overload reports a failed removal without throwing, as an exception leaving a
    // destructor would end the process.
    fs::remove_all(root, ignored);
}

const std::string& BenchWorkspace::homeDirectory() {
    auto made = madeTrees.find("home");
    if (made == madeTrees.end()) {
        const fs::path home = root / "home";
        fs::create_directories(home / "plugins2");
        made = madeTrees.emplace("home", home.string()).first;
    }
    return made->second;
}

const std::string& BenchWorkspace::pluginCopies(const std::string& templateName, const std::string& stem, int count) {
    // The name always contains a hyphen, so it cannot collide with the keys "home" and "walk".
    const std::string name = templateName + "-" + std::to_string(count);
    auto made = madeTrees.find(name);
    if (made == madeTrees.end()) {
        const fs::path directory = root / name;
        fs::create_directories(directory);
        const fs::path source = fs::path(NAVU_BENCH_PLUGIN_DIR) / (templateName + ".dll");
        for (int index = 0; index < count; ++index) {
            fs::copy_file(source, directory / (numbered(stem, index, 4) + ".dll"));
        }
        made = madeTrees.emplace(name, directory.string()).first;
    }
    return made->second;
}

const std::string& BenchWorkspace::pluginCopy(const std::string& templateName, const std::string& fileName) {
    // The file name is part of the key, so each candidate table, whose parameters are in its file
    // name, gets a directory of its own. The result is the directory, not the file.
    const std::string name = templateName + "-" + fileName;
    auto made = madeTrees.find(name);
    if (made == madeTrees.end()) {
        const fs::path directory = root / name;
        fs::create_directories(directory);
        fs::copy_file(fs::path(NAVU_BENCH_PLUGIN_DIR) / (templateName + ".dll"), directory / fileName);
        made = madeTrees.emplace(name, directory.string()).first;
    }
    return made->second;
}

const std::string& BenchWorkspace::walkTree() {
    auto made = madeTrees.find("walk");
    if (made == madeTrees.end()) {
        const fs::path walkRoot = root / "walk";
        constexpr int kTopDirectories = 20;
        // 500 / 20 - 1 = 24 subdirectories, so each top directory accounts for 25; every directory
        // then gets 10000 / 500 = 20 files. The assertions stop the build if changed totals no
        // longer divide evenly.
        constexpr int kSubdirectoriesEach = kWalkDirectories / kTopDirectories - 1;
        constexpr int kFilesEach = kWalkFiles / kWalkDirectories;
        static_assert(kTopDirectories * (kSubdirectoriesEach + 1) == kWalkDirectories);
        static_assert(kFilesEach * kWalkDirectories == kWalkFiles);
        static_assert(kWalkFiles % 100 == 0 && kWalkPlugins == kWalkFiles / 100 * 3);

        std::vector<fs::path> directories;
        for (int top = 0; top < kTopDirectories; ++top) {
            const fs::path topDirectory = walkRoot / numbered("Formulare", top, 2);
            directories.push_back(topDirectory);
            for (int sub = 0; sub < kSubdirectoriesEach; ++sub) {
                directories.push_back(topDirectory / numbered("jahr", sub, 2));
            }
        }
        // Runs on across directories, so file names are unique in the whole tree. A hundred files
        // span five directories, which puts the three plugins of each hundred together in every
        // fifth directory.
        int fileIndex = 0;
        for (const fs::path& directory : directories) {
            fs::create_directories(directory);
            for (int file = 0; file < kFilesEach; ++file, ++fileIndex) {
                // Three in a hundred are plugins; the rest are files a plugin
                // directory holds beside them, some with the plugin suffix.
                std::string name;
                // Index 2 becomes checkWalk00002.dll, 3 formular00003.xml, 4 Daten_00004.DLL and 5
                // liesmich00005.txt.
                if (fileIndex % 100 < 3) {
                    name = numbered("checkWalk", fileIndex, 5) + ".dll";
                } else if (fileIndex % 3 == 0) {
                    name = numbered("formular", fileIndex, 5) + ".xml";
                } else if (fileIndex % 3 == 1) {
                    name = numbered("Daten_", fileIndex, 5) + ".DLL";
                } else {
                    name = numbered("liesmich", fileIndex, 5) + ".txt";
                }
                touch(directory / name);
            }
        }
        made = madeTrees.emplace("walk", walkRoot.string()).first;
    }
    return made->second;
}

// Does not descend into subdirectories. The sort is needed because directory_iterator yields
// entries in an unspecified order.
std::vector<std::string> BenchWorkspace::filesIn(const std::string& directory) {
    std::vector<std::string> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
        if (entry.is_regular_file()) {
            files.push_back(entry.path().string());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace navubench
