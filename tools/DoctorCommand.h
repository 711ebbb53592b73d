#pragma once

#include <string>

#include "tools/Command.h"
#include "tools/CommonOptions.h"

namespace navu::tool {

// "doctor [DIR] [--json]": checks a plugin directory for the question "why
// is my plugin not used": near-miss file names, plugins the library refuses
// and why, announcements that cannot work, and duplicate service keys.
// Exit status 0 when nothing is an error, 1 otherwise.
class DoctorCommand : public Command {
public:
    DoctorCommand(CLI::App& app, const CommonOptions& common);

    const CLI::App& parser() const override { return *subcommand; }
    int run(std::ostream& out, LibraryLogCapture& log) override;

private:
    const CommonOptions& common;
    CLI::App* subcommand;
    std::string directory;
    bool json = false;
};

}  // namespace navu::tool
