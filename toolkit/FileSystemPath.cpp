/*
 * Edits and takes apart a path held as text, and compares it with others. Most operations first
 * drop trailing separators, so "/a/b/" and "/a/b" give the same parent, name and extension.
 * Comparison and relative paths go through normalized, which works on the text alone and does not
 * resolve symbolic links. Only makeAbsolute asks the system for something, namely the current
 * directory.
 */
#include "toolkit/FileSystemPath.h"

#include <filesystem>
#include <system_error>

namespace navu::tools {

namespace {

namespace fs = std::filesystem;

bool isSeparator(char character) {
    return character == '/' || character == static_cast<char>(fs::path::preferred_separator);
}

// Trailing separators would make the standard path report an empty file
// name and a parent equal to the path itself, so they are dropped first; a
// root alone ("/", "C:\\") keeps its separator.
fs::path withoutTrailingSeparators(const std::string& text) {
    std::string trimmed = text;
    while (!trimmed.empty() && isSeparator(trimmed.back())) {
        std::string shorter = trimmed.substr(0, trimmed.size() - 1);
        // The shorter text is tested before it is accepted: "/a//" shrinks to "/a/" and then "/a",
        // while "/" would shrink to nothing and is kept.
        if (fs::path(shorter).relative_path().empty()) {
            break;
        }
        trimmed = shorter;
    }
    return fs::path(trimmed);
}

bool isRootOrEmpty(const fs::path& path) {
    return path.relative_path().empty();
}

// For example "a/./b/../c/" becomes "a/c/" by lexically_normal, which keeps a trailing separator,
// and then "a/c".
std::string normalized(const std::string& text) {
    if (text.empty()) {
        return text;
    }
    return withoutTrailingSeparators(fs::path(text).lexically_normal().string()).string();
}

}  // namespace

FileSystemPath::FileSystemPath() = default;

FileSystemPath::FileSystemPath(const std::string& initialPath) : path(initialPath) {}

FileSystemPath::~FileSystemPath() = default;

void FileSystemPath::setPath(const std::string& newPath) {
    path = newPath;
}

std::string FileSystemPath::getPath() const {
    return path;
}

bool FileSystemPath::isEmpty() const {
    return path.empty();
}

void FileSystemPath::clear() {
    path.clear();
}

bool FileSystemPath::isAbsolute() const {
    return fs::path(path).is_absolute();
}

// Leading separators of the component are ignored, so "/a" with "/x" gives "/a/x", where the
// standard path operator would let the absolute "/x" replace everything. An empty path takes the
// component unchanged, leading separators included.
void FileSystemPath::append(const std::string& component) {
    if (path.empty()) {
        path = component;
        return;
    }
    std::string::size_type start = 0;
    while (start < component.size() && isSeparator(component[start])) {
        ++start;
    }
    if (start == component.size()) {
        return;
    }
    std::string joined = withoutTrailingSeparators(path).string();
    // A root keeps its separator, so "/" and "etc" give "/etc", not "//etc". The text is not empty
    // here, because path is not and trimming stops before removing the last character.
    if (!isSeparator(joined.back())) {
        joined += static_cast<char>(fs::path::preferred_separator);
    }
    path = joined + component.substr(start);
}

// "/a/b/" gives "/a" and "/a" gives "/"; a root and a single relative name such as "a" both give
// an empty text.
std::string FileSystemPath::getParent() const {
    const fs::path trimmed = withoutTrailingSeparators(path);
    if (isRootOrEmpty(trimmed)) {
        return std::string();
    }
    return trimmed.parent_path().string();
}

std::string FileSystemPath::getFileName() const {
    const fs::path trimmed = withoutTrailingSeparators(path);
    return isRootOrEmpty(trimmed) ? std::string() : trimmed.filename().string();
}

// Only the last dot splits the name: "x.tar.gz" has the stem "x.tar" and the extension ".gz". A
// name like ".profile" is all stem.
std::string FileSystemPath::getStem() const {
    const fs::path trimmed = withoutTrailingSeparators(path);
    return isRootOrEmpty(trimmed) ? std::string() : trimmed.stem().string();
}

std::string FileSystemPath::getExtension() const {
    const fs::path trimmed = withoutTrailingSeparators(path);
    return isRootOrEmpty(trimmed) ? std::string() : trimmed.extension().string();
}

void FileSystemPath::replaceFileName(const std::string& fileName) {
    fs::path trimmed = withoutTrailingSeparators(path);
    // An absolute fileName replaces the whole path, by the rules of the standard path.
    trimmed.replace_filename(fileName);
    path = trimmed.string();
}

bool FileSystemPath::replaceExtension(const std::string& extension) {
    fs::path trimmed = withoutTrailingSeparators(path);
    const fs::path fileName = trimmed.filename();
    // A root, an empty path, "." and ".." have no name that could carry an extension; path stays
    // as it was.
    if (isRootOrEmpty(trimmed) || fileName == "." || fileName == "..") {
        return false;
    }
    trimmed.replace_extension(extension);
    path = trimmed.string();
    return true;
}

void FileSystemPath::normalize() {
    path = normalized(path);
}

bool FileSystemPath::makeAbsolute() {
    if (!isAbsolute()) {
        std::error_code error;
        const fs::path currentDirectory = fs::current_path(error);
        if (error) {
            return false;
        }
        // An empty path becomes the current directory: joining adds a trailing separator, which
        // normalize removes.
        path = (currentDirectory / fs::path(path)).string();
    }
    normalize();
    return true;
}

std::vector<std::string> FileSystemPath::getComponents() const {
    std::vector<std::string> components;
    for (const fs::path& component : fs::path(path)) {
        // Iterating "/a/b/" yields "/", "a", "b" and an empty last element for the trailing
        // separator; the empty one is dropped.
        if (!component.empty()) {
            components.push_back(component.string());
        }
    }
    return components;
}

// "/a/b" relative to "/a/c" gives "../b", and equal paths give "."; an absolute and a relative
// path have no common start and give an empty text.
std::string FileSystemPath::getRelativeTo(const std::string& base) const {
    return fs::path(normalized(path)).lexically_relative(fs::path(normalized(base))).string();
}

bool FileSystemPath::equals(const navu::plugin2::iface::IFileSystemPath& other) const {
    return normalized(path) == normalized(other.getPath());
}

navu::plugin2::iface::IFileSystemPath* FileSystemPath::clone() const {
    return new FileSystemPath(*this);
}

}  // namespace navu::tools
