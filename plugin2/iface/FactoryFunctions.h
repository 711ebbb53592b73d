#pragma once

#include "plugin2/iface/InterfaceVisibility.h"

namespace navu::plugin2::iface {

// The generic type of the functions getFactoryFuncById hands out; the caller
// converts it to the type of the id before calling it.
using GenericFactoryFunction = void (*)();

// The function with number `id`; null for an id other than 1 to 5. Each
// creating function returns a new object on every call, which the caller
// owns and deletes through its virtual destructor.
//   1  ISettings* ()        a new toolkit NavuSettings
//   2  IFileSystemPath* ()  a new, empty toolkit FileSystemPath
//   3  IFileSystemObject* () a new toolkit FileSystemObject with an empty path
//   4  navu::tools::ProgressCallback* ()  a new toolkit ProgressCallback
//   5  const IControlData2* (const IControlData*)  the argument as IControlData2,
//      or null when it is none (also for null)
NAVU_IFACE_API GenericFactoryFunction getFactoryFuncById(unsigned int id);

}  // namespace navu::plugin2::iface
