/*
 * Declares a path value whose operations rewrite or inspect one stored text; the entry it names
 * need not exist. Setters keep the text as given, so normalize has to be called where a canonical
 * form is wanted.
 */
#pragma once

#include <string>
#include <vector>

#include "plugin2/iface/IFileSystemPath.h"
#include "toolkit/ToolsExport.h"

namespace navu::tools {

// The toolkit's path object: a path text with lexical operations, using the
// platform's path rules (separator "/" on POSIX; "\\" or "/" on Windows).
class NAVU_TOOLS_API FileSystemPath : public navu::plugin2::iface::IFileSystemPath {
public:
    // An empty path.
    FileSystemPath();
    explicit FileSystemPath(const std::string& path);
    ~FileSystemPath() override;

    void setPath(const std::string& path) override;
    std::string getPath() const override;
    bool isEmpty() const override;
    void clear() override;
    bool isAbsolute() const override;
    void append(const std::string& component) override;
    std::string getParent() const override;
    std::string getFileName() const override;
    std::string getStem() const override;
    std::string getExtension() const override;
    void replaceFileName(const std::string& fileName) override;
    // The dot is optional: "a.txt" becomes "a.md" with "md" or ".md", and "a" with an empty
    // extension.
    bool replaceExtension(const std::string& extension) override;
    void normalize() override;
    // Also normalizes a path that is already absolute; false means the current directory could not
    // be determined, and the path is unchanged.
    bool makeAbsolute() override;
    std::vector<std::string> getComponents() const override;
    std::string getRelativeTo(const std::string& base) const override;
    bool equals(const navu::plugin2::iface::IFileSystemPath& other) const override;
    // Returns an independent copy made with new, which the caller has to delete.
    navu::plugin2::iface::IFileSystemPath* clone() const override;

private:
    std::string path;
};

}  // namespace navu::tools
