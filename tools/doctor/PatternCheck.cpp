/*
 * Judges a competence pattern in two ways: by reading its text for the least length of a key, and
 * by running crafted keys through the library's own bounded check to see whether it gives up. The
 * reader is a recursive descent in which alternatives, sequences, atoms and groups move one shared
 * cursor, each leaving it behind what it has read. Forms whose length is not plain, such as back
 * references, count as nothing, because acceptsOnlyRefusedKeys needs a length that is rather too
 * small than too large.
 */
#include "tools/doctor/PatternCheck.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <limits>
#include <set>

#include "plugin2/rules/CompetencePattern.h"
#include "tools/doctor/PluginProbe.h"

namespace navu::cli {

namespace {

// Long enough for any backtracking worse than quadratic to exceed the
// check's bounds, short enough to be a key the library matches at all.
constexpr std::size_t kRunLength = 200;
// Ends each crafted key. When the pattern refuses it, the match fails only after the whole run,
// and the engine has to go back through the other ways of dividing that run.
const char kRefusedEnd = '!';

// Far beyond any key the library takes; sums and products stop there.
constexpr std::size_t kUnbounded = std::size_t{1} << 30;

// Two capped values multiply to at most 2^60, which a 64-bit std::size_t holds, so nested counts
// such as "((a{99999}){99999}){99999}" cannot wrap round to a small length.
std::size_t saturated(std::size_t value) {
    return std::min(value, kUnbounded);
}

// Reads the least length of the alternatives from `position` up to the
// closing parenthesis of the group or the end, leaving `position` there.
class ShortestKey {
public:
    explicit ShortestKey(const std::string& pattern) : pattern(pattern) {}

    // The shortest branch decides: "abc|d" gives min(3, 1) = 1, and an empty branch, as in "abc|",
    // gives 0.
    std::size_t alternatives() {
        std::size_t shortest = sequence();
        while (position < pattern.size() && pattern[position] == '|') {
            ++position;
            shortest = std::min(shortest, sequence());
        }
        return shortest;
    }

private:
    // A quantifier multiplies only the atom before it: "ab{3}c" gives 1 + 1 * 3 + 1 = 5. Each atom
    // takes at least one byte, so the loop ends.
    std::size_t sequence() {
        std::size_t length = 0;
        while (position < pattern.size() && pattern[position] != '|' && pattern[position] != ')') {
            const std::size_t atomLength = atom();
            length = saturated(length + saturated(atomLength * leastRepetitions()));
        }
        return length;
    }

    std::size_t atom() {
        const char character = pattern[position++];
        switch (character) {
            case '(':
                return group();
            case '[':
                skipClass();
                return 1;
            case '\\':
                return escape();
            case '^':
            case '$':
                return 0;
            default:
                return 1;
        }
    }

    std::size_t group() {
        bool zeroWidth = false;
        if (position < pattern.size() && pattern[position] == '?') {
            ++position;
            const char kind = position < pattern.size() ? pattern[position] : ')';
            const bool lookBehind = kind == '<' && position + 1 < pattern.size() &&
                                    (pattern[position + 1] == '=' || pattern[position + 1] == '!');
            if (kind == '=' || kind == '!' || kind == '#' || lookBehind) {
                // The contents are still read, to bring the cursor past the closing parenthesis,
                // but count nothing: "(?=abc)d" needs one character.
                zeroWidth = true;
            } else if (kind == '<' || kind == 'P') {
                position = std::min(pattern.find('>', position), pattern.size());
            } else {
                // Flags up to ":" begin a group, up to ")" change the mode.
                while (position < pattern.size() && pattern[position] != ':' && pattern[position] != ')') {
                    ++position;
                }
                if (position < pattern.size() && pattern[position] == ')') {
                    ++position;
                    return 0;
                }
            }
            // Steps over the last byte of the opening, such as ":" or the ">" of a name. After
            // "(?<=" the cursor then stands on "=", which is read as a character of the group;
            // that changes nothing, as the group counts zero.
            ++position;
        }
        const std::size_t inner = alternatives();
        if (position < pattern.size()) {
            ++position;  // ")"
        }
        return zeroWidth ? 0 : inner;
    }

    void skipClass() {
        if (position < pattern.size() && pattern[position] == '^') {
            ++position;
        }
        // A "]" in first place is a member of the class and does not close it, as in "[]a]".
        if (position < pattern.size() && pattern[position] == ']') {
            ++position;
        }
        while (position < pattern.size() && pattern[position] != ']') {
            if (pattern[position] == '\\') {
                ++position;
            } else if (pattern.compare(position, 2, "[:") == 0) {
                // Leaves the cursor on the "]" of ":]" for the common step below; otherwise that
                // bracket would end a class such as "[[:alpha:]_]" too early.
                position = std::min(pattern.find(":]", position + 2), pattern.size() - 1) + 1;
            }
            ++position;
        }
        ++position;
    }

