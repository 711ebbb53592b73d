#pragma once

#include <string>

#include "tools/Command.h"
#include "tools/CommonOptions.h"

namespace navu::tool {

// "list [--filter ...] [--json]": one line per plugin with its file name,
// product and file version, number of services and whether its library is loaded.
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

}  // namespace navu::tool
