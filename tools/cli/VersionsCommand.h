#pragma once

#include <string>

#include "tools/cli/Command.h"
#include "tools/probe/CommonOptions.h"

namespace navu::cli {

// "versions [--filter ...] [--json]": the core's product and file version and
// the versions of every plugin file. Exit status 1 when any file failed to
// register.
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

// The core's product version, as the library reports it.
std::string coreProductVersion();
// The core's file version, as the library reports it.
std::string coreFileVersion();

}  // namespace navu::cli
