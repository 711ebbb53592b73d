/*
 * Answers numeric error codes with German texts from a table filled once at construction. An
 * unknown code gets an empty string, so hasFehlertext is the way to tell whether a code is listed.
 */
#pragma once

#include <map>
#include <string>

#include "plugin2/sdk/PluginSdk.h"

namespace navu::examples::commondata {

// Error texts for the product's error codes, in German.
class FehlertextService : public navu::plugin2::sdk::PluginService<navu::plugin2::iface::IFehlertextService> {
public:
    explicit FehlertextService(navu::plugin2::iface::IService* regexService)
        : PluginService(regexService),
          texts{{100001, "Die Steuernummer ist ungueltig."},
                {100002, "Das Geburtsdatum fehlt."},
                {100003, "Der Veranlagungszeitraum liegt ausserhalb des zulaessigen Bereichs."},
                {610001228, "Ein Plugin konnte nicht initialisiert werden."},
                {610001229, "Die Versionspruefung eines Plugins ist fehlgeschlagen."}} {}

    bool hasFehlertext(long code) const override { return texts.count(code) != 0; }

    std::string getFehlertext(long code) const override {
        // A lookup with find leaves the table unchanged; operator[] would insert missing codes and
        // cannot be used in a const method.
        const auto text = texts.find(code);
        return text != texts.end() ? text->second : std::string();
    }

private:
    std::map<long, std::string> texts;
};

}  // namespace navu::examples::commondata
