/*
 * Keeps a directory tree on disk for as long as the object lives and fills it with copied or
 * written files. Parent directories are made before each file, so nested targets can be given in
 * any order.
 */
#include "tests/tool/ScratchDirectory.h"

#include <filesystem>
#include <fstream>

#include "tests/support/TestPlatform.h"

namespace tooltest {

namespace fs = std::filesystem;

ScratchDirectory::ScratchDirectory() : rootPath(navutest::makeTemporaryDirectory("navutooltree")) {}

ScratchDirectory::~ScratchDirectory() {
    std::error_code error;
    // With `error` passed, a failed removal is ignored instead of throwing out of a destructor.
    fs::remove_all(rootPath, error);
}

void ScratchDirectory::copy(const std::string& source, const std::string& relativePath) const {
    // An absolute `relativePath` would replace the root here and leave the tree.
    const fs::path target = fs::path(rootPath) / relativePath;
    fs::create_directories(target.parent_path());
    fs::copy_file(source, target, fs::copy_options::overwrite_existing);
}

void ScratchDirectory::copyFixture(const std::string& fileStem, const std::string& relativePath) const {
    copy(std::string(NAVU_TOOL_FIXTURE_DIR) + "/" + fileStem + ".dll", relativePath);
}

void ScratchDirectory::write(const std::string& relativePath, const std::string& content) const {
    const fs::path target = fs::path(rootPath) / relativePath;
    fs::create_directories(target.parent_path());
    // The temporary stream closes at the end of this statement, so the content has left the
    // stream's buffer on return.
    std::ofstream(target, std::ios::binary) << content;
}

}  // namespace tooltest
