/*
 * Turns the flat text of a data string into nested elements in one recursive pass. The list and
 * value readers share a position that only moves forward, and a separator byte is judged against
 * the current level: the same level ends an element, one level deeper opens a region, a higher
 * level ends the list. The keyed reader builds on that tree and flattens a level-0 region into a
 * key and its values.
 */
#include "tools/DataStringTree.h"

#include <cstddef>

namespace navu::tool {

namespace {

constexpr int kDeepestLevel = 3;

// The level of a separator byte, or -1 for a text byte.
int separatorLevel(char byte) {
    const auto value = static_cast<unsigned char>(byte);
    // 0x1C gives 0, 0x1D gives 1, and so on up to 3 for 0x1F.
    return value >= 0x1C && value <= 0x1F ? value - 0x1C : -1;
}

class TreeParser {
public:
    explicit TreeParser(const std::string& text) : text(text) {}

    std::vector<DataStringElement> parse() {
        // Without this skip a leading 0x1C would yield an empty first element.
        if (!text.empty() && separatorLevel(text[0]) == 0) {
            ++position;
        }
        return parseList(0);
    }

private:
    // The elements of a list at `level` whose opening has been read, up to the
    // separator of a higher level that ends the region holding it.
    std::vector<DataStringElement> parseList(int level) {
        std::vector<DataStringElement> elements;
        while (position < text.size()) {
            const int separator = separatorLevel(text[position]);
            // Left unread so that the enclosing lists see it too: 0x1C inside a level-2 list ends
            // that list and the level-1 list, and is consumed at level 0.
            if (separator >= 0 && separator < level) {
                break;
            }
            DataStringElement element;
            if (separator == level + 1 && level < kDeepestLevel) {
                ++position;
                element.isRegion = true;
                element.children = parseList(level + 1);
            } else if (separator != level) {
                element.value = readValue(level);
            }
            // A separator closes the element before it: a, 0x1C, 0x1C, b gives a, an empty value
            // and b, while a trailing separator adds nothing.
            if (position < text.size() && separatorLevel(text[position]) == level) {
                ++position;
            }
            elements.push_back(std::move(element));
        }
        return elements;
    }

    std::string readValue(int level) {
        const std::size_t begin = position;
        while (position < text.size()) {
            const int separator = separatorLevel(text[position]);
            // The byte that opens a region also ends a value, so at level 0 the text a, 0x1D, b
            // gives the value a and then a region holding b.
            if (separator >= 0 && separator <= level + 1) {
                break;
            }
            ++position;
        }
        return text.substr(begin, position - begin);
    }

    // Held by reference, so the text must outlive the parser.
    const std::string& text;
    std::size_t position = 0;
};

void collectValues(const std::vector<DataStringElement>& elements, std::vector<std::string>& values) {
    for (const DataStringElement& element : elements) {
        if (element.isRegion) {
            collectValues(element.children, values);
        } else {
            values.push_back(element.value);
        }
    }
}

}  // namespace

std::vector<DataStringElement> parseDataStringTree(const std::string& text) {
    return TreeParser(text).parse();
}

std::vector<std::pair<std::string, std::vector<std::string>>> readKeyedEntries(const std::string& text) {
    std::vector<std::pair<std::string, std::vector<std::string>>> entries;
    for (const DataStringElement& element : parseDataStringTree(text)) {
        if (!element.isRegion) {
            continue;
        }
        std::vector<std::string> values;
        collectValues(element.children, values);
        // A region without values has no key to offer and is dropped.
        if (values.empty()) {
            continue;
        }
        std::string key = std::move(values.front());
        values.erase(values.begin());
        entries.emplace_back(std::move(key), std::move(values));
    }
    return entries;
}

}  // namespace navu::tool
