#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plugin2/iface/InterfaceVisibility.h"

namespace navu::plugin2::iface {

// One entry of the file system, named by its path: what it is, what it holds,
// and the few changes a plugin makes to files and directories. Symbolic links
// are followed except by isSymbolicLink, remove and renameTo. The operations
// that return false on failure record the reason for getLastError and clear
// it when they succeed.
class NAVU_INTERFACE IFileSystemObject {
public:
    IFileSystemObject() = default;
    IFileSystemObject(const IFileSystemObject&) = default;
    IFileSystemObject& operator=(const IFileSystemObject&) = default;
    virtual ~IFileSystemObject() {}

    // Makes the object stand for the entry at `path`.
    virtual void setPath(const std::string& path) = 0;
    // The path the object stands for.
    virtual std::string getPath() const = 0;
    // Whether an entry exists at the path (a dangling link does not count).
    virtual bool exists() const = 0;
    // Whether the entry is a regular file.
    virtual bool isFile() const = 0;
    // Whether the entry is a directory.
    virtual bool isDirectory() const = 0;
    // Whether the path itself is a symbolic link, dangling or not.
    virtual bool isSymbolicLink() const = 0;
    // The size of a regular file in bytes; 0 for anything else.
    virtual std::uint64_t getSize() const = 0;
    // The time of the last change of the entry, in seconds since 1970-01-01
    // UTC; false, leaving `seconds` unchanged, when the entry does not exist.
    virtual bool getLastModified(std::int64_t& seconds) const = 0;
    // Whether the caller may read the entry.
    virtual bool isReadable() const = 0;
    // Whether the caller may write the entry.
    virtual bool isWritable() const = 0;
    // The bare names of the regular files directly in the directory, in byte
    // order; empty when the path is no readable directory.
    virtual std::vector<std::string> listFiles() const = 0;
    // The bare names of the subdirectories directly in the directory, in byte
    // order, never "." or ".."; empty when the path is no readable directory.
    virtual std::vector<std::string> listDirectories() const = 0;
    // Creates the directory and any missing parents; true when it exists afterwards.
    virtual bool createDirectories() = 0;
    // Removes a file, a symbolic link or an empty directory; true when removed.
    virtual bool remove() = 0;
    // Moves the entry to `newPath`; on success the object stands for `newPath`.
    virtual bool renameTo(const std::string& newPath) = 0;
    // Copies a regular file to `targetPath`, replacing an existing file only
    // when `overwrite` is true.
    virtual bool copyTo(const std::string& targetPath, bool overwrite) const = 0;
    // Reads the whole file, bytes unchanged, into `content`; on failure
    // `content` is left unchanged.
    virtual bool readContent(std::string& content) const = 0;
    // Replaces the file's content by `content`, creating the file when needed.
    virtual bool writeContent(const std::string& content) = 0;
    // Appends `content` to the file, creating the file when needed.
    virtual bool appendContent(const std::string& content) = 0;
    // Why the last failing operation failed; empty after a success.
    virtual std::string getLastError() const = 0;

    // The function that creates a new file-system object with an empty path;
    // the caller owns it.
    NAVU_IFACE_API static IFileSystemObject* (*getFactoryFunc())();
};

}  // namespace navu::plugin2::iface
