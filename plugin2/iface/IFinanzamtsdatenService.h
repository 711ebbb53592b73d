#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "plugin2/iface/IRegexPluginService.h"

namespace navu::plugin2::iface {

// The master data of the tax offices (service type NAVU_FINANZAMTSDATEN_SERVICE):
// their numbers, names, addresses and bank accounts. Every query for a tax
// office number the service does not know answers empty (or 0).
class NAVU_INTERFACE IFinanzamtsdatenService : public IRegexPluginService {
public:
    IFinanzamtsdatenService() = default;
    IFinanzamtsdatenService(const IFinanzamtsdatenService&) = default;
    IFinanzamtsdatenService& operator=(const IFinanzamtsdatenService&) = default;
    ~IFinanzamtsdatenService() override {}

    // The numbers of all tax offices the service knows, ascending.
    virtual std::vector<std::string> getFinanzamtsnummern() const = 0;
    // The numbers of the tax offices of one federal state, ascending.
    virtual std::vector<std::string> getFinanzamtsnummernDesLandes(const std::string& bundesland) const = 0;
    // Whether the service knows the tax office.
    virtual bool isFinanzamtBekannt(const std::string& finanzamtsnummer) const = 0;
    // The number of the tax office that administers `steuernummer` (given in
    // the federal state's format); empty when none does.
    virtual std::string getFinanzamtsnummer(const std::string& steuernummer, const std::string& bundesland) const = 0;
    // The federal state the tax office belongs to.
    virtual std::string getBundesland(const std::string& finanzamtsnummer) const = 0;
    // The name of the tax office.
    virtual std::string getFinanzamtsname(const std::string& finanzamtsnummer) const = 0;
    // The street and house number of the office.
    virtual std::string getStrasse(const std::string& finanzamtsnummer) const = 0;
    // The postcode of the street address.
    virtual std::string getPostleitzahl(const std::string& finanzamtsnummer) const = 0;
    // The town of the office.
    virtual std::string getOrt(const std::string& finanzamtsnummer) const = 0;
    // The number of the office's post-office box; empty when it has none.
    virtual std::string getPostfach(const std::string& finanzamtsnummer) const = 0;
    // The postcode of the post-office box.
    virtual std::string getPostfachPostleitzahl(const std::string& finanzamtsnummer) const = 0;
    // The office's telephone number.
    virtual std::string getTelefon(const std::string& finanzamtsnummer) const = 0;
    // The office's fax number.
    virtual std::string getTelefax(const std::string& finanzamtsnummer) const = 0;
    // The office's web or mail address.
    virtual std::string getInternetAdresse(const std::string& finanzamtsnummer) const = 0;
    // The number of bank accounts of the office.
    virtual std::size_t getBankverbindungAnzahl(const std::string& finanzamtsnummer) const = 0;
    // The name of the bank of account `position` (from 0).
    virtual std::string getBankName(const std::string& finanzamtsnummer, std::size_t position) const = 0;
    // The IBAN of account `position`.
    virtual std::string getIban(const std::string& finanzamtsnummer, std::size_t position) const = 0;
    // The BIC of account `position`.
    virtual std::string getBic(const std::string& finanzamtsnummer, std::size_t position) const = 0;
};

}  // namespace navu::plugin2::iface
