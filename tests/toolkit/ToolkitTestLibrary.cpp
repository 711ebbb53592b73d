// A library that loads cleanly and exports one C function.
extern "C" __attribute__((visibility("default"))) int navu_toolkit_test_answer() {
    return 42;
}
