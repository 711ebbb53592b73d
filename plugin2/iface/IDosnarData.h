#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "plugin2/iface/IControlData.h"
#include "plugin2/iface/INutzdatenblock.h"
#include "plugin2/iface/InterfaceVisibility.h"

namespace navu::plugin2::iface {

// The data of one submission: its control data, its form fields (a value per
// field identifier and running index) and its payload blocks. The object owns
// the control data and the blocks it hands out.
class NAVU_INTERFACE IDosnarData {
public:
    IDosnarData() = default;
    IDosnarData(const IDosnarData&) = default;
    IDosnarData& operator=(const IDosnarData&) = default;
    virtual ~IDosnarData() {}

    // The control data of the submission; owned by this object.
    virtual IControlData* getControlData() = 0;
    // Whether the field `feldkennung` has a value at `index`.
    virtual bool hasFeld(const std::string& feldkennung, unsigned int index) const = 0;
    // The value of the field at `index`; empty when it has none.
    virtual std::string getFeldWert(const std::string& feldkennung, unsigned int index) const = 0;
    // Sets the value of the field at `index`, replacing an earlier one.
    virtual void setFeldWert(const std::string& feldkennung, unsigned int index, const std::string& wert) = 0;
    // Removes the value of the field at `index`; false when it had none.
    virtual bool removeFeld(const std::string& feldkennung, unsigned int index) = 0;
    // The identifiers of the fields with at least one value, in byte order.
    virtual std::vector<std::string> getFeldkennungen() const = 0;
    // The indices at which the field has a value, ascending.
    virtual std::vector<unsigned int> getIndizes(const std::string& feldkennung) const = 0;
    // The number of field values, over all fields and indices.
    virtual std::size_t getFeldAnzahl() const = 0;
    // The number of payload blocks.
    virtual std::size_t getNutzdatenblockAnzahl() const = 0;
    // The payload block at `position` (from 0); owned by this object; null
    // when there is no such block.
    virtual const INutzdatenblock* getNutzdatenblock(std::size_t position) const = 0;
    // Appends a payload block holding `nutzdaten`.
    virtual void addNutzdatenblock(const std::string& nutzdaten) = 0;
    // Whether the object holds no field value and no payload block.
    virtual bool isEmpty() const = 0;
    // Removes every field value and payload block and resets the control data.
    virtual void clear() = 0;
};

}  // namespace navu::plugin2::iface
