// A DLL that a plugin ships beside itself and imports from.
extern "C" __declspec(dllexport) const char* navu_test_helper_name() {
    return "helper";
}
