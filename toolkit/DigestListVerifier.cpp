/*
 * Decides whether a library file may be loaded by comparing its SHA-256 with the entry for it in a
 * text list. verify reduces the finding of check to yes or no; check first turns the path into a
 * key below the plugin directory, then takes the parsed list from currentList, and hashes the file
 * only once its key is found. readList and parseLine turn the text into a map from comparable path
 * to digest, and one bad line makes the whole list unusable. Threads share only the last parsed
 * list, whose pointer the mutex guards.
 */
#include "toolkit/DigestListVerifier.h"

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>

#include "toolkit/Logger.h"
#include "toolkit/detail/PathComparison.h"
#include "toolkit/detail/Sha256.h"

namespace navu::tools {

namespace {

using detail::Sha256Digest;

// A list of a few thousand plugins has some hundred kilobytes; a larger file
// is no list of plugin digests.
constexpr std::uint64_t kListSizeAtMost = std::uint64_t{16} << 20;

// Gives -1 for a character that is no hex digit, so callers must test the sign before shifting.
// Example: 'c' is 'c' - 'a' + 10 = 12.
int hexValue(char digit) {
    if (digit >= '0' && digit <= '9') {
        return digit - '0';
    }
    if (digit >= 'a' && digit <= 'f') {
        return digit - 'a' + 10;
    }
    if (digit >= 'A' && digit <= 'F') {
        return digit - 'A' + 10;
    }
    return -1;
}

std::string hexText(const Sha256Digest& digest) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (const std::uint8_t byte : digest) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0xf];
    }
    return text;
}

// sha256sum escapes a name holding a backslash, a newline or a carriage
// return, and then begins the line with a backslash.
bool unescapeName(std::string& name) {
    // The result is built apart, so `name` stays as it was when an escape is malformed.
    std::string plain;
    for (std::size_t index = 0; index < name.size(); ++index) {
        if (name[index] != '\\') {
            plain += name[index];
            continue;
        }
        // Stepping onto the escaped character consumes the pair, so two backslashes followed by n
        // give one backslash and the letter n, not a newline. A backslash at the very end has no
        // partner and fails.
        if (++index == name.size()) {
            return false;
        }
        switch (name[index]) {
            case '\\':
                plain += '\\';
                break;
            case 'n':
                plain += '\n';
                break;
            case 'r':
                plain += '\r';
                break;
            default:
                return false;
        }
    }
    name = std::move(plain);
    return true;
}

// One line as sha256sum writes it: the digest and the name; false for any other line.
bool parseLine(std::string line, Sha256Digest& digest, std::string& name) {
    // The marker must go before the fixed offsets below apply, since it shifts the digest by one.
    const bool escaped = !line.empty() && line[0] == '\\';
    if (escaped) {
        line.erase(0, 1);
    }
    // 64 digits, two separator characters and at least one character of name make 67. An empty
    // line fails here too. The length is tested first, which keeps the indexing in range.
    if (line.size() < 67 || line[64] != ' ' || (line[65] != ' ' && line[65] != '*')) {
        return false;
    }
    for (std::size_t byte = 0; byte < digest.size(); ++byte) {
        const int high = hexValue(line[2 * byte]);
        const int low = hexValue(line[2 * byte + 1]);
        if (high < 0 || low < 0) {
            return false;
        }
        // Two digits make one byte: "a7" gives 10 << 4 | 7 = 167.
        digest[byte] = static_cast<std::uint8_t>(high << 4 | low);
    }
    name = line.substr(66);
    if (escaped && !unescapeName(name)) {
        return false;
    }
    if (name.compare(0, 2, "./") == 0) {
        name.erase(0, 2);
    }
    // A name that was only "./" is empty by now and is rejected.
    return !name.empty();
}

}  // namespace

// One parsed state of the list file. It is filled before it is published and is const afterwards,
// so a check can go on using it without the lock while another thread replaces it.
struct DigestListVerifier::List {
    std::optional<FileIdentity> identity;
    std::unordered_map<std::string, Sha256Digest> digests;
    // Why the list is unusable; empty when it is usable.
    std::string problem;
};

namespace {

// Fills `digests` or sets `problem`. After a problem `digests` may hold the lines read so far, so
// callers must look at `problem` first.
void readList(const ReadOnlyFile& file, const std::string& listPath,
              std::unordered_map<std::string, Sha256Digest>& digests, std::string& problem) {
    std::string text;
    char buffer[65536];
    std::string error;
    // The text read so far is also the next offset; 0 means the end of the file, a negative count
    // an error.
    for (std::int64_t count; (count = file.read(text.size(), buffer, sizeof buffer, error)) != 0;) {
        if (count < 0) {
            problem = "Die Liste vertrauenswuerdiger Pruefsummen " + listPath + " kann nicht gelesen werden: " + error;
            return;
        }
        text.append(buffer, static_cast<std::size_t>(count));
        // Tested after each block, so a growing file cannot fill memory; exactly 16 MiB still
        // passes.
        if (text.size() > kListSizeAtMost) {
            problem = "Die Liste vertrauenswuerdiger Pruefsummen " + listPath + " ist groesser als 16 MiB";
            return;
        }
    }
    std::size_t lineNumber = 0;
    // A final newline adds no empty line: for "x\n" `start` becomes 2, the size, and the loop
    // ends. Without one, the last line runs to the end of the text.
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        // A list edited on Windows ends its lines so.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        Sha256Digest digest{};
        std::string name;
        if (!parseLine(line, digest, name)) {
            problem = "Die Liste vertrauenswuerdiger Pruefsummen " + listPath + " hat in Zeile " +
                      std::to_string(lineNumber) + " keine Zeile im Format von sha256sum: \"" + line + "\"";
            return;
        }
        // emplace keeps the first entry. Repeating a name with the same digest is harmless, but
        // two digests for one key would leave open which counts, so the list is refused.
        const auto [place, inserted] = digests.emplace(detail::comparablePath(name), digest);
        if (!inserted && place->second != digest) {
            problem = "Die Liste vertrauenswuerdiger Pruefsummen " + listPath + " nennt " + name +
                      " mit zwei verschiedenen Pruefsummen (Zeile " + std::to_string(lineNumber) + ")";
            return;
        }
    }
    if (digests.empty()) {
        problem = "Die Liste vertrauenswuerdiger Pruefsummen " + listPath + " ist leer";
    }
}

}  // namespace

