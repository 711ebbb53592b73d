// navuplugin2: shows what the plugin framework library sees in a plugin
// directory, resolves service keys and checks why a plugin is not used.

#include <exception>
#include <iostream>
#include <memory>
#include <vector>

#include <CLI/CLI.hpp>

#include "tools/cli/DoctorCommand.h"
#include "tools/cli/InventoryCommand.h"
#include "tools/cli/ListCommand.h"
#include "tools/cli/ResolveCommand.h"
#include "tools/cli/VersionsCommand.h"
#include "tools/doctor/PluginProbe.h"
#include "tools/probe/CommonOptions.h"
#include "tools/probe/LibraryLogCapture.h"
#include "tools/probe/PluginDirectory.h"
#include "tools/probe/ProbeProcess.h"
#include "tools/probe/ProbeWork.h"
#include "tools/probe/ToolError.h"
#include "tools/probe/ToolProcess.h"

namespace {

using namespace navu::cli;

// Kept apart from the 0 and 1 that the resolve and versions commands return, so a script can tell
// a failing tool from a negative result.
constexpr int kToolErrorStatus = 2;
// Registration failures are logged from level 3 up; lower levels only when asked for.
constexpr int kLowestCapturedLevel = 3;

int reportToolError(const std::string& message) {
    std::cerr << "navuplugin2: " << message << '\n';
    return kToolErrorStatus;
}

// Fits a parser message behind the "navuplugin2: " prefix. A second capital marks an abbreviation
// and leaves the text alone: "The value" becomes "the value", but "JSON value" stays. Only the
// ASCII letters A to Z are touched.
std::string lowerFirst(std::string text) {
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z' && (text.size() < 2 || !(text[1] >= 'A' && text[1] <= 'Z'))) {
        text[0] = static_cast<char>(text[0] - 'A' + 'a');
    }
    return text;
}

// The parser writes into `options` while parsing, so the object must still exist then.
void addCommonOptions(CLI::App& app, CommonOptions& options) {
    app.add_option("--home", options.homeDirectory, "The home directory; the library searches \"plugins2\" below it")
        ->type_name("DIR");
    app.add_option("--plugin-dir", options.pluginDirectory,
                   "The plugin directory, searched directly (takes precedence over --home)")
        ->type_name("DIR");
    app.add_option("--log-level", options.logLevel,
                   "Show the library's own log on standard error from this level up "
                   "(0 traces, 1 notes, 2 progress, 3 failures, 4 errors)")
        ->check(CLI::Range(0, 4))
        ->type_name("N");
    app.add_option("--timeout", options.timeoutSeconds,
                   "How long the plugin code of one probe may run before it is ended")
        ->check(CLI::Validator(
            [](const std::string& text) {
                try {
                    // An empty result tells CLI11 that the value is accepted. "0" and "-1" are
                    // numbers but fail the comparison, and "abc" makes stod throw; all three end
                    // at the message below.
                    if (std::stod(text) > 0) {
                        return std::string();
                    }
                } catch (const std::exception&) {
                    // Not a number: the message below says what is needed.
                }
                return std::string("must be a positive number of seconds, not ") + text;
            },
            "SECONDS", "positive"))
        ->type_name("SECONDS")
        ->capture_default_str();
    app.add_flag("--json", options.json, "Write the report as JSON (as the subcommand's own --json)");
}

int runTool(int argc, char** argv) {
    prepareToolProcess();
    // A probe process is recognised by its first argument before the command line parser exists,
    // so the remaining arguments reach the probe as they are. With argc 2 that list is empty.
    if (argc >= 2 && std::string(argv[1]) == kProbeProcessArgument) {
        return runProbeProcess(std::vector<std::string>(argv + 2, argv + argc),
                               {kRegisterWork, kResolveWork, kInventoryRawWork, kDoctorWork});
    }
    // Nothing may start the library on the settings' own directory: every
    // command chooses its plugin files itself.
    keepLibraryFromSearchingAtStart();

    CLI::App app{"Shows what the navuplugin2 library sees in a plugin directory.", "navuplugin2"};
    // A path such as "/plugins" is a path on every platform, never an option.
    app.allow_windows_style_options(false);
    // This text is built on each run that gets here, not just for --version, so the core library
    // is already called at this point and keepLibraryFromSearchingAtStart() has to come before it.
    app.set_version_flag("--version", "navuplugin2 tool, core library " + coreProductVersion());
    // Exactly one subcommand is accepted. Fallthrough lets the common options stand after its name
    // too, as in "versions --home DIR". Subcommands inherit fallthrough and the option style when
    // they are created, so both must be set before the commands below.
    app.require_subcommand(1);
    app.fallthrough();
    CommonOptions options;
    addCommonOptions(app, options);
    // Each command has given the parser the addresses of its members. Holding the commands by
    // unique_ptr keeps those addresses valid when the vector grows.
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
        // A misspelled subcommand shows up as a missing one with the word left over: "navuplugin2
        // lst" leaves "lst" in remaining(). Without a leftover word nothing was named at all, and
        // with a subcommand present one of its own required options is missing.
        if (app.get_subcommands().empty() && !app.remaining().empty()) {
            return reportToolError("unknown subcommand: " + app.remaining().front() +
                                   " (choose list, inventory, versions, resolve or doctor)");
        }
        if (app.get_subcommands().empty()) {
            return reportToolError("a subcommand is required: list, inventory, versions, resolve or doctor "
                                   "(see navuplugin2 --help)");
        }
        return reportToolError(lowerFirst(error.what()) + " (see navuplugin2 --help)");
    } catch (const CLI::ParseError& error) {
        return reportToolError(lowerFirst(error.what()) + " (see navuplugin2 --help)");
    }

    // A limit too long for the clocks is as good as none.
    options.timeoutSeconds = clampedProbeSeconds(options.timeoutSeconds);
    // Created after parsing because it needs the chosen log level.
    LibraryLogCapture log(kLowestCapturedLevel, options.logLevel);
    try {
        // At most one command was parsed, so the first match decides the status.
        for (const auto& command : commands) {
            if (command->parser().parsed()) {
                const int status = command->run(std::cout, log);
                // Output may sit in the buffer until now, so a full disk or a closed pipe can show
                // up only at the flush. Such an error replaces the command's own status, since the
                // report is incomplete.
                std::cout.flush();
                if (!std::cout) {
                    return reportToolError("cannot write the report to standard output");
                }
                return status;
            }
        }
    } catch (const ToolError& error) {
        return reportToolError(error.what());
    } catch (const std::exception& error) {
        return reportToolError(std::string("unexpected error: ") + error.what());
    }
    return reportToolError("no subcommand was run");
}

}  // namespace

// What escapes a command is reported as an error of the tool, never left to
// std::terminate.
int main(int argc, char** argv) {
    // Covers what runTool does outside its own handlers, such as the probe branch and the setup of
    // the parser.
    try {
        return runTool(argc, argv);
    } catch (const std::exception& error) {
        return reportToolError(std::string("unexpected error: ") + error.what());
    }
}
