// The DLL the unresolved test library imports from on Windows. It is built
// into a directory of its own, where the loader never looks.
extern "C" __declspec(dllexport) int navu_toolkit_test_missing() {
    return 0;
}
