/*
 * Runs FileSystemObject against real files in a temporary directory. The fixture builds a small
 * tree before each test and deletes it afterwards, so tests may rename, overwrite and remove
 * entries without affecting one another. A derived fixture adds symbolic links for the tests that
 * need them. Besides results, the tests fix the error texts: a German phrase for the failed
 * operation, the path, and the system's reason. They also fix that failed reads leave the caller's
 * output variable alone.
 */
#include "toolkit/FileSystemObject.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using navu::tools::FileSystemObject;

// A fresh directory holding, created out of name order: the files "b.txt"
// and "a.txt" (5 bytes) and the directory "sub" with "inner.txt". Removed
// afterwards.
class FileSystemObjectTree : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device random;
        // The random number keeps test processes that run at the same time out of each other's
        // trees.
        root = fs::temp_directory_path() / ("navu-iface-" + std::to_string(random()));
        // Creates root and "sub" in one call. It has to come before the writes, because an output
        // stream does not create missing directories.
        fs::create_directories(root / "sub");
        writeFile("b.txt", "bbbbb");
        writeFile("a.txt", "aaaaa");
        writeFile("sub/inner.txt", "");
    }

    void TearDown() override {
        // The overload with an error code does not throw on a file system error, so a failed
        // cleanup cannot fail the test. It also copes with an empty root, which is what a skipped
        // SetUp leaves behind.
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    void writeFile(const std::string& name, const std::string& content) {
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the test then sees the full size. Binary mode keeps line ends as they are.
        std::ofstream(root / name, std::ios::binary) << content;
    }

    std::string path(const std::string& name) const { return (root / name).string(); }

    fs::path root;
};

// The tree with a link to a file, a link to a directory and a dangling link.
// Windows programs cannot count on making links (it takes a privilege, and
// wine does not make them), so these scenarios run on POSIX systems only.
class FileSystemObjectTreeWithLinks : public FileSystemObjectTree {
protected:
    void SetUp() override {
#ifdef _WIN32
        // Skipping returns from SetUp before the tree is built. The test body is then not run, but
        // TearDown still is.
        GTEST_SKIP() << "no symbolic links on Windows";
#else
        FileSystemObjectTree::SetUp();
        fs::create_symlink(root / "a.txt", root / "linkToFile");
        fs::create_directory_symlink(root / "sub", root / "linkToDir");
        // "missing" is never created, so this link has no target.
        fs::create_symlink(root / "missing", root / "dangling");
#endif
    }
};

TEST_F(FileSystemObjectTree, tellsWhatEachEntryIs) {
    struct Case {
        const char* name;
        bool exists;
        bool isFile;
        bool isDirectory;
        bool isSymbolicLink;
        std::uint64_t size;
    };
    // A directory reports size 0 even though "sub" holds a file, and a missing entry reports 0 as
    // well, so size alone does not tell whether something exists.
    const Case cases[] = {
        {"a.txt", true, true, false, false, 5},
        {"sub", true, false, true, false, 0},
        {"missing", false, false, false, false, 0},
    };
    for (const Case& c : cases) {
        const FileSystemObject object(path(c.name));
        EXPECT_EQ(object.exists(), c.exists) << c.name;
        EXPECT_EQ(object.isFile(), c.isFile) << c.name;
        EXPECT_EQ(object.isDirectory(), c.isDirectory) << c.name;
        EXPECT_EQ(object.isSymbolicLink(), c.isSymbolicLink) << c.name;
        EXPECT_EQ(object.getSize(), c.size) << c.name;
    }
    // An object without a path behaves like a missing entry.
    const FileSystemObject empty;
    EXPECT_FALSE(empty.exists());
    EXPECT_EQ(empty.getSize(), 0u);
}

TEST_F(FileSystemObjectTreeWithLinks, tellsALinkByItsTarget) {
    struct Case {
        const char* name;
        bool exists;
        bool isFile;
        bool isDirectory;
        std::uint64_t size;
    };
    // "linkToFile" has size 5, that of the content of "a.txt" and not of the link. For "dangling",
    // exists is false while isSymbolicLink is still true, so a false exists does not mean that the
    // name is free.
    const Case cases[] = {
        {"linkToFile", true, true, false, 5},
        {"linkToDir", true, false, true, 0},
        {"dangling", false, false, false, 0},
    };
    for (const Case& c : cases) {
        const FileSystemObject object(path(c.name));
        EXPECT_EQ(object.exists(), c.exists) << c.name;
        EXPECT_EQ(object.isFile(), c.isFile) << c.name;
        EXPECT_EQ(object.isDirectory(), c.isDirectory) << c.name;
        EXPECT_TRUE(object.isSymbolicLink()) << c.name;
        EXPECT_EQ(object.getSize(), c.size) << c.name;
    }
}

