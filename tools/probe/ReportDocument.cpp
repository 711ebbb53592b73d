/*
 * Checks the bytes of a probe's report in one pass and builds the JSON document in a second. The
 * first pass only counts nesting through a SAX handler and stores no values, so a report that is
 * refused never becomes a document. reportDocument turns the clause from reportFault into an
 * exception.
 */
#include "tools/probe/ReportDocument.h"

#include <stdexcept>
#include <string>

namespace navu::cli {

namespace {

// Follows the nesting of a document and stops the reader where it grows too deep.
class NestingBound final : public nlohmann::json_sax<nlohmann::json> {
public:
    bool tooDeep = false;

    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return enter(); }
    bool key(string_t&) override { return true; }
    bool end_object() override { return leave(); }
    bool start_array(std::size_t) override { return enter(); }
    bool end_array() override { return leave(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    // Returning false makes the parser stop before it descends further. With the bound of 64, the
    // 64th open array or object is still accepted and the 65th sets tooDeep.
    bool enter() {
        tooDeep = ++depth > kDeepestReportNesting;
        return !tooDeep;
    }
    bool leave() {
        --depth;
        return true;
    }

    std::size_t depth = 0;
};

}  // namespace

std::optional<std::string> reportFault(const std::vector<std::uint8_t>& report) {
    NestingBound bound;
    const bool wellFormed = nlohmann::json::sax_parse(report, &bound, nlohmann::json::input_format_t::cbor);
    // Stopping at the bound also makes sax_parse return false, so this test must come first or
    // deep nesting would be reported as malformed CBOR.
    if (bound.tooDeep) {
        return "it is nested deeper than " + std::to_string(kDeepestReportNesting) + " levels";
    }
    if (!wellFormed) {
        return std::string("it is not a CBOR document");
    }
    return std::nullopt;
}

nlohmann::json reportDocument(const std::vector<std::uint8_t>& report) {
    if (const std::optional<std::string> fault = reportFault(report)) {
        throw std::runtime_error(*fault);
    }
    return nlohmann::json::from_cbor(report);
}

}  // namespace navu::cli
