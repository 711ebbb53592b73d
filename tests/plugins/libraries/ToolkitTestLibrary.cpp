// A library that loads cleanly and exports C functions: one answer, and
// others whose names are as long as a symbol cache entry holds in place, one
// byte longer and far longer.
#define NAVU_TOOLKIT_TEST_EXPORT extern "C" __attribute__((visibility("default")))

NAVU_TOOLKIT_TEST_EXPORT int navu_toolkit_test_answer() {
    return 42;
}

NAVU_TOOLKIT_TEST_EXPORT int navu_toolkit_test_answer_forty_bytes_abc() {
    return 40;
}

NAVU_TOOLKIT_TEST_EXPORT int navu_toolkit_test_answer_forty_bytes_abcd() {
    return 41;
}

NAVU_TOOLKIT_TEST_EXPORT int navu_toolkit_test_answer_with_a_name_longer_than_forty_bytes() {
    return 60;
}
