// The version resources of navuplugin2.dll and navutools.dll, read back with
// the system's version functions, against the texts navuplugin2's exported
// functions give.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "plugin2/NavuSharedLibVersion.h"

namespace {

// Gives an empty string both when the module is not loaded and when its path cannot be read,
// because a failed call returns length 0. The caller needs to check only for emptiness.
std::string libraryPath(const char* name) {
    // Linking against the DLL's exports keeps it loaded in this process.
    const HMODULE module = ::GetModuleHandleA(name);
    if (module == nullptr) {
        return std::string();
    }
    std::vector<char> path(MAX_PATH * 4);
    const DWORD length = ::GetModuleFileNameA(module, path.data(), static_cast<DWORD>(path.size()));
    return std::string(path.data(), length);
}

// SetUp copies one module's whole version resource into `resource`, and the helpers then query
// that buffer. The pointers VerQueryValueA yields lie inside it, so each helper returns a copy
// instead of a pointer.
class NavuPlugin2VersionResource : public ::testing::Test {
protected:
    void SetUp() override { read("navuplugin2.dll"); }

    // Returns void because the ASSERT macros leave the function with a plain return. A fatal
    // failure here, reached from SetUp, keeps the test body from running.
    void read(const char* module) {
        const std::string path = libraryPath(module);
        ASSERT_FALSE(path.empty());
        DWORD ignored = 0;
        const DWORD size = ::GetFileVersionInfoSizeA(path.c_str(), &ignored);
        ASSERT_GT(size, 0u);
        resource.resize(size);
        ASSERT_NE(::GetFileVersionInfoA(path.c_str(), 0, size, resource.data()), 0);
    }

    // If the block is absent or too short, the result stays all zeros, and the signature check
    // that opens each test using it fails.
    VS_FIXEDFILEINFO fixedInfo() {
        void* value = nullptr;
        UINT length = 0;
        VS_FIXEDFILEINFO info{};
        if (::VerQueryValueA(resource.data(), "\\", &value, &length) != 0 && length >= sizeof(info)) {
            std::memcpy(&info, value, sizeof(info));
        }
        return info;
    }

    // A string value in the resource's first language and code page.
    std::string stringValue(const std::string& name) {
        void* value = nullptr;
        UINT length = 0;
        // One translation entry is two 16-bit words, language then code page, so fewer than 4
        // bytes cannot hold one.
        if (::VerQueryValueA(resource.data(), "\\VarFileInfo\\Translation", &value, &length) == 0 || length < 4) {
            return "<no translation>";
        }
        WORD translation[2];
        std::memcpy(translation, value, sizeof(translation));
        char block[64];
        // The strings lie under a key of eight hex digits: language 0x0407 with code page 0x04b0,
        // for example, gives "\StringFileInfo\040704b0\". The zero padding matters, as the key
        // would not match without it.
        std::snprintf(block, sizeof(block), "\\StringFileInfo\\%04x%04x\\", translation[0], translation[1]);
        if (::VerQueryValueA(resource.data(), (block + name).c_str(), &value, &length) == 0 || length == 0) {
            return "<no " + name + ">";
        }
        return std::string(static_cast<const char*>(value));
    }

