#pragma once

#include <string>
#include <vector>

#include "plugin2/iface/InterfaceVisibility.h"

namespace navu::plugin2::iface {

// A file-system path as text, with the lexical operations a plugin needs to
// build and take apart paths. Nothing here touches the file system except
// makeAbsolute, which reads the current directory.
class NAVU_INTERFACE IFileSystemPath {
public:
    IFileSystemPath() = default;
    IFileSystemPath(const IFileSystemPath&) = default;
    IFileSystemPath& operator=(const IFileSystemPath&) = default;
    virtual ~IFileSystemPath() {}

    // Replaces the path by `path`, taken as given.
    virtual void setPath(const std::string& path) = 0;
    // The path as text.
    virtual std::string getPath() const = 0;
    // Whether the path is the empty text.
    virtual bool isEmpty() const = 0;
    // Makes the path empty.
    virtual void clear() = 0;
    // Whether the path starts at a file-system root.
    virtual bool isAbsolute() const = 0;
    // Appends `component` with exactly one separator in between, even when
    // `component` starts with one; an empty path becomes `component`.
    virtual void append(const std::string& component) = 0;
    // The path without its last component ("a/b" for "a/b/c", "/" for "/a");
    // empty for a single relative component and for a root alone.
    virtual std::string getParent() const = 0;
    // The last component ("c.xml" for "a/c.xml" and "a/c.xml/"); empty for a root.
    virtual std::string getFileName() const = 0;
    // The file name without its extension ("c" for "a/c.xml", ".profile" for ".profile").
    virtual std::string getStem() const = 0;
    // The extension of the file name with its dot (".xml"); empty when it has none.
    virtual std::string getExtension() const = 0;
    // Replaces the last component by `fileName`; an empty path becomes `fileName`.
    virtual void replaceFileName(const std::string& fileName) = 0;
    // Replaces the extension by `extension` (with or without its dot; empty
    // removes it). False, leaving the path unchanged, when it names no file.
    virtual bool replaceExtension(const std::string& extension) = 0;
    // Resolves "." and ".." textually, joins repeated separators and drops a
    // trailing one; "." remains of a path that cancels out, empty stays empty.
    virtual void normalize() = 0;
    // Joins a relative path to the current directory, then normalises. False,
    // leaving the path unchanged, when the current directory cannot be read.
    virtual bool makeAbsolute() = 0;
    // The components in order, a root first when there is one; no empty components.
    virtual std::vector<std::string> getComponents() const = 0;
    // The path relative to `base`, both normalised ("b/c" for "a/b/c" against
    // "a", "." for the same path); empty when no relative path leads there.
    virtual std::string getRelativeTo(const std::string& base) const = 0;
    // Whether both paths name the same location once normalised.
    virtual bool equals(const IFileSystemPath& other) const = 0;
    // A new copy of this path; the caller owns it.
    virtual IFileSystemPath* clone() const = 0;

    // The function that creates a new, empty path object; the caller owns it.
    NAVU_IFACE_API static IFileSystemPath* (*getFactoryFunc())();
};

}  // namespace navu::plugin2::iface
