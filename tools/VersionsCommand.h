#pragma once

#include <string>

#include "tools/Command.h"
#include "tools/CommonOptions.h"

namespace navu::tool {

// "versions [--filter ...] [--json]": the core library's own versions and the
// manager's version list of the plugins.
class VersionsCommand : public Command {
public:
    VersionsCommand(CLI::App& app, const CommonOptions& common);

    const CLI::App& parser() const override { return *subcommand; }
    int run(std::ostream& out, LibraryLogCapture& log) override;

private:
    const CommonOptions& common;
    CLI::App* subcommand;
    std::string filterName = "all";
    bool json = false;
};

}  // namespace navu::tool
