#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "plugin2/iface/IPrintDatenIterator.h"
#include "plugin2/iface/InterfaceVisibility.h"

namespace navu::plugin2::iface {

// What a printout of a submission shows: field values by identifier and
// running index, each placed on a page of a form, and the document's title,
// header, footer, draft mark and number of copies.
class NAVU_INTERFACE IPrintDaten {
public:
    IPrintDaten() = default;
    IPrintDaten(const IPrintDaten&) = default;
    IPrintDaten& operator=(const IPrintDaten&) = default;
    virtual ~IPrintDaten() {}

    // A new walk over the fields in print order; the caller owns it and must
    // delete it before changing or deleting the data.
    virtual IPrintDatenIterator* createIterator() const = 0;
    // The number of fields.
    virtual std::size_t getFeldAnzahl() const = 0;
    // Whether the field exists.
    virtual bool hasFeld(const std::string& kennung, unsigned int index) const = 0;
    // The value of the field; empty when it does not exist.
    virtual std::string getWert(const std::string& kennung, unsigned int index) const = 0;
    // Sets the value of the field, creating it unplaced when it does not exist.
    virtual void setWert(const std::string& kennung, unsigned int index, const std::string& wert) = 0;
    // Removes the field; false when it did not exist.
    virtual bool removeFeld(const std::string& kennung, unsigned int index) = 0;
    // The form the field is printed on; empty when unplaced or absent.
    virtual std::string getFormular(const std::string& kennung, unsigned int index) const = 0;
    // Places the field on page `seite` (from 1) of `formular`; false when the field does not exist.
    virtual bool setFormular(const std::string& kennung, unsigned int index, const std::string& formular,
                             unsigned int seite) = 0;
    // The forms that carry fields, in print order.
    virtual std::vector<std::string> getFormulare() const = 0;
    // The number of pages of `formular` that carry fields.
    virtual unsigned int getSeitenAnzahl(const std::string& formular) const = 0;
    // The title of the document.
    virtual std::string getTitel() const = 0;
    // Replaces the title.
    virtual void setTitel(const std::string& titel) = 0;
    // The text printed at the top of every page.
    virtual std::string getKopfzeile() const = 0;
    // Replaces the header text.
    virtual void setKopfzeile(const std::string& kopfzeile) = 0;
    // The text printed at the bottom of every page.
    virtual std::string getFusszeile() const = 0;
    // Replaces the footer text.
    virtual void setFusszeile(const std::string& fusszeile) = 0;
    // Whether every page is marked as a draft.
    virtual bool isEntwurf() const = 0;
    // Marks the pages as a draft (true) or as final (false).
    virtual void setEntwurf(bool entwurf) = 0;
    // The number of copies to print; 1 unless set.
    virtual unsigned int getAnzahlExemplare() const = 0;
    // Replaces the number of copies.
    virtual void setAnzahlExemplare(unsigned int anzahl) = 0;
    // Removes every field and resets title, header, footer, draft mark and copies.
    virtual void clear() = 0;
};

}  // namespace navu::plugin2::iface