DigestListVerifier::DigestListVerifier(std::string listPath, std::string pluginDirectory)
    : listPath(std::move(listPath)), comparableDirectory(detail::comparablePath(std::move(pluginDirectory))) {
    // check expects the separator right after the directory, so "/p/" has to become "/p".
    while (comparableDirectory.size() > 1 && comparableDirectory.back() == '/') {
        comparableDirectory.pop_back();
    }
}

DigestListVerifier::~DigestListVerifier() = default;

const std::string& DigestListVerifier::getListPath() const {
    return listPath;
}

// Returns the cached list while the file's identity is unchanged, otherwise reads it anew. The
// lock is not held while reading or logging, so two threads may both read the list; the one that
// stores last sets the cache.
std::shared_ptr<const DigestListVerifier::List> DigestListVerifier::currentList() const {
    const ReadOnlyFile file(listPath);
    // Taken before the content is read: if the file changes meanwhile, the stored identity is the
    // older one and the next call reads again.
    const std::optional<FileIdentity> identity = file.identity();
    {
        const std::lock_guard<std::mutex> lock(mutex);
        // Two empty optionals compare equal, so the test of `identity` keeps a list that could not
        // be opened from being served from the cache; it is tried and logged again at each check.
        // A malformed list is cached with its problem.
        if (list != nullptr && identity && list->identity == identity) {
            return list;
        }
    }
    auto fresh = std::make_shared<List>();
    fresh->identity = identity;
    if (!identity) {
        fresh->problem = "Die Liste vertrauenswuerdiger Pruefsummen " + listPath + " kann nicht geoeffnet werden";
    } else {
        readList(file, listPath, fresh->digests, fresh->problem);
    }
    if (!fresh->problem.empty()) {
        Logger* logger = Logger::getInstance("navu.tools");
        if (logger->isEnabled(NAVU_LOG_ERROR)) {
            logger->log("DigestListVerifier  " + fresh->problem + ": keine Bibliothek wird geladen", NAVU_LOG_ERROR);
        }
    }
    const std::lock_guard<std::mutex> lock(mutex);
    // An unusable list replaces a usable one too; there is no falling back to the earlier digests.
    list = std::move(fresh);
    return list;
}

DigestListVerifier::Finding DigestListVerifier::check(const std::string& path, const ReadOnlyFile& file) const {
    const std::string comparable = detail::comparablePath(path);
    // With the directory "/p", "/p/a" passes, "/p/" has nothing below it, and "/pq/a" fails
    // because its character at index 2 is not '/'. The size test comes first and keeps that index
    // in range.
    if (comparable.size() <= comparableDirectory.size() + 1 ||
        comparable.compare(0, comparableDirectory.size(), comparableDirectory) != 0 ||
        comparable[comparableDirectory.size()] != '/') {
        return Finding{Verdict::outsideDirectory, "Die Datei liegt nicht im Pluginverzeichnis " + comparableDirectory};
    }
    const std::string key = comparable.substr(comparableDirectory.size() + 1);
    // Named as spelled, with '/' as the list has it.
    std::string below = path.substr(comparableDirectory.size() + 1);
    for (char& character : below) {
        character = character == '\\' ? '/' : character;
    }
    const std::shared_ptr<const List> digests = currentList();
    if (!digests->problem.empty()) {
        return Finding{Verdict::listUnusable, digests->problem};
    }
    const auto listed = digests->digests.find(key);
    if (listed == digests->digests.end()) {
        return Finding{Verdict::notListed,
                       "Die Datei " + below + " steht nicht in der Liste vertrauenswuerdiger Pruefsummen " + listPath};
    }
    Sha256Digest digest{};
    std::string error;
    // Hashes the file the caller already opened; the path is not opened again.
    if (!detail::sha256OfFile(file, digest, error)) {
        return Finding{Verdict::unreadable, "Die Datei kann nicht gelesen werden: " + error};
    }
    if (digest != listed->second) {
        return Finding{Verdict::digestDiffers, "Die SHA-256-Pruefsumme der Datei " + below + " (" + hexText(digest) +
                                                   ") weicht von der Liste " + listPath + " ab (" +
                                                   hexText(listed->second) + ")"};
    }
    return Finding{Verdict::matching, std::string()};
}

// `refusal` is set only when the result is false; on success it keeps its old content.
bool DigestListVerifier::verify(const std::string& path, const ReadOnlyFile& file, std::string& refusal) const {
    Finding finding = check(path, file);
    if (finding.verdict == Verdict::matching) {
        return true;
    }
    refusal = std::move(finding.reason);
    return false;
}

}  // namespace navu::tools
