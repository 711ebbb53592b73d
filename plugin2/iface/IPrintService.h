#pragma once

#include <string>

#include "plugin2/iface/IPrintDaten.h"
#include "plugin2/iface/InterfaceVisibility.h"

namespace navu::plugin2::iface {

// Turns print data into a printout or a PDF file. It is no IService and no
// plugin service: the service factory does not create it.
class NAVU_INTERFACE IPrintService {
public:
    IPrintService() = default;
    IPrintService(const IPrintService&) = default;
    IPrintService& operator=(const IPrintService&) = default;
    virtual ~IPrintService() {}

    // Prints `daten` on the printer `druckerName` (empty: the default printer); true when printed.
    virtual bool drucke(const IPrintDaten& daten, const std::string& druckerName) = 0;
    // Writes `daten` as a PDF file to `dateiName`, replacing an existing file; true when written.
    virtual bool erzeugePdf(const IPrintDaten& daten, const std::string& dateiName) = 0;
};

}  // namespace navu::plugin2::iface