TEST_F(FileSystemObjectTree, listsFilesAndDirectoriesInByteOrder) {
    const FileSystemObject directory(root.string());
    // "b.txt" was written first, so creation order would fail here. "inner.txt" is absent because
    // the listing does not descend into "sub".
    EXPECT_EQ(directory.listFiles(), (std::vector<std::string>{"a.txt", "b.txt"}));
    EXPECT_EQ(directory.listDirectories(), (std::vector<std::string>{"sub"}));
    EXPECT_EQ(directory.getLastError(), "");
}

TEST_F(FileSystemObjectTreeWithLinks, listsFilesAndDirectoriesFollowingLinks) {
    const FileSystemObject directory(root.string());
    // Links are listed by their target's kind and sorted among the other names. The dangling link
    // appears in neither list, and it does not make the listing fail.
    EXPECT_EQ(directory.listFiles(), (std::vector<std::string>{"a.txt", "b.txt", "linkToFile"}));
    EXPECT_EQ(directory.listDirectories(), (std::vector<std::string>{"linkToDir", "sub"}));
    EXPECT_EQ(directory.getLastError(), "");
}

TEST_F(FileSystemObjectTree, listingAMissingDirectoryGivesNothingAndTellsWhy) {
    const FileSystemObject missing(path("missing"));
    EXPECT_EQ(missing.listFiles(), std::vector<std::string>());
    // The object is const, yet a failed listing still records its reason for getLastError.
    EXPECT_EQ(missing.getLastError(),
              "Verzeichnis kann nicht gelesen werden: " + path("missing") + ": No such file or directory");
    EXPECT_EQ(missing.listDirectories(), std::vector<std::string>());
}

TEST_F(FileSystemObjectTree, writesAppendsAndReadsBytesUnchanged) {
    FileSystemObject file(path("daten.bin"));
    // The length is given because the text contains a NUL, at which the string would otherwise
    // end: 4 + 1 + 2 + 5 = 12 bytes. The NUL and the \r\n show up any text-mode conversion.
    const std::string bytes("kopf\0\r\nrumpf", 12);
    ASSERT_TRUE(file.writeContent(bytes));
    ASSERT_TRUE(file.appendContent("ende"));
    std::string content;
    ASSERT_TRUE(file.readContent(content));
    EXPECT_EQ(content, bytes + "ende");
    // 12 bytes written plus 4 appended.
    EXPECT_EQ(file.getSize(), 16u);

    // Writing replaces the content: 16 bytes shrink to 3, with nothing left of the old tail.
    ASSERT_TRUE(file.writeContent("neu"));
    ASSERT_TRUE(file.readContent(content));
    EXPECT_EQ(content, "neu");
}

TEST_F(FileSystemObjectTree, readFailuresLeaveTheContentAndTellWhy) {
    std::string content = "vorher";
    const FileSystemObject missing(path("missing"));
    EXPECT_FALSE(missing.readContent(content));
    EXPECT_EQ(content, "vorher");
    EXPECT_EQ(missing.getLastError(),
              "Datei kann nicht gelesen werden: " + path("missing") + ": No such file or directory");

    // A directory can exist and still not be readable as a file, so the reason differs from that
    // of a missing entry.
    const FileSystemObject directory(path("sub"));
    EXPECT_FALSE(directory.readContent(content));
    EXPECT_EQ(directory.getLastError(), "Datei kann nicht gelesen werden: " + path("sub") + ": Is a directory");

    // writeContent does not create the missing parent directory.
    FileSystemObject intoMissingDirectory(path("missing/datei.txt"));
    EXPECT_FALSE(intoMissingDirectory.writeContent("x"));
    EXPECT_EQ(intoMissingDirectory.getLastError(),
              "Datei kann nicht geschrieben werden: " + path("missing/datei.txt") + ": No such file or directory");
}

