#pragma once

#include <cstdint>
#include <string>
#include <system_error>
#include <vector>

#include "plugin2/iface/IFileSystemObject.h"
#include "toolkit/ToolsExport.h"

namespace navu::tools {

// The toolkit's file-system object. It holds only its path: every query asks
// the file system anew, so it always answers for the entry as it is now.
class NAVU_TOOLS_API FileSystemObject : public navu::plugin2::iface::IFileSystemObject {
public:
    // An object with an empty path, for which no entry exists.
    FileSystemObject();
    explicit FileSystemObject(const std::string& path);
    ~FileSystemObject() override;

    void setPath(const std::string& path) override;
    std::string getPath() const override;
    bool exists() const override;
    bool isFile() const override;
    bool isDirectory() const override;
    bool isSymbolicLink() const override;
    std::uint64_t getSize() const override;
    bool getLastModified(std::int64_t& seconds) const override;
    bool isReadable() const override;
    bool isWritable() const override;
    std::vector<std::string> listFiles() const override;
    std::vector<std::string> listDirectories() const override;
    bool createDirectories() override;
    bool remove() override;
    bool renameTo(const std::string& newPath) override;
    bool copyTo(const std::string& targetPath, bool overwrite) const override;
    bool readContent(std::string& content) const override;
    bool writeContent(const std::string& content) override;
    bool appendContent(const std::string& content) override;
    std::string getLastError() const override;

private:
    enum class EntryKind { regularFile, directory };

    std::vector<std::string> listEntries(EntryKind kind) const;
    bool writeFile(const std::string& content, bool append);
    // Records `message` followed by the reason of `error` for getLastError;
    // returns false, the result of the failed operation.
    bool fail(const std::string& message, const std::error_code& error) const;
    bool succeed() const;

    std::string path;
    // Reporting why an operation failed is not a change of the entry, so const
    // queries record it too.
    mutable std::string lastError;
};

}  // namespace navu::tools
