/*
 * Checks FileSystemPath, which takes paths apart, joins, normalizes and compares them. Most tests
 * are tables of inputs and expected texts, and the paths in them need not exist, since the work is
 * done on the text; only makeAbsolute brings in the current directory. Expected values pass
 * through nativePath or nativeAbsolutePath where the result depends on the platform's separator or
 * root. Methods such as normalize and append change the object itself, so each table row starts
 * with a new one.
 */
#include "toolkit/FileSystemPath.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/TestPlatform.h"

namespace {

using navu::tools::FileSystemPath;
using navutest::nativeAbsolutePath;
using navutest::nativePath;

TEST(FileSystemPath, splitsAPathIntoParentFileNameStemAndExtension) {
    struct Case {
        const char* path;
        const char* parent;
        const char* fileName;
        const char* stem;
        const char* extension;
    };
    // Trailing and doubled separators do not count: "steuer/2024/" has the file name "2024", where
    // std::filesystem::path would give an empty one. Only the last dot starts the extension, so
    // "daten.tar.gz" splits into "daten.tar" and ".gz", and a leading dot as in ".profile" starts
    // none. The root alone has no parent and no file name.
    const Case cases[] = {
        {"steuer/2024/anmeldung.xml", "steuer/2024", "anmeldung.xml", "anmeldung", ".xml"},
        {"steuer/2024/", "steuer", "2024", "2024", ""},
        {"steuer//2024", "steuer", "2024", "2024", ""},
        {"/anmeldung.xml", "/", "anmeldung.xml", "anmeldung", ".xml"},
        {"anmeldung", "", "anmeldung", "anmeldung", ""},
        {"archiv/daten.tar.gz", "archiv", "daten.tar.gz", "daten.tar", ".gz"},
        {"home/.profile", "home", ".profile", ".profile", ""},
        {"/", "", "", "", ""},
        {"", "", "", "", ""},
    };
    for (const Case& c : cases) {
        const FileSystemPath path(c.path);
        EXPECT_EQ(path.getParent(), c.parent) << c.path;
        EXPECT_EQ(path.getFileName(), c.fileName) << c.path;
        EXPECT_EQ(path.getStem(), c.stem) << c.path;
        EXPECT_EQ(path.getExtension(), c.extension) << c.path;
    }
}

// On Windows normalizing also turns every separator into a backslash.
TEST(FileSystemPath, normalizesTextually) {
    struct Case {
        const char* path;
        const char* normalized;
    };
    // A ".." cancels the name before it: in "../a/../../b" the second ".." removes "a", while the
    // third has nothing left to cancel and stays, giving "../../b". At the root a ".." is dropped.
    // If everything cancels, "." remains, but an empty path stays empty.
    const Case cases[] = {
        {"a/./b/", "a/b"}, {"a//b///c", "a/b/c"},       {"a/b/../c", "a/c"}, {"a/..", "."},
        {"/../x", "/x"},   {"../a/../../b", "../../b"}, {"/", "/"},          {"", ""},
    };
    for (const Case& c : cases) {
        FileSystemPath path(c.path);
        path.normalize();
        EXPECT_EQ(path.getPath(), nativePath(c.normalized)) << c.path;
    }
}

// Paths and components in the platform's form: the separator that append
// writes is the platform's.
TEST(FileSystemPath, appendJoinsWithExactlyOneSeparator) {
    struct Case {
        const char* path;
        const char* component;
        const char* joined;
    };
    // A leading separator on the component does not restart the path, as it would with the /
    // operator of std::filesystem. It is kept only if the path is empty, as for "/home". An empty
    // component adds nothing, not even a trailing separator.
    const Case cases[] = {
        {"plugins2", "check.dll", "plugins2/check.dll"},
        {"plugins2/", "/check.dll", "plugins2/check.dll"},
        {"/", "plugins2", "/plugins2"},
        {"", "/home", "/home"},
        {"plugins2", "", "plugins2"},
    };
    for (const Case& c : cases) {
        FileSystemPath path(nativePath(c.path));
        path.append(nativePath(c.component));
        EXPECT_EQ(path.getPath(), nativePath(c.joined)) << c.path << " + " << c.component;
    }
}

TEST(FileSystemPath, replacesFileNameAndExtension) {
    FileSystemPath path("daten/anmeldung.txt");
    // The calls build on each other. The dot is added if it is missing and not doubled if it is
    // there, and an empty extension removes the old one together with its dot.
    EXPECT_TRUE(path.replaceExtension("xml"));
    EXPECT_EQ(path.getPath(), "daten/anmeldung.xml");
    EXPECT_TRUE(path.replaceExtension(".bak"));
    EXPECT_EQ(path.getPath(), "daten/anmeldung.bak");
    EXPECT_TRUE(path.replaceExtension(""));
    EXPECT_EQ(path.getPath(), "daten/anmeldung");
    path.replaceFileName("protokoll.pdf");
    EXPECT_EQ(path.getPath(), "daten/protokoll.pdf");

    FileSystemPath empty;
    empty.replaceFileName("neu.xml");
    EXPECT_EQ(empty.getPath(), "neu.xml");
}

TEST(FileSystemPath, refusesAnExtensionWhereNoFileIsNamed) {
    // "." and ".." name directories, and the other two have no last component. A refusal must
    // leave the path as it was.
    for (const char* text : {"", "/", "daten/..", "."}) {
        FileSystemPath path(text);
        EXPECT_FALSE(path.replaceExtension("xml")) << text;
        EXPECT_EQ(path.getPath(), text);
    }
}

TEST(FileSystemPath, relativePathsBetweenNormalizedPaths) {
    struct Case {
        const char* path;
        const char* base;
        const char* relative;
    };
    // Kept in a named string because the table stores only its c_str() pointer, which must stay
    // valid throughout the loop.
    const std::string absoluteHome = nativeAbsolutePath("/home");
    const Case cases[] = {
        {"home/plugins2/check.dll", "home", "plugins2/check.dll"},
        {"home/./plugins2/", "home/plugins2", "."},
        {"home/a", "home/b", "../a"},
        {absoluteHome.c_str(), "home", ""},
    };
    for (const Case& c : cases) {
        // Both sides are compared in normalized form, so "home/./plugins2/" against
        // "home/plugins2" gives ".". An absolute path has no relative form against a relative
        // base, and the result is empty.
        EXPECT_EQ(FileSystemPath(c.path).getRelativeTo(c.base), nativePath(c.relative))
            << c.path << " against " << c.base;
    }
}

TEST(FileSystemPath, componentsAbsolutenessAndEquality) {
    const FileSystemPath absolute(nativeAbsolutePath("/home//plugins2/"));
    EXPECT_TRUE(absolute.isAbsolute());
#ifdef _WIN32
    // The root of a Windows path is a drive and its root directory.
    EXPECT_EQ(absolute.getComponents(), (std::vector<std::string>{"C:", "\\", "home", "plugins2"}));
    // Without a drive, a path that starts at the root is not absolute on Windows.
    EXPECT_FALSE(FileSystemPath("/home").isAbsolute());
#else
    // The root is a component of its own, and the doubled and trailing separators produce no empty
    // ones.
    EXPECT_EQ(absolute.getComponents(), (std::vector<std::string>{"/", "home", "plugins2"}));
#endif
    EXPECT_FALSE(FileSystemPath("home").isAbsolute());
    EXPECT_FALSE(FileSystemPath().isAbsolute());

    // Equality ignores differences that normalizing removes, but "plugins" as a mere prefix of
    // "plugins2" is not enough.
    EXPECT_TRUE(FileSystemPath("home/./plugins2/").equals(FileSystemPath("home/plugins2")));
    EXPECT_FALSE(FileSystemPath("home/plugins2").equals(FileSystemPath("home/plugins")));
}

TEST(FileSystemPath, makeAbsoluteJoinsTheCurrentDirectory) {
    FileSystemPath relative("unter/../datei.xml");
    ASSERT_TRUE(relative.makeAbsolute());
    // makeAbsolute also normalizes, so "unter/.." disappears from the result. An absolute path
    // keeps its root but is normalized too, as the next case shows.
    EXPECT_EQ(relative.getPath(), (std::filesystem::current_path() / "datei.xml").string());

    FileSystemPath absolute(nativeAbsolutePath("/home/./plugins2"));
    ASSERT_TRUE(absolute.makeAbsolute());
    EXPECT_EQ(absolute.getPath(), nativeAbsolutePath("/home/plugins2"));
}

TEST(FileSystemPath, cloneIsAnIndependentCopy) {
    const std::string home = nativePath("home/plugins2");
    FileSystemPath original(home);
    // clone returns a raw pointer that the caller owns.
    std::unique_ptr<navu::plugin2::iface::IFileSystemPath> copy(original.clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getPath(), home);
    // Independence is tested in both directions: first the copy changes and the original must
    // stay, then the original is cleared and the copy must keep its appended path.
    copy->append("check.dll");
    EXPECT_EQ(original.getPath(), home);
    original.clear();
    EXPECT_TRUE(original.isEmpty());
    EXPECT_EQ(copy->getPath(), nativePath("home/plugins2/check.dll"));
}

}  // namespace
