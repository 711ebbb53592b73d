#pragma once

#include <string>
#include <vector>

namespace navu::util {

// A copy of `text` with each byte passed through the C runtime's tolower
// (under the default C locale only A to Z change).
std::string toLower(const std::string& text);

// Negative, 0 or positive as std::string::compare of the lower-cased texts.
int compareIgnoreCase(const std::string& first, const std::string& second);

// True when `text` ends with `suffix`, compared byte by byte and case-sensitive;
// an empty suffix always matches.
bool endsWith(const std::string& text, const std::string& suffix);

// True when `text` begins with `prefix`, compared like endsWith.
bool startsWith(const std::string& text, const std::string& prefix);

// True when `part` occurs anywhere in `text`, compared like endsWith; the
// empty part always occurs.
bool contains(const std::string& text, const std::string& part);

// The fields of `text` between any of the characters of `separators`; empty
// fields are kept, so there is always one field more than separators found.
std::vector<std::string> splitFields(const std::string& text, const std::string& separators);

// Plain decimal text, a leading "-" for negative values.
std::string toString(int value);
std::string toString(unsigned int value);

// "true", "yes", "ja", "ok", "1" give true and "false", "no", "nein", "0"
// give false, in any letter case and without blanks. Any other text throws
// boost::bad_lexical_cast.
bool toBoolean(const std::string& text);

// Decimal digits with an optional leading "+" or "-" and nothing else; a
// number outside the range of int throws boost::bad_lexical_cast, as does any
// other text.
int toInteger(const std::string& text);

// Decimal digits with an optional leading "+" or "-" and nothing else; a
// number above the range of unsigned int throws boost::bad_lexical_cast, as
// does a negative one and any other text. Zero read with a "-" is 0, as
// toInteger reads it.
unsigned int toSize(const std::string& text);

// The readers above, answering `defaultValue` for a text they do not accept.
bool toBoolean(const std::string& text, bool defaultValue);
int toInteger(const std::string& text, int defaultValue);
unsigned int toSize(const std::string& text, unsigned int defaultValue);

}  // namespace navu::util
