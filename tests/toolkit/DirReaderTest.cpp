#include "toolkit/DirReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <list>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "tests/support/LogCapture.h"
#include "tests/support/TestPlatform.h"
#include "toolkit/DirectoryNames.h"

namespace {

namespace fs = std::filesystem;
using navu::tools::DirectoryNames;
using navu::tools::DirReader;
using Names = std::list<std::string>;

// Both listings of a directory give the same names in the same order; one
// holds strings, the other views.
Names namesOf(const std::list<std::string>& names) {
    return names;
}

Names namesOf(const std::vector<std::string_view>& names) {
    return Names(names.begin(), names.end());
}

using Listings = ::testing::Types<DirReader, DirectoryNames>;

class ListingName {
public:
    template <typename Listing>
    static std::string GetName(int) {
        return std::is_same_v<Listing, DirReader> ? "DirReader" : "DirectoryNames";
    }
};

// "ärger" as the reader reports it: in UTF-8 on POSIX systems; on Windows,
// whose narrow-character interface the reader uses, in the ANSI code page,
// Windows-1252 under the locale the mingw32 test preset gives wine.
#ifdef _WIN32
const std::string kUmlautName = "\xE4rger";
#else
const std::string kUmlautName = "\xC3\xA4rger";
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
template <typename Listing>
class DirReaderTreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path& root = this->tree.path();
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
template <typename Listing>
class DirReaderLinkTest : public DirReaderTreeTest<Listing> {
protected:
    void SetUp() override {
#ifdef _WIN32
        GTEST_SKIP() << "no symbolic links on Windows";
#else
        DirReaderTreeTest<Listing>::SetUp();
        const fs::path& root = this->tree.path();
        fs::create_symlink("zeta.txt", root / "link-to-file");
        fs::create_directory_symlink("sub", root / "link-to-dir");
        fs::create_symlink("nowhere", root / "dangling");
        fs::create_symlink("loop", root / "loop");
        fs::create_symlink("/dev/null", root / "device");
#endif
    }
};

TYPED_TEST_SUITE(DirReaderTreeTest, Listings, ListingName);
TYPED_TEST_SUITE(DirReaderLinkTest, Listings, ListingName);

TYPED_TEST(DirReaderTreeTest, ListsFilesAndDirectoriesInByteOrder) {
    const TypeParam reader(this->tree.path().string());

    // Byte order: the dot and upper case before lower case, other letters after ASCII.
    EXPECT_EQ((Names{".hidden", "Alpha.dll", "Zulu", "beta", "zeta.txt", kUmlautName}), namesOf(reader.getFiles()));
    EXPECT_EQ((Names{"Other", "sub"}), namesOf(reader.getDirectories()));
    EXPECT_TRUE(reader.getIdentity().has_value());
}

TYPED_TEST(DirReaderTreeTest, SortsNamesWithLongCommonBeginningsInByteOrder) {
    // Names that are beginnings of others, that part only far behind their
    // common beginning, and one with a byte above 127.
    const std::vector<std::string> sorted = {"check",
                                             "check.dll",
                                             "checkZ",
                                             "checkreg0001-long-tail-a.dll",
                                             "checkreg0001-long-tail-b.dll",
                                             "checkreg0001-long-tail-c.dll",
                                             "checkreg0001-long-tail-d.dll",
                                             "checkreg0001-long-tail-e.dll",
                                             "checkreg0001.dll",
                                             "checkreg0001.dll.bak",
                                             "checkreg00010.dll",
                                             "checkreg0010.dll",
                                             "check" + kUmlautName};
    // Created in a scrambled order, as some file systems list in the order of creation.
    const fs::path directory = this->tree.path() / "sub" / "inner";
    for (std::size_t step = 0; step < sorted.size(); ++step) {
        const std::size_t index = step * 7 % sorted.size();
        createFile(directory / fs::u8path(index == sorted.size() - 1 ? "check\xC3\xA4rger" : sorted[index]));
    }

    const TypeParam reader(directory.string());

    EXPECT_EQ(Names(sorted.begin(), sorted.end()), namesOf(reader.getFiles()));
}

// `utf8` as the reader reports it (see kUmlautName); its letters beyond ASCII
// are all of Latin-1, which Windows-1252 shares.
std::string asReported(const std::string& utf8) {
#ifdef _WIN32
    std::string reported;
    for (std::size_t index = 0; index < utf8.size(); ++index) {
        const auto byte = static_cast<unsigned char>(utf8[index]);
        if (byte == 0xC2 || byte == 0xC3) {
            reported += static_cast<char>(((byte & 0x03) << 6) | (static_cast<unsigned char>(utf8[++index]) & 0x3F));
        } else {
            reported += utf8[index];
        }
    }
    return reported;
#else
    return utf8;
#endif
}

TYPED_TEST(DirReaderTreeTest, SortsBytesAboveAsciiAndPairsEqualInEightBytesInByteOrder) {
    // Behind the shared "checkreg": bytes above 127 among ASCII in the next
    // eight bytes, and pairs of names equal in those eight bytes, one pair
    // created in order and one against it for each of three kinds of tail.
    const std::vector<std::string> created = {
        "checkreg\xC3\xA9t\xC3\xA9.dll",
        "checkregA.dll",
        "checkreg\xC3\xBF",
        "checkregz.dll",
        "checkreg~.dll",
        "checkreg\xC3\xA4\xC3\xA4",
        "checkreg00000000a.dll",
        "checkreg00000000b.dll",
        "checkreg11111111b.dll",
        "checkreg11111111a.dll",
        "checkregxxxxxxxxa",
        "checkregxxxxxxxx",
        "checkregyyyyyyyy",
        "checkregyyyyyyyya",
        "checkreg\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xA9",
        "checkreg\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xA4",
    };
    const fs::path directory = this->tree.path() / "sub" / "inner";
    std::vector<std::string> sorted;
    for (const std::string& name : created) {
        createFile(directory / fs::u8path(name));
        sorted.push_back(asReported(name));
    }
    // std::string compares its bytes as unsigned char.
    std::sort(sorted.begin(), sorted.end());

    const TypeParam reader(directory.string());

    EXPECT_EQ(Names(sorted.begin(), sorted.end()), namesOf(reader.getFiles()));
}

TYPED_TEST(DirReaderTreeTest, IdentifiesADirectoryHoweverItIsNamed) {
    const TypeParam root(this->tree.path().string());
    const TypeParam sub((this->tree.path() / "sub").string());
    const TypeParam roundabout((this->tree.path() / "sub" / "inner" / ".." / ".." / "sub").string());
    const TypeParam inner((this->tree.path() / "sub" / "inner").string());

    ASSERT_TRUE(sub.getIdentity().has_value());
    ASSERT_TRUE(roundabout.getIdentity().has_value());
    EXPECT_EQ(*sub.getIdentity(), *roundabout.getIdentity());
    EXPECT_FALSE(*sub.getIdentity() == *root.getIdentity());
    EXPECT_FALSE(*sub.getIdentity() == *inner.getIdentity());
    EXPECT_EQ((Names{"nested.dll"}), namesOf(roundabout.getFiles()));

    // An empty directory is read, not unreadable.
    EXPECT_TRUE(inner.getFiles().empty());
    EXPECT_TRUE(inner.getDirectories().empty());
    EXPECT_TRUE(inner.getIdentity().has_value());
}

TYPED_TEST(DirReaderLinkTest, ListsALinkAsWhatItPointsToAndSkipsTheRest) {
    const TypeParam reader(this->tree.path().string());

    // Dangling and looping links and the link to a device are left out.
    EXPECT_EQ((Names{".hidden", "Alpha.dll", "Zulu", "beta", "link-to-file", "zeta.txt", kUmlautName}),
              namesOf(reader.getFiles()));
    EXPECT_EQ((Names{"Other", "link-to-dir", "sub"}), namesOf(reader.getDirectories()));
}

TYPED_TEST(DirReaderLinkTest, IdentifiesADirectoryReachedThroughALink) {
    const TypeParam sub((this->tree.path() / "sub").string());
    const TypeParam throughLink((this->tree.path() / "link-to-dir").string());

    ASSERT_TRUE(throughLink.getIdentity().has_value());
    EXPECT_EQ(*sub.getIdentity(), *throughLink.getIdentity());
    EXPECT_EQ((Names{"nested.dll"}), namesOf(throughLink.getFiles()));

    const navutest::LogCapture log(NAVU_LOG_TRACE, "navu.tools");
    const TypeParam dangling((this->tree.path() / "dangling").string());
    EXPECT_FALSE(dangling.getIdentity().has_value());
    EXPECT_EQ((std::vector<navutest::LogLine>{
                  {3, "DirReader  Verzeichnis kann nicht gelesen werden: " + (this->tree.path() / "dangling").string() +
                          ": No such file or directory"}}),
              log.lines());
}

TYPED_TEST(DirReaderTreeTest, UnreadableDirectoriesGiveNothingAndALogMessage) {
    struct Case {
        std::string dir;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {(this->tree.path() / "missing").string(), "No such file or directory"},
        {(this->tree.path() / "beta").string(), "Not a directory"},
        {"", "No such file or directory"},
    };
    for (const Case& unreadable : cases) {
        SCOPED_TRACE(unreadable.dir);
        const navutest::LogCapture log(NAVU_LOG_TRACE, "navu.tools");

        const TypeParam reader(unreadable.dir);

        EXPECT_TRUE(reader.getFiles().empty());
        EXPECT_TRUE(reader.getDirectories().empty());
        EXPECT_FALSE(reader.getIdentity().has_value());
        EXPECT_EQ((std::vector<navutest::LogLine>{{3, "DirReader  Verzeichnis kann nicht gelesen werden: " +
                                                          unreadable.dir + ": " + unreadable.reason}}),
                  log.lines());
    }
}

}  // namespace
