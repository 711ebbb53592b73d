#pragma once

#include <string>

#include "tools/cli/Command.h"
#include "tools/probe/CommonOptions.h"

namespace navu::cli {

// "list [--filter ...] [--json]": one line per plugin file with its product
// and file version, number of services and whether its library stays
// loaded, then the files that failed to register. Exit status 1 when any
// file failed to register.
class ListCommand : public Command {
public:
    ListCommand(CLI::App& app, const CommonOptions& common);

    const CLI::App& parser() const override { return *subcommand; }
    int run(std::ostream& out, LibraryLogCapture& log) override;

private:
    const CommonOptions& common;
    CLI::App* subcommand;
    std::string filterName = "all";
    bool json = false;
};

}  // namespace navu::cli
