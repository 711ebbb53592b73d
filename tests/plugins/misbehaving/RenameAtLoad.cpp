// Renames the file NAVU_TEST_RENAME_FROM names to the path NAVU_TEST_RENAME_TO
// names when the loader runs this plugin's static constructors: a test that
// names this plugin's own path there has another build in its place by the
// end of the load. Once the file is renamed, the variables name nothing.

#include <cstdio>
#include <cstdlib>

namespace {

class RenameAtLoad {
public:
    RenameAtLoad() {
        const char* from = std::getenv("NAVU_TEST_RENAME_FROM");
        const char* to = std::getenv("NAVU_TEST_RENAME_TO");
        if (from != nullptr && to != nullptr) {
            std::rename(from, to);
        }
    }
} renameAtLoad;

}  // namespace