    std::size_t escape() {
        if (position >= pattern.size()) {
            return 0;
        }
        const char escaped = pattern[position++];
        if (std::string("bBAzZG<>").find(escaped) != std::string::npos ||
            std::isdigit(static_cast<unsigned char>(escaped))) {
            return 0;  // assertions; a group referred back to may be empty
        }
        if (escaped == 'Q') {
            // Quoted text counts byte by byte, so "\Qa.b\E" gives 3; without "\E" it runs to the
            // end of the pattern.
            const std::size_t end = std::min(pattern.find("\\E", position), pattern.size());
            const std::size_t length = end - position;
            position = std::min(end + 2, pattern.size());
            return length;
        }
        // The braces belong to the escape and must be consumed here: leastRepetitions would take
        // the rest of "\x{41}" for a count of 41.
        if ((escaped == 'x' || escaped == 'p' || escaped == 'P') && position < pattern.size() &&
            pattern[position] == '{') {
            position = std::min(pattern.find('}', position), pattern.size() - 1) + 1;
        } else if (escaped == 'x') {
            position = std::min(position + 2, pattern.size());
        } else if (escaped == 'c') {
            position = std::min(position + 1, pattern.size());
        }
        return 1;
    }

    // The least count of the quantifier after an atom (1 without one).
    std::size_t leastRepetitions() {
        if (position >= pattern.size()) {
            return 1;
        }
        std::size_t least = 1;
        const char quantifier = pattern[position];
        if (quantifier == '*' || quantifier == '?') {
            least = 0;
            ++position;
        } else if (quantifier == '+') {
            ++position;
        } else if (quantifier == '{') {
            std::size_t end = position + 1;
            while (end < pattern.size() && std::isdigit(static_cast<unsigned char>(pattern[end]))) {
                ++end;
            }
            // "{3}", "{3,}" and "{3,5}" all yield 3, while "{,5}" has no digit in front and is
            // left to be read as characters.
            const bool counted =
                end > position + 1 && end < pattern.size() && (pattern[end] == '}' || pattern[end] == ',');
            const std::size_t close = pattern.find('}', end);
            if (!counted || close == std::string::npos) {
                return 1;  // a "{" that is no quantifier is itself a character
            }
            // At most nine digits are converted, so stoull cannot overflow; a longer count is cut
            // to its first nine digits, which only makes the result smaller.
            least = saturated(std::stoull(pattern.substr(position + 1, std::min<std::size_t>(end - position - 1, 9))));
            position = close + 1;
        } else {
            return 1;
        }
        // Left unread, this mark would count as an atom of its own and make "a*?" one character
        // long instead of none.
        if (position < pattern.size() && (pattern[position] == '?' || pattern[position] == '+')) {
            ++position;  // lazy or possessive
        }
        return least;
    }

    // Only a reference: the pattern must outlive the reader.
    const std::string& pattern;
    std::size_t position = 0;
};

}  // namespace

std::size_t shortestAcceptedKey(const std::string& pattern) {
    if (pattern.find("(?x") != std::string::npos) {
        return 0;  // blanks in free-spacing mode match nothing
    }
    ShortestKey reader(pattern);
    std::size_t shortest = reader.alternatives();
    return shortest;
}

bool acceptsOnlyRefusedKeys(const std::string& pattern) {
    try {
        const navu::plugin2::rules::CompetencePattern compiled(pattern);
    } catch (const std::exception&) {
        return false;
    }
    // The length read off the text is not enough by itself; the search for an accepted key must
    // come back empty too.
    return shortestAcceptedKey(pattern) > navu::plugin2::rules::kMaxServiceKeyLength &&
           !keyAcceptedBy(pattern).has_value();
}

std::optional<std::string> keyThatExhaustsTheCheck(const std::string& pattern) {
    try {
        const navu::plugin2::rules::CompetencePattern compiled(pattern);
        const std::string literal = literalBeginning(pattern);
        // Common key characters, joined by those of a sample key so that the run also suits
        // patterns with a narrower alphabet. The set drops duplicates, so no filler is tried
        // twice.
        std::set<char> fillers = {'a', 'x', '1', '_', '-'};
        for (const char character : sampleKey(pattern)) {
            fillers.insert(character);
        }
        for (const char filler : fillers) {
            // PluginDiagnosis::checkServices takes the key apart by this layout (beginning, run of
            // one character, one last character), so a change here needs one there.
            const std::string key = literal + std::string(kRunLength, filler) + kRefusedEnd;
            // Only giving up counts; a key that is plainly accepted or refused leads on to the
            // next filler.
            if (compiled.check(key) == navu::plugin2::rules::CompetenceOutcome::abandoned) {
                return key;
            }
        }
    } catch (const std::exception&) {
        // A pattern that does not compile is reported as such by the doctor.
    }
    return std::nullopt;
}

}  // namespace navu::cli