    std::vector<char> resource;
};

TEST_F(NavuPlugin2VersionResource, FixedVersionsAreTheFileAndProductVersion) {
    const VS_FIXEDFILEINFO info = fixedInfo();
    EXPECT_EQ(info.dwSignature, 0xFEEF04BDu);
    // Each DWORD packs two version numbers, the earlier one in the high word: 2015 and 12 become
    // 0x07DF000C. The LS member holds the third and fourth numbers in the same way.
    EXPECT_EQ(info.dwFileVersionMS, (2015u << 16) | 12u);
    EXPECT_EQ(info.dwFileVersionLS, (13u << 16) | 0u);
    EXPECT_EQ(info.dwProductVersionMS, (23u << 16) | 2u);
    EXPECT_EQ(info.dwProductVersionLS, (12u << 16) | 0u);
    EXPECT_EQ(info.dwFileType, static_cast<DWORD>(VFT_DLL));
}

TEST_F(NavuPlugin2VersionResource, VersionTextsEqualThoseOfTheExportedFunctions) {
    // The buffer sizes are exact: "2015, 12, 13, 0" has 15 characters and "23, 2, 12, 0" has 12,
    // each followed by a NUL.
    char fileVersion[16];
    char productVersion[13];
    EXPECT_EQ(stringValue("FileVersion"), "2015, 12, 13, 0");
    EXPECT_EQ(stringValue("ProductVersion"), "23, 2, 12, 0");
    EXPECT_EQ(stringValue("FileVersion"), getNavuSharedLibFileversion(fileVersion));
    EXPECT_EQ(stringValue("ProductVersion"), getNavuSharedLibProductversion(productVersion));
}

class NavuToolsVersionResource : public NavuPlugin2VersionResource {
protected:
    // Replaces the inherited SetUp, so only this module's resource is read and the inherited
    // helpers work on it unchanged.
    void SetUp() override { read("navutools.dll"); }
};

TEST_F(NavuToolsVersionResource, CarriesTheProductVersionInTheFormOfTheLibrarys) {
    const VS_FIXEDFILEINFO info = fixedInfo();
    EXPECT_EQ(info.dwSignature, 0xFEEF04BDu);
    // Here the file version equals the product version, whereas navuplugin2.dll carries a separate
    // file version.
    EXPECT_EQ(info.dwFileVersionMS, (23u << 16) | 2u);
    EXPECT_EQ(info.dwFileVersionLS, (12u << 16) | 0u);
    EXPECT_EQ(info.dwProductVersionMS, (23u << 16) | 2u);
    EXPECT_EQ(info.dwProductVersionLS, (12u << 16) | 0u);
    EXPECT_EQ(info.dwFileType, static_cast<DWORD>(VFT_DLL));
    EXPECT_EQ(stringValue("FileVersion"), "23, 2, 12, 0");
    EXPECT_EQ(stringValue("ProductVersion"), "23, 2, 12, 0");
    EXPECT_EQ(stringValue("OriginalFilename"), "navutools.dll");
}

// Other modules find the functions by their plain C names, without the
// leading underscore or the argument size of decorated names.
TEST(NavuPlugin2Exports, VersionFunctionsAreExportedUndecoratedWithTheCCallingConvention) {
    const HMODULE module = ::GetModuleHandleA("navuplugin2.dll");
    ASSERT_NE(module, nullptr);
    using VersionFunction = char*(__cdecl*)(char*);
    const struct {
        const char* name;
        std::size_t size;
        const char* expected;
    } cases[] = {
        {"getNavuSharedLibFileversion", 16, "2015, 12, 13, 0"},
        {"getNavuSharedLibProductversion", 13, "23, 2, 12, 0"},
    };
    for (const auto& exported : cases) {
        SCOPED_TRACE(exported.name);
        const FARPROC address = ::GetProcAddress(module, exported.name);
        ASSERT_NE(address, nullptr);
        // On 32-bit x86 a decorated C name can start with an underscore, and __stdcall adds "@"
        // and the bytes of the arguments, 4 for one pointer. Neither variant may resolve.
        EXPECT_EQ(::GetProcAddress(module, (std::string("_") + exported.name).c_str()), nullptr);
        EXPECT_EQ(::GetProcAddress(module, (std::string(exported.name) + "@4").c_str()), nullptr);
        VersionFunction function = nullptr;
        // Copying the pointer's bytes avoids a cast between unrelated function pointer types.
        std::memcpy(&function, &address, sizeof(function));
        // The text and its NUL exactly fill the buffer; the byte after it stays.
        std::vector<char> buffer(exported.size + 1, 'x');
        EXPECT_EQ(function(buffer.data()), buffer.data());
        // Both strings are built to include the NUL and the guard byte, so the comparison covers
        // all 17 or 14 bytes and a write past the stated size would show.
        EXPECT_EQ(std::string(buffer.data(), buffer.size()), std::string(exported.expected) + '\0' + 'x');
    }
}

}  // namespace
