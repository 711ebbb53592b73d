#include "tools/probe/RegistrationProbes.h"

#include <exception>

#include "tools/probe/LibraryLogCapture.h"
#include "tools/text/ProgressLine.h"

namespace navu::cli {

std::vector<FileOutcome> registerEachFile(const std::vector<PluginFile>& files, double limitSeconds,
                                          LibraryLogCapture& log, ProgressLine& progress) {
    std::vector<FileOutcome> outcomes;
    for (std::size_t index = 0; index < files.size(); ++index) {
        const PluginFile& file = files[index];
        progress.show(index, files.size(), file.file);
        FileOutcome outcome;
        outcome.file = file;
        outcome.limitSeconds = limitSeconds;
        const ProbeEnd end = runProbe(ProbeRequest{kRegisterWork, {file.path}}, probeLimit(limitSeconds), log);
        outcome.end = end.kind;
        outcome.endDescription = end.description;
        outcome.output = end.output;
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
