// The accessors of DirReader; reading the directory is platform code.
#include "toolkit/DirReader.h"

namespace navu::tools {

const std::list<std::string>& DirReader::getFiles() const {
    return files;
}

const std::list<std::string>& DirReader::getDirectories() const {
    return directories;
}

const std::optional<DirectoryIdentity>& DirReader::getIdentity() const {
    return identity;
}

}  // namespace navu::tools
