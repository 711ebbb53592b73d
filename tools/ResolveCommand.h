#pragma once

#include <string>

#include "tools/Command.h"
#include "tools/CommonOptions.h"

namespace navu::tool {

// "resolve --type TYPE KEY": asks the service factory for a service of one
// type for a key and tells which registration passes ran, which plugin and
// which of its descriptions served the key, and whether the service says it
// is available. Exit status 1 when no service was created.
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

}  // namespace navu::tool
