/*
 * Leaves the copy to std::filesystem; without overwrite_existing, a target that already exists
 * stays as it is and is reported through error.
 */
#include "toolkit/detail/FileCopy.h"

#include <filesystem>

namespace navu::tools::detail {

void copyFile(const std::string& source, const std::string& target, bool overwrite, std::error_code& error) {
    namespace fs = std::filesystem;
    const fs::copy_options options = overwrite ? fs::copy_options::overwrite_existing : fs::copy_options::none;
    fs::copy_file(fs::path(source), fs::path(target), options, error);
}

}  // namespace navu::tools::detail
