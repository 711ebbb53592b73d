/*
 * Turns a table of texts into typed settings. A named property hands its key and default to a
 * typed lookup, which fetches text through getValue or getValues and, for numbers and booleans,
 * has it converted. Nothing is cached, so a change to the table shows in the next answer, and a
 * property read before the derived class has filled the table gives its default. The lookups take
 * no lock, so filling the table must not overlap with reads from other threads.
 */
#include "plugin2/ProcessingInfoService.h"

#include "util/StringConversions.h"

namespace navu::plugin2 {

namespace {

// Unsigned, so the products below are computed in unsigned int: 60 * 1048576 = 62914560, far below
// the 32-bit limit.
constexpr unsigned int kMebibyte = 1024u * 1024u;

}  // namespace

ProcessingInfoService::ProcessingInfoService() = default;

ProcessingInfoService::~ProcessingInfoService() = default;

// Copies the whole table, so later changes to one object don't reach the other. As the copy
// operations are declared and no move is, moving an object copies the table too.
ProcessingInfoService::ProcessingInfoService(const ProcessingInfoService& other) = default;

ProcessingInfoService& ProcessingInfoService::operator=(const ProcessingInfoService& other) = default;

// Hands out the member itself, not a copy; the reference is valid only as long as this object
// lives.
std::map<std::string, std::vector<std::string>>& ProcessingInfoService::valueTable() {
    return table;
}

bool ProcessingInfoService::getValue(const std::string& key, std::string& value) const {
    const auto entry = table.find(key);
    // The emptiness test must come before front(), which is undefined on an empty vector. A key
    // with an empty list thus counts as absent here, though getValues reports it as found.
    if (entry == table.end() || entry->second.empty()) {
        return false;
    }
    value = entry->second.front();
    return true;
}

bool ProcessingInfoService::getValues(const std::string& key, std::vector<std::string>& values) const {
    const auto entry = table.find(key);
    if (entry == table.end()) {
        return false;
    }
    values = entry->second;
    return true;
}

// The default serves twice: directly when there is no first value, and as the converter's fallback
// when the text is no number.
int ProcessingInfoService::getInteger(const std::string& key, int defaultValue) const {
    std::string text;
    return getValue(key, text) ? navu::util::toInteger(text, defaultValue) : defaultValue;
}

bool ProcessingInfoService::getBoolean(const std::string& key, bool defaultValue) const {
    std::string text;
    return getValue(key, text) ? navu::util::toBoolean(text, defaultValue) : defaultValue;
}

std::string ProcessingInfoService::getString(const std::string& key, const std::string& defaultValue) const {
    std::string text;
    // A first value that is itself an empty text counts as found and is returned instead of the
    // default.
    if (getValue(key, text)) {
        return text;
    }
    return defaultValue;
}

std::vector<std::string> ProcessingInfoService::getStringVector(const std::string& key,
                                                                const std::vector<std::string>& defaultValue) const {
    std::vector<std::string> list;
    if (getValues(key, list)) {
        return list;
    }
    return defaultValue;
}

unsigned int ProcessingInfoService::getSize(const std::string& key, unsigned int defaultValue) const {
    std::string text;
    return getValue(key, text) ? navu::util::toSize(text, defaultValue) : defaultValue;
}

unsigned int ProcessingInfoService::maxInputSize() const {
    return getSize("maxInputSize", 60 * kMebibyte);
}

unsigned int ProcessingInfoService::maxCompressedSize() const {
    return getSize("maxCompressedSize", 15 * kMebibyte);
}

// Read independently of validateXmlBasic: setting one key leaves the other's answer as it was.
bool ProcessingInfoService::validateXmlFull() const {
    return getBoolean("validateXmlFull", false);
}

bool ProcessingInfoService::validateXmlBasic() const {
    return getBoolean("validateXmlBasic", true);
}

bool ProcessingInfoService::continueAfterReadError() const {
    return getBoolean("continueAfterReadError", false);
}

bool ProcessingInfoService::allowNavuCheckXml() const {
    return getBoolean("allowNavuCheckXml", true);
}

bool ProcessingInfoService::allowNonAuthenticatedTransmission() const {
    return getBoolean("allowNonAuthenticatedTransmission", true);
}

bool ProcessingInfoService::allowAuthenticatedTransmission() const {
    return getBoolean("allowAuthenticatedTransmission", true);
}

// With an empty default, a missing key and a key without values look the same to the caller;
// getValues tells them apart.
std::vector<std::string> ProcessingInfoService::allowedHersteller() const {
    return getStringVector("allowedHersteller", std::vector<std::string>());
}

bool ProcessingInfoService::transformNutzdaten() const {
    return getBoolean("transformNutzdaten", false);
}

bool ProcessingInfoService::forceNoPreviewIfTransmitting() const {
    return getBoolean("forceNoPreviewIfTransmitting", false);
}

bool ProcessingInfoService::allowFirstPagePrinting() const {
    return getBoolean("allowFirstPagePrinting", false);
}

bool ProcessingInfoService::forcePrintForSendNoSig() const {
    return getBoolean("forcePrintForSendNoSig", false);
}

bool ProcessingInfoService::allowPrinting() const {
    return getBoolean("allowPrinting", true);
}

bool ProcessingInfoService::requireTransferHandle() const {
    return getBoolean("requireTransferHandle", false);
}

bool ProcessingInfoService::allowPartialAuthenticatedTransmission() const {
    return getBoolean("allowPartialAuthenticatedTransmission", false);
}

// As the default is true, only a readable "false" word turns this off; a misspelt value such as
// "flase" leaves it true.
bool ProcessingInfoService::allowEchtfall() const {
    return getBoolean("allowEchtfall", true);
}

bool ProcessingInfoService::allowAbrufcode() const {
    return getBoolean("allowAbrufcode", false);
}

std::string ProcessingInfoService::verfahren() const {
    return getString("verfahren", std::string());
}

std::string ProcessingInfoService::datenArt() const {
    return getString("datenArt", std::string());
}

// No rule ties this to the other transmission properties; a caller needing a combination must
// query each one.
bool ProcessingInfoService::allowPartialAuthenticatedOfflineTransmission() const {
    return getBoolean("allowPartialAuthenticatedOfflineTransmission", false);
}

bool ProcessingInfoService::allowAuthenticatedOfflineTransmission() const {
    return getBoolean("allowAuthenticatedOfflineTransmission", false);
}

bool ProcessingInfoService::isBetaVersion() const {
    return getBoolean("isBetaVersion", true);
}

bool ProcessingInfoService::allowTransportSchluessel() const {
    return getBoolean("allowTransportSchluessel", true);
}

bool ProcessingInfoService::allowOrganisationCertificateWithStickOrCard() const {
    return getBoolean("allowOrganisationCertificateWithStickOrCard", false);
}

bool ProcessingInfoService::requireCertificateIdNrRegistration() const {
    return getBoolean("requireCertificateIdNrRegistration", false);
}

bool ProcessingInfoService::requireOrganisationCertificate() const {
    return getBoolean("requireOrganisationCertificate", false);
}

bool ProcessingInfoService::requireCertificateCard() const {
    return getBoolean("requireCertificateCard", false);
}

// The key must match byte for byte: an entry stored as "AllowPruefeHinweise" is not found and the
// answer stays false.
bool ProcessingInfoService::allowPruefeHinweise() const {
    return getBoolean("allowPruefeHinweise", false);
}

}  // namespace navu::plugin2
