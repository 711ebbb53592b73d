#pragma once

#include <string>
#include <system_error>

namespace navu::tools::detail {

// Copies the regular file `source` to `target`, replacing an existing target
// only when `overwrite` is true. Sets `error` to why the copy failed and
// clears it on success. Internal to the toolkit.
void copyFile(const std::string& source, const std::string& target, bool overwrite, std::error_code& error);

}  // namespace navu::tools::detail
