#pragma once

#include <string>

#include "tools/cli/Command.h"
#include "tools/probe/CommonOptions.h"

namespace navu::cli {

// "inventory [--filter ...] [--json | --raw]": the services of every plugin
// file, with their competence patterns and system check information, as an
// indented tree or as JSON; or the library's inventory data string byte for
// byte. Exit status 1 when any file failed to register.
class InventoryCommand : public Command {
public:
    InventoryCommand(CLI::App& app, const CommonOptions& common);

    const CLI::App& parser() const override { return *subcommand; }
    int run(std::ostream& out, LibraryLogCapture& log) override;

private:
    int runRaw(std::ostream& out, LibraryLogCapture& log);

    const CommonOptions& common;
    CLI::App* subcommand;
    std::string filterName = "all";
    bool json = false;
    bool raw = false;
};

}  // namespace navu::cli
