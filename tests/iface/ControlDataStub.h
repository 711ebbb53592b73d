/*
 * Gives the interface tests control data objects that can be created without any real data behind
 * them. The template implements the shared methods once for whichever interface it is given:
 * setters drop their argument and getters return a fixed empty value, so an object carries no
 * state and differs from another only in its dynamic type. That type is what the cast tests look
 * at. The header is compiled into the test program and into the loadable test library, so each
 * module has its own code for these classes.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plugin2/iface/IControlData.h"
#include "plugin2/iface/IControlData2.h"

namespace ifacetest {

// Control data that answers every query with its unset value; `Interface` is
// IControlData or IControlData2, so that one body serves both stand-ins.
template <typename Interface>
class ControlDataStub : public Interface {
public:
    // The braces build an empty value of the declared return type, here an empty string. A value
    // passed to the setter below is not stored, so reading it back still gives the empty string;
    // the other pairs work the same way.
    std::string getVerfahren() const override { return {}; }
    void setVerfahren(const std::string&) override {}
    std::string getDatenArt() const override { return {}; }
    void setDatenArt(const std::string&) override {}
    std::string getDatenArtVersion() const override { return {}; }
    void setDatenArtVersion(const std::string&) override {}
    std::string getVorgang() const override { return {}; }
    void setVorgang(const std::string&) override {}
    bool isTestmerker() const override { return false; }
    void setTestmerker(bool) override {}
    std::string getHerstellerId() const override { return {}; }
    void setHerstellerId(const std::string&) override {}
    std::string getProduktName() const override { return {}; }
    void setProduktName(const std::string&) override {}
    std::string getProduktVersion() const override { return {}; }
    void setProduktVersion(const std::string&) override {}
    std::string getDatenLieferant() const override { return {}; }
    void setDatenLieferant(const std::string&) override {}
    std::uint32_t getTransferHandle() const override { return 0; }
    void setTransferHandle(std::uint32_t) override {}
    std::string getTransferTicket() const override { return {}; }
    void setTransferTicket(const std::string&) override {}
    std::string getErstellungsZeitpunkt() const override { return {}; }
    void setErstellungsZeitpunkt(const std::string&) override {}
    std::string getKompression() const override { return {}; }
    void setKompression(const std::string&) override {}
    std::string getVerschluesselung() const override { return {}; }
    void setVerschluesselung(const std::string&) override {}
    std::string getSteuernummer() const override { return {}; }
    void setSteuernummer(const std::string&) override {}
    std::string getFinanzamtsnummer() const override { return {}; }
    void setFinanzamtsnummer(const std::string&) override {}
    std::string getBundesland() const override { return {}; }
    void setBundesland(const std::string&) override {}
    std::string getIdentifikationsnummer() const override { return {}; }
    void setIdentifikationsnummer(const std::string&) override {}
    std::string getEmpfaenger() const override { return {}; }
    void setEmpfaenger(const std::string&) override {}
    int getVeranlagungsjahr() const override { return 0; }
    void setVeranlagungsjahr(int) override {}
    std::string getAnmeldungszeitraum() const override { return {}; }
    void setAnmeldungszeitraum(const std::string&) override {}
    std::string getBeraterNummer() const override { return {}; }
    void setBeraterNummer(const std::string&) override {}
    std::string getMandantenNummer() const override { return {}; }
    void setMandantenNummer(const std::string&) override {}
    bool isBerichtigung() const override { return false; }
    void setBerichtigung(bool) override {}
    bool isDruckGewuenscht() const override { return false; }
    void setDruckGewuenscht(bool) override {}
    std::string getZertifikatPfad() const override { return {}; }
    void setZertifikatPfad(const std::string&) override {}
    // The type is long here and int or std::uint32_t in other methods. With override, each
    // signature has to match the interface exactly, or the class no longer compiles.
    long getFehlercode() const override { return 0; }
    void setFehlercode(long) override {}
    std::string getFehlertext() const override { return {}; }
    void setFehlertext(const std::string&) override {}
    std::string getServerAntwort() const override { return {}; }
    void setServerAntwort(const std::string&) override {}
    // Returns false without touching the output string, so a caller's earlier value stays in it.
    // This agrees with the empty list from getPropertyKeys, even after a setProperty call.
    bool getProperty(const std::string&, std::string&) const override { return false; }
    void setProperty(const std::string&, const std::string&) override {}
    std::vector<std::string> getPropertyKeys() const override { return {}; }
    void reset() override {}
    // The parameter is the base interface for both instantiations, so an object made for
    // IControlData2 also accepts plain control data as its source.
    void copyFrom(const navu::plugin2::iface::IControlData&) override {}
};

using PlainControlData = ControlDataStub<navu::plugin2::iface::IControlData>;

// Adds the two methods that only the IControlData2 variant overrides. They cannot move into the
// template, because override there would need IControlData to declare them too. This class and
// PlainControlData come from different instantiations, so neither derives from the other and
// IControlData is what they have in common.
class ControlData2 : public ControlDataStub<navu::plugin2::iface::IControlData2> {
public:
    std::string getUebermittlungsZeitpunkt() const override { return {}; }
    void setUebermittlungsZeitpunkt(const std::string&) override {}
};

}  // namespace ifacetest
