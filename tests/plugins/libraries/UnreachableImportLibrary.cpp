// The library the unresolved test library imports from on Windows, and the
// dependency the missing-dependency test library needs on ELF systems. It is
// built into a directory of its own, where the loader never looks.
#if defined(_WIN32)
#define NAVU_TEST_EXPORT __declspec(dllexport)
#else
#define NAVU_TEST_EXPORT __attribute__((visibility("default")))
#endif

extern "C" NAVU_TEST_EXPORT int navu_toolkit_test_missing() {
    return 0;
}
