#include "tools/probe/FileRegistration.h"

#include "plugin2/PluginManager.h"
#include "plugin2/PluginV2.h"
#include "plugin2/RegexPluginServiceDescription.h"
#include "toolkit/SharedLib.h"
#include "tools/probe/ReportDocument.h"

namespace navu::cli {

namespace {

constexpr int kFailureLevel = 3;

// A manager that registers what it is told, one file at a time.
class SingleFileManager final : public navu::plugin2::PluginManager {
public:
    SingleFileManager() : PluginManager(nullptr) {}

    navu::plugin2::PluginV2* registerOne(const std::string& path) { return PluginManager::registerPlugin(path); }
};

}  // namespace

FileRegistration registerFile(const std::string& path, LibraryLogCapture& log) {
    FileRegistration registration;
    const std::size_t start = log.mark();
    SingleFileManager manager;
    // The record stays with the probe process, which ends right after the report.
    const navu::plugin2::PluginV2* record = manager.registerOne(path);
    registration.failureMessages = log.textsSince(start, kFailureLevel);
    if (record != nullptr) {
        registration.registered = true;
        registration.productVersion = record->getProductVersion();
        registration.fileVersion = record->getFileVersion();
        registration.loaded = record->getSharedLib() != nullptr && record->getSharedLib()->isLoaded();
        for (const navu::plugin2::RegexPluginServiceDescription* description :
             record->getRegexPluginServiceDescriptions()) {
            if (description != nullptr) {
                registration.services.push_back(
                    RegisteredService{description->getType(), description->getServiceFactoryName(),
                                      description->getRegex(), description->getSystemCheckInfo()});
            }
        }
    }
    registration.log = log.since(start);
    return registration;
}

std::vector<std::uint8_t> toReport(const FileRegistration& registration) {
    // CBOR keeps the plugin's texts byte for byte, whatever their encoding.
    return nlohmann::json::to_cbor(nlohmann::json(registration));
}

FileRegistration fileRegistrationOf(const std::vector<std::uint8_t>& report) {
    return reportDocument(report).get<FileRegistration>();
}

}  // namespace navu::cli
