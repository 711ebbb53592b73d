#include "toolkit/DirReader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <list>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/LogCapture.h"

namespace {

namespace fs = std::filesystem;
using navu::tools::DirReader;
using Names = std::list<std::string>;

// A fresh directory below the system's temporary directory, removed with its
// contents at the end of the test.
class TemporaryDirectory {
public:
    TemporaryDirectory() {
        std::string pattern = (fs::temp_directory_path() / "navu-dirreader-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("no temporary directory");
        }
        root = pattern;
    }
    ~TemporaryDirectory() {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    const fs::path& path() const { return root; }

private:
    fs::path root;
};

void createFile(const fs::path& path) {
    std::ofstream(path) << "x";
}

// Entries of every kind the reader meets, created out of order, so the
// listing's order can only come from the reader's sorting.
class DirReaderTreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path& root = tree.path();
        createFile(root / "zeta.txt");
        fs::create_directory(root / "sub");
        createFile(root / "beta");
        createFile(root / "\xC3\xA4rger");
        fs::create_directory(root / "Other");
        createFile(root / "Alpha.dll");
        createFile(root / ".hidden");
        createFile(root / "Zulu");
        fs::create_directory(root / "sub" / "inner");
        createFile(root / "sub" / "nested.dll");
        fs::create_symlink("zeta.txt", root / "link-to-file");
        fs::create_directory_symlink("sub", root / "link-to-dir");
        fs::create_symlink("nowhere", root / "dangling");
        fs::create_symlink("loop", root / "loop");
        fs::create_symlink("/dev/null", root / "device");
    }

    TemporaryDirectory tree;
};

TEST_F(DirReaderTreeTest, ListsFilesAndDirectoriesInByteOrder) {
    const DirReader reader(tree.path().string());

    // Byte order: the dot and upper case before lower case, UTF-8 after ASCII.
    EXPECT_EQ((Names{".hidden", "Alpha.dll", "Zulu", "beta", "link-to-file", "zeta.txt", "\xC3\xA4rger"}),
              reader.getFiles());
    EXPECT_EQ((Names{"Other", "link-to-dir", "sub"}), reader.getDirectories());
    EXPECT_TRUE(reader.getIdentity().has_value());
}

TEST_F(DirReaderTreeTest, IdentifiesADirectoryHoweverItIsReached) {
    const DirReader root(tree.path().string());
    const DirReader sub((tree.path() / "sub").string());
    const DirReader throughLink((tree.path() / "link-to-dir").string());
    const DirReader inner((tree.path() / "sub" / "inner").string());

    ASSERT_TRUE(sub.getIdentity().has_value());
    ASSERT_TRUE(throughLink.getIdentity().has_value());
    EXPECT_EQ(*sub.getIdentity(), *throughLink.getIdentity());
    EXPECT_FALSE(*sub.getIdentity() == *root.getIdentity());
    EXPECT_EQ((Names{"nested.dll"}), throughLink.getFiles());

    // An empty directory is read, not unreadable.
    EXPECT_TRUE(inner.getFiles().empty());
    EXPECT_TRUE(inner.getDirectories().empty());
    EXPECT_TRUE(inner.getIdentity().has_value());
}

TEST_F(DirReaderTreeTest, UnreadableDirectoriesGiveNothingAndALogMessage) {
    struct Case {
        std::string dir;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {(tree.path() / "missing").string(), "No such file or directory"},
        {(tree.path() / "beta").string(), "Not a directory"},
        {(tree.path() / "dangling").string(), "No such file or directory"},
        {"", "No such file or directory"},
    };
    for (const Case& unreadable : cases) {
        SCOPED_TRACE(unreadable.dir);
        const navutest::LogCapture log(NAVU_LOG_TRACE, "navu.tools");

        const DirReader reader(unreadable.dir);

        EXPECT_TRUE(reader.getFiles().empty());
        EXPECT_TRUE(reader.getDirectories().empty());
        EXPECT_FALSE(reader.getIdentity().has_value());
        EXPECT_EQ((std::vector<navutest::LogLine>{
                      {3, "DirReader  Verzeichnis kann nicht gelesen werden: " + unreadable.dir + ": " +
                              unreadable.reason}}),
                  log.lines());
    }
}

}  // namespace
