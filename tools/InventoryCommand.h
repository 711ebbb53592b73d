#pragma once

#include <string>

#include "tools/Command.h"
#include "tools/CommonOptions.h"

namespace navu::tool {

// "inventory [--filter ...] [--json | --raw]": the library's inventory data
// string as an indented tree, as JSON, or as the bytes themselves.
class InventoryCommand : public Command {
public:
    InventoryCommand(CLI::App& app, const CommonOptions& common);

    const CLI::App& parser() const override { return *subcommand; }
    int run(std::ostream& out, LibraryLogCapture& log) override;

private:
    const CommonOptions& common;
    CLI::App* subcommand;
    std::string filterName = "all";
    bool json = false;
    bool raw = false;
};

}  // namespace navu::tool
