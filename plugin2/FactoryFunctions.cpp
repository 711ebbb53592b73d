#include "plugin2/iface/FactoryFunctions.h"

#include "plugin2/iface/IControlData2.h"
#include "plugin2/iface/IFileSystemObject.h"
#include "plugin2/iface/IFileSystemPath.h"
#include "plugin2/iface/ISettings.h"
#include "toolkit/FileSystemObject.h"
#include "toolkit/FileSystemPath.h"
#include "toolkit/NavuSettings.h"
#include "toolkit/ProgressCallback.h"

namespace navu::plugin2::iface {

namespace {

// The objects are allocated here, in this library, as the callers expect;
// they are deleted through their virtual destructors, wherever that happens.

ISettings* createSettings() {
    return new navu::tools::NavuSettings();
}

IFileSystemPath* createFileSystemPath() {
    return new navu::tools::FileSystemPath();
}

IFileSystemObject* createFileSystemObject() {
    return new navu::tools::FileSystemObject();
}

navu::tools::ProgressCallback* createProgressCallback() {
    return new navu::tools::ProgressCallback();
}

const IControlData2* castToControlData2(const IControlData* controlData) {
    return dynamic_cast<const IControlData2*>(controlData);
}

// Converting between function pointer types and back is exact, and the
// generic type void (*)() is the one the compiler accepts as matching all.
template <typename Function>
GenericFactoryFunction toGeneric(Function function) {
    return reinterpret_cast<GenericFactoryFunction>(function);
}

template <typename Function>
Function fromGeneric(GenericFactoryFunction function) {
    return reinterpret_cast<Function>(function);
}

}  // namespace

GenericFactoryFunction getFactoryFuncById(unsigned int id) {
    switch (id) {
        case 1:
            return toGeneric(&createSettings);
        case 2:
            return toGeneric(&createFileSystemPath);
        case 3:
            return toGeneric(&createFileSystemObject);
        case 4:
            return toGeneric(&createProgressCallback);
        case 5:
            return toGeneric(&castToControlData2);
        default:
            return nullptr;
    }
}

ISettings* (*ISettings::getFactoryFunc())() {
    return fromGeneric<ISettings* (*)()>(getFactoryFuncById(1));
}

IFileSystemPath* (*IFileSystemPath::getFactoryFunc())() {
    return fromGeneric<IFileSystemPath* (*)()>(getFactoryFuncById(2));
}

IFileSystemObject* (*IFileSystemObject::getFactoryFunc())() {
    return fromGeneric<IFileSystemObject* (*)()>(getFactoryFuncById(3));
}

const IControlData2* (*IControlData2::getCastFunc())(const IControlData*) {
    return fromGeneric<const IControlData2* (*)(const IControlData*)>(getFactoryFuncById(5));
}

}  // namespace navu::plugin2::iface
