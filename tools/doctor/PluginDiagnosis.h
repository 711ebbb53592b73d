#pragma once

#include <string>
#include <vector>

#include "tools/doctor/Finding.h"
#include "tools/doctor/ProbeFacts.h"
#include "tools/probe/PluginFile.h"

namespace navu::cli {

// The doctor's judgement of one plugin file: the library's rules applied to
// what probing it showed.
class PluginDiagnosis {
public:
    enum class Result { usable, faulty, refused };

    PluginDiagnosis(PluginFile file, ProbeFacts facts, double limitSeconds);

    const PluginFile& file() const { return pluginFile; }
    const ProbeFacts& facts() const { return probeFacts; }
    const std::vector<Finding>& findings() const { return results; }
    // Refused: the library does not register the plugin. Faulty: it
    // registers it, but something the plugin announced does not work.
    Result result() const { return verdict; }
    // The services the library records for the plugin: those whose pattern
    // compiles, of a registered plugin.
    std::vector<AnnouncedService> recordedServices() const;

private:
    void add(Finding::Severity severity, DoctorCheck check, const std::string& message);
    bool checkRegistration(double limitSeconds);
    void checkVersions();
    void checkServices();
    void checkLifecycleFunctions();
    void checkNameAndUnloading();

    PluginFile pluginFile;
    ProbeFacts probeFacts;
    std::vector<Finding> results;
    Result verdict = Result::usable;
};

const char* resultName(PluginDiagnosis::Result result);

}  // namespace navu::cli
