#pragma once

#include <string>

#include "tools/cli/Command.h"
#include "tools/probe/CommonOptions.h"

namespace navu::cli {

// "doctor [DIR | FILE] [--digests LIST] [--json]": checks a plugin directory, or one plugin
// file, for the question "why is my plugin not used": file names the
// library ignores though they look meant as plugins, plugins the library
// refuses and why, plugins that crash, exit, hang or print, announcements
// that cannot work, duplicate service keys, and with --digests whether the
// list of trusted digests passes each file. Each plugin is probed in a
// process of its own within the time limit. Exit status 0 when nothing is
// an error, 1 otherwise.
class DoctorCommand : public Command {
public:
    DoctorCommand(CLI::App& app, const CommonOptions& common);

    const CLI::App& parser() const override { return *subcommand; }
    int run(std::ostream& out, LibraryLogCapture& log) override;

private:
    const CommonOptions& common;
    CLI::App* subcommand;
    std::string target;
    std::string digestList;
    bool json = false;
};

}  // namespace navu::cli
