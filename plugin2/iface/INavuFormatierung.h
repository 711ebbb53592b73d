#pragma once

#include <cstdint>
#include <string>

#include "plugin2/iface/InterfaceVisibility.h"

namespace navu::plugin2::iface {

// Formats numbers, amounts and dates for display in the client's
// conventions (such as "1.234,56" and "31.12.2024") and reads them back.
// The parse operations accept what the matching format operation writes.
class NAVU_INTERFACE INavuFormatierung {
public:
    INavuFormatierung() = default;
    INavuFormatierung(const INavuFormatierung&) = default;
    INavuFormatierung& operator=(const INavuFormatierung&) = default;
    virtual ~INavuFormatierung() {}

    // `value` with thousands grouping, without decimals.
    virtual std::string formatGanzzahl(std::int64_t value) const = 0;
    // Reads a whole number; false, leaving `value` unchanged, for other text.
    virtual bool parseGanzzahl(const std::string& text, std::int64_t& value) const = 0;
    // `value` rounded to `nachkommastellen` decimals, with thousands grouping.
    virtual std::string formatZahl(double value, int nachkommastellen) const = 0;
    // Reads a decimal number; false, leaving `value` unchanged, for other text.
    virtual bool parseZahl(const std::string& text, double& value) const = 0;
    // A money amount given in cents, with two decimals.
    virtual std::string formatBetrag(std::int64_t cent) const = 0;
    // Reads a money amount into cents; false, leaving `cent` unchanged, for
    // other text or more than two decimals.
    virtual bool parseBetrag(const std::string& text, std::int64_t& cent) const = 0;
    // A calendar date; empty for a date that does not exist.
    virtual std::string formatDatum(int jahr, int monat, int tag) const = 0;
    // Reads a calendar date; false, leaving the numbers unchanged, for other
    // text or a date that does not exist.
    virtual bool parseDatum(const std::string& text, int& jahr, int& monat, int& tag) const = 0;
};

}  // namespace navu::plugin2::iface
