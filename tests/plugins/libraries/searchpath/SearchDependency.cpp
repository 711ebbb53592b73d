// The library the search path fixtures need. Built once where it belongs and
// once, with NAVU_PLANTED, as the copy a stranger plants where the loader
// must not look: its constructor leaves a mark in the current directory.
#ifdef NAVU_PLANTED
#include <cstdio>

namespace {

struct LeavesMark {
    LeavesMark() {
        if (std::FILE* mark = std::fopen("planted-constructor-ran", "w")) {
            std::fclose(mark);
        }
    }
} leavesMark;

}  // namespace
#endif

extern "C" __attribute__((visibility("default"))) int navu_search_dependency() {
    return 7;
}
