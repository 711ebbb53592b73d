#pragma once

#include <vector>

#include "tools/probe/FileOutcome.h"

namespace navu::cli {

class LibraryLogCapture;
class ProgressLine;

// Has the library register each of `files` in a probe process of its own,
// at most `limitSeconds` each, in order; what the library logged there is
// shown as if logged here.
std::vector<FileOutcome> registerEachFile(const std::vector<PluginFile>& files, double limitSeconds,
                                          LibraryLogCapture& log, ProgressLine& progress);

}  // namespace navu::cli
