// A library that calls a function no library defines: it loads lazily, but
// not when every symbol must be resolved at load time.
extern "C" int navu_toolkit_test_missing();

extern "C" __attribute__((visibility("default"))) int navu_toolkit_test_calls_missing() {
    return navu_toolkit_test_missing();
}
