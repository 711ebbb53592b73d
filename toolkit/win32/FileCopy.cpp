// Copies with the system's CopyFile. The standard library's copy_file cannot
// be used here: it tells two files apart by device and inode number, which
// are zero for every file on Windows, so it takes any existing target on the
// same drive for the source itself and refuses to overwrite it.
#include "toolkit/detail/FileCopy.h"

#include <windows.h>

namespace navu::tools::detail {

void copyFile(const std::string& source, const std::string& target, bool overwrite, std::error_code& error) {
    if (::CopyFileA(source.c_str(), target.c_str(), overwrite ? FALSE : TRUE) == 0) {
        // In the portable words ("File exists"), as the other file operations report.
        const std::error_condition reason =
            std::system_category().default_error_condition(static_cast<int>(::GetLastError()));
        error = std::error_code(reason.value(), reason.category());
        return;
    }
    error.clear();
}

}  // namespace navu::tools::detail
