#include "toolkit/DirReader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <list>
#include <string>
#include <vector>

#include "tests/support/LogCapture.h"
#include "tests/support/TestPlatform.h"

namespace {

namespace fs = std::filesystem;
using navu::tools::DirReader;
using Names = std::list<std::string>;

// "ärger" as the reader reports it: in UTF-8 on POSIX systems; on Windows,
// whose narrow-character interface the reader uses, in the ANSI code page,
// Windows-1252 under the locale the mingw32 test preset gives wine.
#ifdef _WIN32
const std::string umlautName = "\xE4rger";
#else
const std::string umlautName = "\xC3\xA4rger";
#endif

// A fresh directory below the system's temporary directory, removed with its
// contents at the end of the test.
class TemporaryDirectory {
public:
    TemporaryDirectory() : root(navutest::makeTemporaryDirectory("navu-dirreader")) {}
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
        createFile(root / fs::u8path("\xC3\xA4rger"));
        fs::create_directory(root / "Other");
        createFile(root / "Alpha.dll");
        createFile(root / ".hidden");
        createFile(root / "Zulu");
        fs::create_directory(root / "sub" / "inner");
        createFile(root / "sub" / "nested.dll");
    }

    TemporaryDirectory tree;
};

// The tree with symbolic links beside its entries. Windows programs cannot
// count on making links (it takes a privilege, and wine does not make them),
// so the scenarios with links run on POSIX systems only.
class DirReaderLinkTest : public DirReaderTreeTest {
protected:
    void SetUp() override {
#ifdef _WIN32
        GTEST_SKIP() << "no symbolic links on Windows";
#else
        DirReaderTreeTest::SetUp();
        const fs::path& root = tree.path();
        fs::create_symlink("zeta.txt", root / "link-to-file");
        fs::create_directory_symlink("sub", root / "link-to-dir");
        fs::create_symlink("nowhere", root / "dangling");
        fs::create_symlink("loop", root / "loop");
        fs::create_symlink("/dev/null", root / "device");
#endif
    }
};

TEST_F(DirReaderTreeTest, ListsFilesAndDirectoriesInByteOrder) {
    const DirReader reader(tree.path().string());

    // Byte order: the dot and upper case before lower case, other letters after ASCII.
    EXPECT_EQ((Names{".hidden", "Alpha.dll", "Zulu", "beta", "zeta.txt", umlautName}), reader.getFiles());
    EXPECT_EQ((Names{"Other", "sub"}), reader.getDirectories());
    EXPECT_TRUE(reader.getIdentity().has_value());
}

TEST_F(DirReaderTreeTest, IdentifiesADirectoryHoweverItIsNamed) {
    const DirReader root(tree.path().string());
    const DirReader sub((tree.path() / "sub").string());
    const DirReader roundabout((tree.path() / "sub" / "inner" / ".." / ".." / "sub").string());
    const DirReader inner((tree.path() / "sub" / "inner").string());

    ASSERT_TRUE(sub.getIdentity().has_value());
    ASSERT_TRUE(roundabout.getIdentity().has_value());
    EXPECT_EQ(*sub.getIdentity(), *roundabout.getIdentity());
    EXPECT_FALSE(*sub.getIdentity() == *root.getIdentity());
    EXPECT_FALSE(*sub.getIdentity() == *inner.getIdentity());
    EXPECT_EQ((Names{"nested.dll"}), roundabout.getFiles());

    // An empty directory is read, not unreadable.
    EXPECT_TRUE(inner.getFiles().empty());
    EXPECT_TRUE(inner.getDirectories().empty());
    EXPECT_TRUE(inner.getIdentity().has_value());
}

TEST_F(DirReaderLinkTest, ListsALinkAsWhatItPointsToAndSkipsTheRest) {
    const DirReader reader(tree.path().string());

    // Dangling and looping links and the link to a device are left out.
    EXPECT_EQ((Names{".hidden", "Alpha.dll", "Zulu", "beta", "link-to-file", "zeta.txt", umlautName}),
              reader.getFiles());
    EXPECT_EQ((Names{"Other", "link-to-dir", "sub"}), reader.getDirectories());
}

TEST_F(DirReaderLinkTest, IdentifiesADirectoryReachedThroughALink) {
    const DirReader sub((tree.path() / "sub").string());
    const DirReader throughLink((tree.path() / "link-to-dir").string());

    ASSERT_TRUE(throughLink.getIdentity().has_value());
    EXPECT_EQ(*sub.getIdentity(), *throughLink.getIdentity());
    EXPECT_EQ((Names{"nested.dll"}), throughLink.getFiles());

    const navutest::LogCapture log(NAVU_LOG_TRACE, "navu.tools");
    const DirReader dangling((tree.path() / "dangling").string());
    EXPECT_FALSE(dangling.getIdentity().has_value());
    EXPECT_EQ((std::vector<navutest::LogLine>{
                  {3, "DirReader  Verzeichnis kann nicht gelesen werden: " + (tree.path() / "dangling").string() +
                          ": No such file or directory"}}),
              log.lines());
}

TEST_F(DirReaderTreeTest, UnreadableDirectoriesGiveNothingAndALogMessage) {
    struct Case {
        std::string dir;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {(tree.path() / "missing").string(), "No such file or directory"},
        {(tree.path() / "beta").string(), "Not a directory"},
        {"", "No such file or directory"},
    };
    for (const Case& unreadable : cases) {
        SCOPED_TRACE(unreadable.dir);
        const navutest::LogCapture log(NAVU_LOG_TRACE, "navu.tools");

        const DirReader reader(unreadable.dir);

        EXPECT_TRUE(reader.getFiles().empty());
        EXPECT_TRUE(reader.getDirectories().empty());
        EXPECT_FALSE(reader.getIdentity().has_value());
        EXPECT_EQ((std::vector<navutest::LogLine>{{3, "DirReader  Verzeichnis kann nicht gelesen werden: " +
                                                          unreadable.dir + ": " + unreadable.reason}}),
                  log.lines());
    }
}

}  // namespace
