// A library built like a plugin (hidden visibility, loaded with local
// symbols) that makes control data objects, so that tests can cast objects
// whose classes and type information live in another module.
#include "plugin2/iface/PluginEntryPoints.h"
#include "tests/iface/ControlDataStub.h"

NAVU_PLUGIN_EXPORT navu::plugin2::iface::IControlData2* navu_test_create_control_data2() {
    return new ifacetest::ControlData2();
}

NAVU_PLUGIN_EXPORT navu::plugin2::iface::IControlData* navu_test_create_plain_control_data() {
    return new ifacetest::PlainControlData();
}
