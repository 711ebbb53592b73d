// A library that needs the search dependency, linked with the run path or
// needed name a test row gives.
extern "C" int navu_search_dependency();

extern "C" __attribute__((visibility("default"))) int navu_search_answer() {
    return navu_search_dependency() * 6;
}
