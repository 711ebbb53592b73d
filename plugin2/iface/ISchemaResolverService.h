#pragma once

#include <string>
#include <vector>

#include "plugin2/iface/IRegexPluginService.h"

namespace navu::plugin2::iface {

// Finds the schema files that describe a data kind in one of its versions
// (service type SCHEMA_RESOLVER_SERVICE). Files are given as full paths.
class NAVU_INTERFACE ISchemaResolverService : public IRegexPluginService {
public:
    ISchemaResolverService() = default;
    ISchemaResolverService(const ISchemaResolverService&) = default;
    ISchemaResolverService& operator=(const ISchemaResolverService&) = default;
    ~ISchemaResolverService() override {}

    // The versions of `datenArt` the service has schemas for, oldest first.
    virtual std::vector<std::string> getVersionen(const std::string& datenArt) const = 0;
    // Whether the service has a schema for the data kind in that version.
    virtual bool hasSchema(const std::string& datenArt, const std::string& version) const = 0;
    // The main schema file of the data kind in that version; empty when unknown.
    virtual std::string getSchemaDatei(const std::string& datenArt, const std::string& version) const = 0;
    // The main schema file followed by every file it includes or imports,
    // each once; empty when unknown.
    virtual std::vector<std::string> getSchemaDateien(const std::string& datenArt,
                                                      const std::string& version) const = 0;
    // The schema file for the namespace `namespaceUri`; empty when unknown.
    virtual std::string getSchemaDateiFuerNamespace(const std::string& namespaceUri) const = 0;
};

}  // namespace navu::plugin2::iface
