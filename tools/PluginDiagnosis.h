#pragma once

#include <string>
#include <vector>

#include "tools/Finding.h"
#include "tools/PluginDirectoryScan.h"
#include "tools/ProbeFacts.h"

namespace navu::tool {

// The doctor's judgement of one plugin file: the library's rules applied to
// what probing it showed.
class PluginDiagnosis {
public:
    enum class Result { Usable, Faulty, Refused };

    PluginDiagnosis(const ScannedFile& file, ProbeFacts facts);

    const ScannedFile& file() const { return scannedFile; }
    const ProbeFacts& facts() const { return probeFacts; }
    const std::vector<Finding>& findings() const { return results; }
    // Refused: the library does not register the plugin. Faulty: it
    // registers it, but something the plugin announced does not work.
    Result result() const { return verdict; }
    // The services the library records for the plugin: those whose pattern
    // compiles, of a registered plugin.
    std::vector<AnnouncedService> recordedServices() const;

private:
    void error(const std::string& check, const std::string& message);
    void warning(const std::string& check, const std::string& message);
    bool checkRegistration();
    void checkVersions();
    void checkServices();
    void checkLifecycleFunctions();
    void checkNameAndUnloading();

    ScannedFile scannedFile;
    ProbeFacts probeFacts;
    std::vector<Finding> results;
    Result verdict = Result::Usable;
};

const char* resultName(PluginDiagnosis::Result result);

}  // namespace navu::tool
