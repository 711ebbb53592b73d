#pragma once

#include <string>
#include <vector>

#include "plugin2/iface/IDosnarData.h"
#include "plugin2/iface/IRegexPluginService.h"

namespace navu::plugin2::iface {

// Checks, completes and converts the data of submissions (service type
// NAVU_DOSNARDATAPROCESSING_SERVICE).
class NAVU_INTERFACE IDosnarDataProcessingService : public IRegexPluginService {
public:
    IDosnarDataProcessingService() = default;
    IDosnarDataProcessingService(const IDosnarDataProcessingService&) = default;
    IDosnarDataProcessingService& operator=(const IDosnarDataProcessingService&) = default;
    ~IDosnarDataProcessingService() override {}

    // The data kinds the service processes.
    virtual std::vector<std::string> getDatenArten() const = 0;
    // Checks the data for plausibility; true when it passed, otherwise the
    // reasons are appended to `fehlertexte`.
    virtual bool plausibilisieren(const IDosnarData& daten, std::vector<std::string>& fehlertexte) = 0;
    // Fills the computed fields of the data; false when they cannot be computed.
    virtual bool berechnen(IDosnarData& daten) = 0;
    // Builds the payload of the data in its transfer format into `nutzdaten`;
    // false, leaving `nutzdaten` unchanged, when the data cannot be converted.
    virtual bool erzeugeNutzdaten(const IDosnarData& daten, std::string& nutzdaten) = 0;
    // Reads a payload in transfer format into the fields of `daten`; false
    // when the payload cannot be read.
    virtual bool leseNutzdaten(const std::string& nutzdaten, IDosnarData& daten) = 0;
};

}  // namespace navu::plugin2::iface
