// A library that calls a function it does not define. On ELF systems no
// library defines it: the library loads lazily, but not when every symbol
// must be resolved at load time. A DLL cannot be linked that way; there the
// function comes from a DLL kept off the loader's search path, so the import
// cannot be resolved at load.
extern "C" int navu_toolkit_test_missing();

extern "C" __attribute__((visibility("default"))) int navu_toolkit_test_calls_missing() {
    return navu_toolkit_test_missing();
}
