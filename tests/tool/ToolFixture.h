#pragma once

#include <string>

namespace tooltest {

// The path of the fixture plugin `fileStem` ("checkFixtureGood") as the tool's
// test tree built it.
inline std::string toolFixture(const std::string& fileStem) {
    return std::string(NAVU_TOOL_FIXTURE_DIR) + "/" + fileStem + ".dll";
}

}  // namespace tooltest
