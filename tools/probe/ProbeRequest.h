#pragma once

#include <string>
#include <vector>

#include "tools/probe/ProbeWork.h"

namespace navu::cli {

// A piece of work that runs plugin code: the kind of work and its texts.
struct ProbeRequest {
    ProbeWork work;
    std::vector<std::string> arguments;
};

}  // namespace navu::cli
