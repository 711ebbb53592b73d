#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "plugin2/sdk/SystemCheckInfo.h"

using navu::plugin2::sdk::systemCheckInfo;

namespace {

using Entries = std::vector<std::pair<std::string, std::vector<std::string>>>;

// FS and GS spelled out, so that the expected texts read like the format.
std::string bytes(const std::string& notation) {
    std::string text;
    for (char character : notation) {
        text += character == '|' ? '\x1c' : character == '/' ? '\x1d' : character;
    }
    return text;
}

TEST(SystemCheckInfo, WritesEachKeyOnceInByteOrderWithItsValues) {
    EXPECT_EQ(systemCheckInfo({{"Formular", {"USt"}}, {"Jahre", {"2024", "2025"}}}),
              bytes("|/Formular/USt/|/Jahre/2024/2025/|"));
    // Sorted as the host sorts, upper case before lower; the later entry of a
    // key replaces the earlier one, as it does when the host reads the text.
    EXPECT_EQ(systemCheckInfo({{"b", {"1"}}, {"Stand", {"alt"}}, {"a", {}}, {"Stand", {"neu", ""}}}),
              bytes("|/Stand/neu//|/a/|/b/1/|"));
    EXPECT_EQ(systemCheckInfo({}), bytes("|"));
}

TEST(SystemCheckInfo, RefusesWhatTheHostWouldShowOtherwise) {
    const struct {
        Entries entries;
        std::string message;
    } cases[] = {
        {{{"Ort", {"Berlin, Mitte"}}},
         "systemCheckInfo: the value \"Berlin, Mitte\" of \"Ort\" holds \",\", which joins the values of a key"},
        {{{"Jahre", {"2025"}}, {"", {"x"}}}, "systemCheckInfo: an entry has an empty key"},
        {{{"Form\x1dular", {"USt"}}},
         "systemCheckInfo: the key \"Form\x1dular\" holds a separator byte (0x1C to 0x1F)"},
        {{{"Formular", {"U\x1fSt"}}}, "systemCheckInfo: a value of \"Formular\" holds a separator byte (0x1C to 0x1F)"},
        {{{"Formular", {"\x1c"}}}, "systemCheckInfo: a value of \"Formular\" holds a separator byte (0x1C to 0x1F)"},
    };
    for (const auto& refused : cases) {
        try {
            systemCheckInfo(refused.entries);
            ADD_FAILURE() << "accepted: " << refused.message;
        } catch (const std::invalid_argument& error) {
            EXPECT_EQ(error.what(), refused.message);
        }
    }
}

}  // namespace
