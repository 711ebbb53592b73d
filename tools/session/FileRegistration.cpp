#include "tools/session/FileRegistration.h"

#include <nlohmann/json.hpp>

#include "plugin2/PluginManager.h"
#include "plugin2/PluginV2.h"
#include "plugin2/RegexPluginServiceDescription.h"
#include "toolkit/SharedLib.h"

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

void to_json(nlohmann::json& json, const RegisteredService& service) {
    json = {{"type", service.type},
            {"factoryName", service.factoryName},
            {"pattern", service.pattern},
            {"systemCheckInfo", service.systemCheckInfo}};
}

void from_json(const nlohmann::json& json, RegisteredService& service) {
    json.at("type").get_to(service.type);
    json.at("factoryName").get_to(service.factoryName);
    json.at("pattern").get_to(service.pattern);
    json.at("systemCheckInfo").get_to(service.systemCheckInfo);
}

void to_json(nlohmann::json& json, const FileRegistration& registration) {
    json = {{"registered", registration.registered},
            {"productVersion", registration.productVersion},
            {"fileVersion", registration.fileVersion},
            {"loaded", registration.loaded},
            {"services", registration.services},
            {"failureMessages", registration.failureMessages},
            {"log", registration.log}};
}

void from_json(const nlohmann::json& json, FileRegistration& registration) {
    json.at("registered").get_to(registration.registered);
    json.at("productVersion").get_to(registration.productVersion);
    json.at("fileVersion").get_to(registration.fileVersion);
    json.at("loaded").get_to(registration.loaded);
    json.at("services").get_to(registration.services);
    json.at("failureMessages").get_to(registration.failureMessages);
    json.at("log").get_to(registration.log);
}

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
    return nlohmann::json::from_cbor(report).get<FileRegistration>();
}

}  // namespace navu::cli
