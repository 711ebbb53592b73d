/*
 * Runs the library's registration of a list of plugin files in probe processes and turns each
 * probe's end into one outcome per file. The paths, the ends and the outcomes share one index, so
 * the order of the files is kept throughout. Reports are decoded and their logs replayed only once
 * probeEachFile has returned for the whole list.
 */
#include "tools/probe/RegistrationProbes.h"

#include <exception>

#include "tools/probe/LibraryLogCapture.h"
#include "tools/text/ProgressLine.h"

namespace navu::cli {

std::vector<FileOutcome> registerEachFile(const std::vector<PluginFile>& files, double limitSeconds,
                                          LibraryLogCapture& log, ProgressLine& progress) {
    std::vector<std::string> paths;
    paths.reserve(files.size());
    for (const PluginFile& file : files) {
        paths.push_back(file.path);
    }
    std::vector<ProbeEnd> ends =
        probeEachFile(kRegisterWork, paths, probeLimit(limitSeconds), log,
                      [&](std::size_t index) { progress.show(index, files.size(), files[index].file); });
    std::vector<FileOutcome> outcomes;
    for (std::size_t index = 0; index < files.size(); ++index) {
        ProbeEnd& end = ends[index];
        FileOutcome outcome;
        outcome.file = files[index];
        outcome.limitSeconds = limitSeconds;
        outcome.end = end.kind;
        outcome.endDescription = end.description;
        outcome.output = std::move(end.output);
        // Only a reported end carries a registration to decode. If decoding throws, the outcome
        // becomes failed with the reason, while the output already moved into it stays.
        if (end.kind == ProbeEnd::Kind::reported) {
            try {
                outcome.registration = fileRegistrationOf(end.report);
                log.replay(outcome.registration.log);
            } catch (const std::exception& error) {
                outcome.end = ProbeEnd::Kind::failed;
                outcome.endDescription = std::string("its report cannot be read: ") + error.what();
            }
        }
        outcomes.push_back(std::move(outcome));
    }
    progress.clear();
    return outcomes;
}

}  // namespace navu::cli