TEST_F(FileSystemObjectTree, createsRenamesCopiesAndRemoves) {
    FileSystemObject nested(path("x/y/z"));
    ASSERT_TRUE(nested.createDirectories());
    EXPECT_TRUE(nested.isDirectory());
    // Repeating the call on an existing directory counts as success.
    EXPECT_TRUE(nested.createDirectories());

    FileSystemObject file(path("a.txt"));
    ASSERT_TRUE(file.renameTo(path("x/a.txt")));
    // After a rename the object refers to the new path, and the following copy and remove steps
    // depend on that.
    EXPECT_EQ(file.getPath(), path("x/a.txt"));
    EXPECT_FALSE(FileSystemObject(path("a.txt")).exists());

    // Without permission to overwrite, an existing target is an error. The same copy with true
    // then replaces "bbbbb" by "aaaaa".
    EXPECT_FALSE(file.copyTo(path("b.txt"), false));
    EXPECT_EQ(file.getLastError(), "Datei kann nicht kopiert werden: " + path("x/a.txt") + ": File exists");
    ASSERT_TRUE(file.copyTo(path("b.txt"), true));
    std::string content;
    ASSERT_TRUE(FileSystemObject(path("b.txt")).readContent(content));
    EXPECT_EQ(content, "aaaaa");
    // The successful copy has cleared the message of the refused one.
    EXPECT_EQ(file.getLastError(), "");

    EXPECT_TRUE(file.remove());
    EXPECT_FALSE(file.exists());
    // Removing an entry that is already gone is reported as a failure, unlike
    // std::filesystem::remove, which returns false there without an error.
    EXPECT_FALSE(file.remove());
    EXPECT_EQ(file.getLastError(),
              "Eintrag kann nicht entfernt werden: " + path("x/a.txt") + ": No such file or directory");

    // remove does not delete recursively: "sub" still holds "inner.txt" and stays.
    FileSystemObject notEmpty(path("sub"));
    EXPECT_FALSE(notEmpty.remove());
    EXPECT_TRUE(notEmpty.isDirectory());
}

TEST_F(FileSystemObjectTreeWithLinks, removesADanglingLinkItself) {
    // exists is false for this entry, so remove must not depend on it. For the same reason the
    // check afterwards asks isSymbolicLink, as exists would be false either way.
    FileSystemObject danglingLink(path("dangling"));
    EXPECT_TRUE(danglingLink.remove());
    EXPECT_FALSE(danglingLink.isSymbolicLink());
}

TEST_F(FileSystemObjectTree, createDirectoriesFailsWhereAFileIs) {
    // "a.txt" is a regular file, so nothing can be created beneath it.
    FileSystemObject blocked(path("a.txt/unter"));
    EXPECT_FALSE(blocked.createDirectories());
    EXPECT_EQ(blocked.getLastError(),
              "Verzeichnis kann nicht angelegt werden: " + path("a.txt/unter") + ": Not a directory");
}

TEST_F(FileSystemObjectTree, reportsModificationTimesInSeconds) {
    // Setting one time relative to the other avoids waiting and any dependence on the clock's
    // epoch. Both times have the same fraction of a second, so rounding them alike still leaves
    // exactly 3600.
    fs::last_write_time(root / "b.txt", fs::last_write_time(root / "a.txt") - std::chrono::hours(1));
    std::int64_t newer = 0;
    std::int64_t older = 0;
    ASSERT_TRUE(FileSystemObject(path("a.txt")).getLastModified(newer));
    ASSERT_TRUE(FileSystemObject(path("b.txt")).getLastModified(older));
    EXPECT_EQ(newer - older, 3600);

    std::int64_t untouched = 42;
    EXPECT_FALSE(FileSystemObject(path("missing")).getLastModified(untouched));
    EXPECT_EQ(untouched, 42);
}

TEST_F(FileSystemObjectTree, accessRightsOfExistingAndMissingEntries) {
    const FileSystemObject file(path("a.txt"));
    EXPECT_TRUE(file.isReadable());
    EXPECT_TRUE(file.isWritable());
    // A missing file counts as not writable even though its directory would allow creating it.
    const FileSystemObject missing(path("missing"));
    EXPECT_FALSE(missing.isReadable());
    EXPECT_FALSE(missing.isWritable());
}

}  // namespace
