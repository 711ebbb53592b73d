#pragma once

#include <map>
#include <string>
#include <vector>

#include "plugin2/Plugin2Export.h"

namespace navu::plugin2 {

// Answers how a processing run may proceed, from a table of text keys to
// lists of text values that a derived class fills. Each named property reads
// the key spelled like it through a typed lookup with its own default; every
// typed lookup goes through the virtual getValue and getValues, so overriding
// those changes every answer. No lookup fails: a missing key, an empty list or
// an unreadable text gives the default. The virtual slot order is part of the
// contract with separately built modules.
class NAVU_PLUGIN2_API ProcessingInfoService {
public:
    virtual ~ProcessingInfoService();

    ProcessingInfoService(const ProcessingInfoService& other);
    ProcessingInfoService& operator=(const ProcessingInfoService& other);

    // The first value of `key`; false, leaving `value` untouched, when the key
    // is absent or has no values.
    virtual bool getValue(const std::string& key, std::string& value) const;
    // All values of `key`, possibly none; false, leaving `values` untouched,
    // when the key is absent.
    virtual bool getValues(const std::string& key, std::vector<std::string>& values) const;
    // The first value read as a signed decimal number.
    virtual int getInteger(const std::string& key, int defaultValue) const;
    // The first value read as "true", "yes", "ja", "ok", "1" or "false", "no",
    // "nein", "0" in any letter case.
    virtual bool getBoolean(const std::string& key, bool defaultValue) const;
    // The first value.
    virtual std::string getString(const std::string& key, const std::string& defaultValue) const;
    // All values; a key present with no values gives the empty list.
    virtual std::vector<std::string> getStringVector(const std::string& key,
                                                     const std::vector<std::string>& defaultValue) const;
    // The first value read as an unsigned decimal number.
    virtual unsigned int getSize(const std::string& key, unsigned int defaultValue) const;

    // Default 62914560 (60 MiB).
    virtual unsigned int maxInputSize() const;
    // Default 15728640 (15 MiB).
    virtual unsigned int maxCompressedSize() const;
    // Default false.
    virtual bool validateXmlFull() const;
    // Default true.
    virtual bool validateXmlBasic() const;
    // Default false.
    virtual bool continueAfterReadError() const;
    // Default true.
    virtual bool allowNavuCheckXml() const;
    // Default true.
    virtual bool allowNonAuthenticatedTransmission() const;
    // Default true.
    virtual bool allowAuthenticatedTransmission() const;
    // Default the empty list.
    virtual std::vector<std::string> allowedHersteller() const;
    // Default false.
    virtual bool transformNutzdaten() const;
    // Default false.
    virtual bool forceNoPreviewIfTransmitting() const;
    // Default false.
    virtual bool allowFirstPagePrinting() const;
    // Default false.
    virtual bool forcePrintForSendNoSig() const;
    // Default true.
    virtual bool allowPrinting() const;
    // Default false.
    virtual bool requireTransferHandle() const;
    // Default false.
    virtual bool allowPartialAuthenticatedTransmission() const;
    // Default true.
    virtual bool allowEchtfall() const;
    // Default false.
    virtual bool allowAbrufcode() const;
    // Default the empty text.
    virtual std::string verfahren() const;
    // Default the empty text.
    virtual std::string datenArt() const;
    // Default false.
    virtual bool allowPartialAuthenticatedOfflineTransmission() const;
    // Default false.
    virtual bool allowAuthenticatedOfflineTransmission() const;
    // Default true.
    virtual bool isBetaVersion() const;
    // Default true.
    virtual bool allowTransportSchluessel() const;
    // Default false.
    virtual bool allowOrganisationCertificateWithStickOrCard() const;
    // Default false.
    virtual bool requireCertificateIdNrRegistration() const;
    // Default false.
    virtual bool requireOrganisationCertificate() const;
    // Default false.
    virtual bool requireCertificateCard() const;
    // Default false.
    virtual bool allowPruefeHinweise() const;

protected:
    // An empty table.
    ProcessingInfoService();

    // The table a derived class fills: keys compared byte by byte, each with
    // its list of values.
    std::map<std::string, std::vector<std::string>>& valueTable();

private:
    std::map<std::string, std::vector<std::string>> table;
};

}  // namespace navu::plugin2
