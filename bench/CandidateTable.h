#pragma once

// One recorded table of competence patterns, as the candidate plugin announces
// it and the candidate benchmarks search it. Shared by the plugin and the
// benchmarks, so that both build the same patterns and keys.

#include <cstdio>
#include <optional>
#include <string>

#include "plugin2/iface/PluginServiceType.h"

namespace navubench {

enum class PatternShape : char {
    // "cand000042_.*": every pattern begins with a literal of its own.
    distinctPrefixes = 'd',
    // "ESt_20(2[3-5])_A000042_.*": every pattern begins with the same literal.
    sharedPrefix = 's',
    // Eight whole-pattern alternatives, no literal beginning at all.
    longAlternation = 'a'
};

struct CandidateTable {
    PatternShape shape;
    // Entry i has the type of slot i % types; slot 0 is the searched type.
    int types;
    int entries;

    // "checkcand_d_100_100000.dll": the plugin reads its table from its name.
    std::string fileName() const {
        char name[64];
        std::snprintf(name, sizeof name, "checkcand_%c_%d_%d.dll", static_cast<char>(shape), types, entries);
        return name;
    }

    static std::optional<CandidateTable> fromFileName(const std::string& fileName) {
        char shape = 0;
        int types = 0;
        int entries = 0;
        if (std::sscanf(fileName.c_str(), "checkcand_%c_%d_%d.dll", &shape, &types, &entries) != 3 || types < 1 ||
            entries < 1) {
            return std::nullopt;
        }
        return CandidateTable{static_cast<PatternShape>(shape), types, entries};
    }

    // The searched type's entries: 0, types, 2 * types, ...
    int candidates() const { return (entries + types - 1) / types; }
    int lastCandidateEntry() const { return (candidates() - 1) * types; }

    static navu::plugin2::iface::PluginServiceType typeOf(int entry, int types) {
        using namespace navu::plugin2::iface;
        static const PluginServiceType kNamedTypes[] = {NAVU_SELECTLIST_SERVICE,      NAVU_DOSNARDATAPROCESSING_SERVICE,
                                                        NAVU_FINANZAMTSDATEN_SERVICE, PROCESSINGINFO_SERVICE,
                                                        FEHLERTEXT_SERVICE,           SCHEMA_RESOLVER_SERVICE};
        const int slot = entry % types;
        // Slots past the named types get values without a name.
        return slot < 6 ? kNamedTypes[slot] : static_cast<PluginServiceType>(100 + slot);
    }

    // The order the plugin announces its entries in: out of key order, so that
    // neighbours in the service map lie apart on the heap, as the services of
    // many plugins do.
    int announcedEntry(int step) const {
        constexpr long long kStride = 7919;  // a prime: every entry comes once
        return static_cast<int>(step * kStride % entries);
    }

    static std::string entryNumber(int entry) {
        char number[16];
        std::snprintf(number, sizeof number, "%06d", entry);
        return number;
    }

    std::string pattern(int entry) const {
        const std::string number = entryNumber(entry);
        switch (shape) {
            case PatternShape::distinctPrefixes:
                return "cand" + number + "_.*";
            case PatternShape::sharedPrefix:
                return "ESt_20(2[3-5])_A" + number + "_.*";
            case PatternShape::longAlternation:
                break;
        }
        std::string alternatives;
        for (const char* form : {"ESt", "USt", "GewSt", "KSt"}) {
            for (const char* year : {"2024", "2025"}) {
                alternatives += alternatives.empty() ? "" : "|";
                alternatives += std::string(form) + "_" + year + "_A" + number + "_.*";
            }
        }
        return alternatives;
    }

    // The literal every key of the entry's pattern begins with; what a scan of
    // prefixes held contiguously compares. Empty for the alternation.
    std::string literalPrefix(int entry) const {
        switch (shape) {
            case PatternShape::distinctPrefixes:
                return "cand" + entryNumber(entry) + "_";
            case PatternShape::sharedPrefix:
                return "ESt_20";
            case PatternShape::longAlternation:
                break;
        }
        return std::string();
    }

    // A key that only `entry` accepts, and one that every entry rejects after
    // as much work as the shape makes a check do.
    std::string keyAcceptedBy(int entry) const { return keyWithNumber(entryNumber(entry)); }
    std::string rejectedKey() const { return keyWithNumber("999999"); }

private:
    std::string keyWithNumber(const std::string& number) const {
        switch (shape) {
            case PatternShape::distinctPrefixes:
                return "cand" + number + "_Anlage";
            case PatternShape::sharedPrefix:
                return "ESt_2024_A" + number + "_Anlage";
            case PatternShape::longAlternation:
                break;
        }
        return "KSt_2025_A" + number + "_Anlage";
    }
};

}  // namespace navubench
