#pragma once

#include <string>

#include "tools/cli/Command.h"
#include "tools/probe/CommonOptions.h"

namespace navu::cli {

// "resolve --type TYPE KEY": starts the library on the plugin directory in a
// probe, runs the key's registration passes until a registered plugin is
// competent, asks the service factory for a service of the type and tells
// which passes ran, which plugin file and pattern served the key and whether
// the service says it is available. Exit status 1 when no service was created.
class ResolveCommand : public Command {
public:
    ResolveCommand(CLI::App& app, const CommonOptions& common);

    const CLI::App& parser() const override { return *subcommand; }
    int run(std::ostream& out, LibraryLogCapture& log) override;

private:
    const CommonOptions& common;
    CLI::App* subcommand;
    std::string typeName;
    std::string key;
    bool json = false;
};

}  // namespace navu::cli
