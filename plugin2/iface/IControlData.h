#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plugin2/iface/InterfaceVisibility.h"

namespace navu::plugin2::iface {

// The control data of one submission: what it is (procedure, data kind and
// its version, test flag), who made and sends it, whom it concerns and is
// addressed to, and what the transfer answered. Texts are kept as given;
// an unset text is empty, an unset number 0, an unset flag false.
class NAVU_INTERFACE IControlData {
public:
    IControlData() = default;
    IControlData(const IControlData&) = default;
    IControlData& operator=(const IControlData&) = default;
    virtual ~IControlData() {}

    // The procedure the submission belongs to.
    virtual std::string getVerfahren() const = 0;
    // Replaces the procedure.
    virtual void setVerfahren(const std::string& verfahren) = 0;
    // The kind of data submitted, such as one kind of tax return.
    virtual std::string getDatenArt() const = 0;
    // Replaces the data kind.
    virtual void setDatenArt(const std::string& datenArt) = 0;
    // The version of the data kind's format.
    virtual std::string getDatenArtVersion() const = 0;
    // Replaces the data kind's version.
    virtual void setDatenArtVersion(const std::string& version) = 0;
    // What to do with the submission (send it, only validate it, ...).
    virtual std::string getVorgang() const = 0;
    // Replaces what to do with the submission.
    virtual void setVorgang(const std::string& vorgang) = 0;
    // Whether the submission is a test that the recipient must not process.
    virtual bool isTestmerker() const = 0;
    // Marks the submission as a test (true) or as real (false).
    virtual void setTestmerker(bool test) = 0;
    // The identifier of the manufacturer of the submitting software.
    virtual std::string getHerstellerId() const = 0;
    // Replaces the manufacturer identifier.
    virtual void setHerstellerId(const std::string& herstellerId) = 0;
    // The name of the submitting product.
    virtual std::string getProduktName() const = 0;
    // Replaces the product name.
    virtual void setProduktName(const std::string& produktName) = 0;
    // The version of the submitting product.
    virtual std::string getProduktVersion() const = 0;
    // Replaces the product version.
    virtual void setProduktVersion(const std::string& produktVersion) = 0;
    // Who delivers the data (name and address as one text).
    virtual std::string getDatenLieferant() const = 0;
    // Replaces the data deliverer.
    virtual void setDatenLieferant(const std::string& datenLieferant) = 0;
    // The handle of the transfer the submission travels in; 0 before one was opened.
    virtual std::uint32_t getTransferHandle() const = 0;
    // Records the handle of the transfer.
    virtual void setTransferHandle(std::uint32_t transferHandle) = 0;
    // The ticket the recipient gave the submission; empty before it answered.
    virtual std::string getTransferTicket() const = 0;
    // Records the recipient's ticket.
    virtual void setTransferTicket(const std::string& ticket) = 0;
    // When the submission was created ("YYYYMMDDhhmmss").
    virtual std::string getErstellungsZeitpunkt() const = 0;
    // Replaces the creation time ("YYYYMMDDhhmmss").
    virtual void setErstellungsZeitpunkt(const std::string& zeitpunkt) = 0;
    // The compression of the payload ("GZIP"; empty for none).
    virtual std::string getKompression() const = 0;
    // Replaces the compression; empty for none.
    virtual void setKompression(const std::string& kompression) = 0;
    // The encryption of the payload (empty for none).
    virtual std::string getVerschluesselung() const = 0;
    // Replaces the encryption; empty for none.
    virtual void setVerschluesselung(const std::string& verschluesselung) = 0;
    // The taxpayer's tax number, in the submission's format.
    virtual std::string getSteuernummer() const = 0;
    // Replaces the tax number.
    virtual void setSteuernummer(const std::string& steuernummer) = 0;
    // The number of the tax office the submission is addressed to.
    virtual std::string getFinanzamtsnummer() const = 0;
    // Replaces the tax office number.
    virtual void setFinanzamtsnummer(const std::string& finanzamtsnummer) = 0;
    // The federal state of the tax office.
    virtual std::string getBundesland() const = 0;
    // Replaces the federal state.
    virtual void setBundesland(const std::string& bundesland) = 0;
    // The taxpayer's personal identification number.
    virtual std::string getIdentifikationsnummer() const = 0;
    // Replaces the identification number.
    virtual void setIdentifikationsnummer(const std::string& identifikationsnummer) = 0;
    // The recipient of the submission, when it is not the tax office.
    virtual std::string getEmpfaenger() const = 0;
    // Replaces the recipient.
    virtual void setEmpfaenger(const std::string& empfaenger) = 0;
    // The assessment year.
    virtual int getVeranlagungsjahr() const = 0;
    // Replaces the assessment year.
    virtual void setVeranlagungsjahr(int jahr) = 0;
    // The period within the year a return covers (a month or a quarter, as
    // the data kind encodes it).
    virtual std::string getAnmeldungszeitraum() const = 0;
    // Replaces the period.
    virtual void setAnmeldungszeitraum(const std::string& zeitraum) = 0;
    // The number of the tax adviser who submits for the taxpayer.
    virtual std::string getBeraterNummer() const = 0;
    // Replaces the adviser number.
    virtual void setBeraterNummer(const std::string& beraterNummer) = 0;
    // The adviser's number for the taxpayer.
    virtual std::string getMandantenNummer() const = 0;
    // Replaces the adviser's number for the taxpayer.
    virtual void setMandantenNummer(const std::string& mandantenNummer) = 0;
    // Whether the submission corrects an earlier one.
    virtual bool isBerichtigung() const = 0;
    // Marks the submission as a correction (true) or not (false).
    virtual void setBerichtigung(bool berichtigung) = 0;
    // Whether a printout of the submission is wanted.
    virtual bool isDruckGewuenscht() const = 0;
    // Asks for a printout (true) or for none (false).
    virtual void setDruckGewuenscht(bool druck) = 0;
    // The path of the certificate the submission is signed with; empty for none.
    virtual std::string getZertifikatPfad() const = 0;
    // Replaces the certificate path; empty for none.
    virtual void setZertifikatPfad(const std::string& pfad) = 0;
    // The error code the processing ended with; 0 for none.
    virtual long getFehlercode() const = 0;
    // Records the error code; 0 for none.
    virtual void setFehlercode(long fehlercode) = 0;
    // The text of that error; empty for none.
    virtual std::string getFehlertext() const = 0;
    // Records the error text.
    virtual void setFehlertext(const std::string& fehlertext) = 0;
    // The recipient's answer to the transfer, as received.
    virtual std::string getServerAntwort() const = 0;
    // Records the recipient's answer.
    virtual void setServerAntwort(const std::string& antwort) = 0;
    // The value of a further property `key`; false, leaving `value`
    // unchanged, when it is not set.
    virtual bool getProperty(const std::string& key, std::string& value) const = 0;
    // Sets a further property, replacing an earlier value.
    virtual void setProperty(const std::string& key, const std::string& value) = 0;
    // The keys of the further properties that are set, in byte order.
    virtual std::vector<std::string> getPropertyKeys() const = 0;
    // Unsets every value, further properties included.
    virtual void reset() = 0;
    // Takes every value of `other`, further properties included.
    virtual void copyFrom(const IControlData& other) = 0;
};

}  // namespace navu::plugin2::iface
