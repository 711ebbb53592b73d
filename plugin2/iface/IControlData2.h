#pragma once

#include <string>

#include "plugin2/iface/IControlData.h"
#include "plugin2/iface/InterfaceVisibility.h"

namespace navu::plugin2::iface {

// Control data that also records when the submission was transferred.
class NAVU_INTERFACE IControlData2 : public IControlData {
public:
    IControlData2() = default;
    IControlData2(const IControlData2&) = default;
    IControlData2& operator=(const IControlData2&) = default;
    ~IControlData2() override {}

    // When the submission was transferred ("YYYYMMDDhhmmss"); empty before.
    virtual std::string getUebermittlungsZeitpunkt() const = 0;
    // Records when the submission was transferred.
    virtual void setUebermittlungsZeitpunkt(const std::string& zeitpunkt) = 0;

    // The function that views control data as IControlData2: it returns its
    // argument when that is an IControlData2, otherwise (and for null) null.
    NAVU_IFACE_API static const IControlData2* (*getCastFunc())(const IControlData*);
};

}  // namespace navu::plugin2::iface
