/*
 * Converts service types to and from their names and tests raw numbers, with all three functions
 * expanding the same table, so a row added there reaches each of them.
 */
#include "plugin2/rules/ServiceTypeName.h"

namespace navu::plugin2 {

const char* rules::serviceTypeName(iface::PluginServiceType type) {
    switch (type) {
// The preprocessor turns the enumerator itself into the text, so renaming one also changes the
// printed name and the service map keys built from it.
#define NAVU_SERVICE_TYPE_NAME(enumerator, value, interface, shortName) \
    case iface::enumerator:                                             \
        return #enumerator;
        NAVU_PLUGIN_SERVICE_TYPES(NAVU_SERVICE_TYPE_NAME)
#undef NAVU_SERVICE_TYPE_NAME
    }
    return "UNBEKANNT";
}

// On false, the caller's type is left as it was.
bool rules::serviceTypeOfName(const std::string& name, iface::PluginServiceType& type) {
#define NAVU_SERVICE_TYPE_BY_NAME(enumerator, value, interface, shortName) \
    if (name == #enumerator) {                                             \
        type = iface::enumerator;                                          \
        return true;                                                       \
    }
    NAVU_PLUGIN_SERVICE_TYPES(NAVU_SERVICE_TYPE_BY_NAME)
#undef NAVU_SERVICE_TYPE_BY_NAME
    return false;
}

bool rules::namesServiceType(std::int32_t value) {
    switch (value) {
// Each row adds only a case label, and all labels share the one return below.
#define NAVU_SERVICE_TYPE_CASE(enumerator, value, interface, shortName) case iface::enumerator:
        NAVU_PLUGIN_SERVICE_TYPES(NAVU_SERVICE_TYPE_CASE)
#undef NAVU_SERVICE_TYPE_CASE
        return true;
    }
    return false;
}

}  // namespace navu::plugin2
