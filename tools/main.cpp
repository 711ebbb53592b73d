// navuplugin2: shows what the plugin framework library sees in a plugin
// directory, resolves service keys and checks why a plugin is not used.

#include <exception>
#include <iostream>
#include <memory>
#include <vector>

#include <CLI/CLI.hpp>

#include "plugin2/NavuSharedLibVersion.h"
#include "tools/CommonOptions.h"
#include "tools/DoctorCommand.h"
#include "tools/InventoryCommand.h"
#include "tools/LibraryLogCapture.h"
#include "tools/ListCommand.h"
#include "tools/ResolveCommand.h"
#include "tools/ToolError.h"
#include "tools/VersionRules.h"
#include "tools/VersionsCommand.h"

namespace {

using namespace navu::tool;

// Exit status of failures that the tool itself reports; a command that runs to its end returns its
// own status instead.
constexpr int kToolErrorStatus = 2;
// Registration passes are logged at level 2; lower levels only when asked for.
constexpr int kLowestCapturedLevel = 2;

// Prints the message and hands back the status, so that main can report and return in one
// statement.
int reportToolError(const std::string& message) {
    std::cerr << "navuplugin2: " << message << '\n';
    return kToolErrorStatus;
}

// Makes a parser message fit behind the "navuplugin2: " prefix. "Missing value" becomes "missing
// value", while "ID missing" stays, because a second capital marks an abbreviation. Empty text and
// text that starts with a dash come back unchanged.
std::string lowerFirst(std::string text) {
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z' && (text.size() < 2 || !(text[1] >= 'A' && text[1] <= 'Z'))) {
        text[0] = static_cast<char>(text[0] - 'A' + 'a');
    }
    return text;
}

void addCommonOptions(CLI::App& app, CommonOptions& options) {
    app.add_option("--home", options.homeDirectory,
                   "The home directory; the library searches \"plugins2\" below it")
        ->type_name("DIR");
    app.add_option("--plugin-dir", options.pluginDirectory,
                   "The plugin search path, set directly (takes precedence over --home)")
        ->type_name("DIR");
    // The range check runs during parsing, so 5 ends as a parse error before a command starts.
    app.add_option("--log-level", options.logLevel,
                   "Show the library's own log on standard error from this level up "
                   "(0 traces, 1 notes, 2 progress, 3 failures, 4 errors)")
        ->check(CLI::Range(0, 4))
        ->type_name("N");
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Shows what the navuplugin2 library sees in a plugin directory.", "navuplugin2"};
    app.set_version_flag("--version", "navuplugin2 tool, core library " + VersionRules::coreVersion());
    app.require_subcommand(1);
    // Lets common options stand after the subcommand, as in "navuplugin2 list --home DIR".
    // Subcommands inherit the setting when they are created, so it has to come before the commands
    // are made.
    app.fallthrough();
    CommonOptions options;
    addCommonOptions(app, options);
    // The commands are given the same options object, which is filled only by the parse below.
    std::vector<std::unique_ptr<Command>> commands;
    commands.push_back(std::make_unique<ListCommand>(app, options));
    commands.push_back(std::make_unique<InventoryCommand>(app, options));
    commands.push_back(std::make_unique<VersionsCommand>(app, options));
    commands.push_back(std::make_unique<ResolveCommand>(app, options));
    commands.push_back(std::make_unique<DoctorCommand>(app, options));

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& request) {
        return app.exit(request);
    } catch (const CLI::CallForAllHelp& request) {
        return app.exit(request);
    } catch (const CLI::CallForVersion& request) {
        return app.exit(request);
    } catch (const CLI::RequiredError& error) {
        // A mistyped subcommand also arrives as a missing one: for "navuplugin2 lst", no
        // subcommand is selected and "lst" is left among the remaining arguments. This test must
        // precede the more general one below.
        if (app.get_subcommands().empty() && !app.remaining().empty()) {
            return reportToolError("unknown subcommand: " + app.remaining().front() +
                                   " (choose list, inventory, versions, resolve or doctor)");
        }
        if (app.get_subcommands().empty()) {
            return reportToolError("a subcommand is required: list, inventory, versions, resolve or doctor "
                                   "(see navuplugin2 --help)");
        }
        // A subcommand was chosen here, so something else that is required is missing.
        return reportToolError(lowerFirst(error.what()) + " (see navuplugin2 --help)");
    } catch (const CLI::ParseError& error) {
        return reportToolError(lowerFirst(error.what()) + " (see navuplugin2 --help)");
    }

    // Created after parsing because it needs the chosen log level, and before the loop so that it
    // is in place while a command runs.
    LibraryLogCapture log(kLowestCapturedLevel, options.logLevel);
    try {
        for (const auto& command : commands) {
            // The parser demands exactly one subcommand, so the first match is the one to run.
            if (command->parser().parsed()) {
                return command->run(std::cout, log);
            }
        }
    } catch (const ToolError& error) {
        return reportToolError(error.what());
    } catch (const std::exception& error) {
        return reportToolError(std::string("unexpected error: ") + error.what());
    }
    return reportToolError("no subcommand was run");
}
