/*
 * Checks the numbered factory functions and the typed accessors that lead to the same functions.
 * The tests first settle which ids are valid and distinct, then call the functions behind them:
 * those that create an object, and the one that views control data as IControlData2. Two small
 * templates convert between the generic function pointer and a typed one. The cast is tried on
 * objects from this program and again on objects made in a library loaded at run time.
 */
#include "plugin2/iface/FactoryFunctions.h"

#include <climits>
#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "plugin2/iface/IControlData2.h"
#include "plugin2/iface/IFileSystemObject.h"
#include "plugin2/iface/IFileSystemPath.h"
#include "plugin2/iface/ISettings.h"
#include "tests/iface/ControlDataStub.h"
#include "toolkit/FileSystemObject.h"
#include "toolkit/FileSystemPath.h"
#include "toolkit/NavuSettings.h"
#include "toolkit/ProgressCallback.h"
#include "toolkit/SharedLib.h"

namespace {

using navu::plugin2::iface::GenericFactoryFunction;
using navu::plugin2::iface::getFactoryFuncById;
using navu::plugin2::iface::IControlData;
using navu::plugin2::iface::IControlData2;
using navu::plugin2::iface::IFileSystemObject;
using navu::plugin2::iface::IFileSystemPath;
using navu::plugin2::iface::ISettings;

// The id carries no type, so the caller must name the function's real signature; calling through a
// different function type is undefined behaviour.
template <typename Function>
Function functionOfId(unsigned int id) {
    return reinterpret_cast<Function>(getFactoryFuncById(id));
}

// The reverse conversion, so that a typed accessor's result can be compared with what
// getFactoryFuncById returns.
template <typename Function>
GenericFactoryFunction generic(Function function) {
    return reinterpret_cast<GenericFactoryFunction>(function);
}

TEST(FactoryFunctions, onlyIdsOneToFiveSelectAFunction) {
    for (unsigned int id : {1u, 2u, 3u, 4u, 5u}) {
        EXPECT_NE(getFactoryFuncById(id), nullptr) << "id " << id;
    }
    // 0 and 6 are the direct neighbours of the valid range, and UINT_MAX would turn into -1 if the
    // id were ever treated as an int.
    for (unsigned int id : {0u, 6u, 7u, 1000u, UINT_MAX}) {
        EXPECT_EQ(getFactoryFuncById(id), nullptr) << "id " << id;
    }
}

TEST(FactoryFunctions, idsSelectDistinctFunctions) {
    for (unsigned int first = 1; first <= 5; ++first) {
        // Starting at first + 1 visits each of the ten pairs once and never compares an id with
        // itself.
        for (unsigned int second = first + 1; second <= 5; ++second) {
            EXPECT_NE(getFactoryFuncById(first), getFactoryFuncById(second)) << first << " and " << second;
        }
    }
}

TEST(FactoryFunctions, typedAccessorsReturnTheFunctionsOfTheirIds) {
    // Id 4 is not in this list; the test of the creating functions reaches it by its number
    // instead.
    EXPECT_EQ(generic(ISettings::getFactoryFunc()), getFactoryFuncById(1));
    EXPECT_EQ(generic(IFileSystemPath::getFactoryFunc()), getFactoryFuncById(2));
    EXPECT_EQ(generic(IFileSystemObject::getFactoryFunc()), getFactoryFuncById(3));
    EXPECT_EQ(generic(IControlData2::getCastFunc()), getFactoryFuncById(5));
}

// Two calls of a creating function give two distinct objects of the toolkit
// class; the owner deletes them through the interface.
template <typename ToolkitClass, typename Interface>
void expectNewObjectPerCall(Interface* (*create)(), std::unique_ptr<Interface>& first,
                            std::unique_ptr<Interface>& second) {
    // A failed ASSERT returns from this helper only, and the calling test goes on. That is why the
    // callers check the second pointer again before they use it.
    ASSERT_NE(create, nullptr);
    first.reset(create());
    second.reset(create());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first.get(), second.get());
    EXPECT_NE(dynamic_cast<ToolkitClass*>(first.get()), nullptr);
    EXPECT_NE(dynamic_cast<ToolkitClass*>(second.get()), nullptr);
}

TEST(FactoryFunctions, creatingFunctionsMakeANewToolkitObjectPerCall) {
    std::unique_ptr<ISettings> settings[2];
    expectNewObjectPerCall<navu::tools::NavuSettings>(ISettings::getFactoryFunc(), settings[0], settings[1]);

    std::unique_ptr<IFileSystemPath> paths[2];
    expectNewObjectPerCall<navu::tools::FileSystemPath>(IFileSystemPath::getFactoryFunc(), paths[0], paths[1]);
    ASSERT_NE(paths[1], nullptr);
    // Changing the first object must not show in the second, which would happen if both shared
    // their state.
    paths[0]->setPath("geaendert");
    EXPECT_EQ(paths[1]->getPath(), "");

    std::unique_ptr<IFileSystemObject> objects[2];
    expectNewObjectPerCall<navu::tools::FileSystemObject>(IFileSystemObject::getFactoryFunc(), objects[0], objects[1]);
    ASSERT_NE(objects[1], nullptr);
    EXPECT_EQ(objects[1]->getPath(), "");

    using CreateProgressCallback = navu::tools::ProgressCallback* (*)();
    // Interface is deduced as ProgressCallback itself here, because the function of id 4 is given
    // a signature that returns the toolkit class.
    std::unique_ptr<navu::tools::ProgressCallback> callbacks[2];
    expectNewObjectPerCall<navu::tools::ProgressCallback>(functionOfId<CreateProgressCallback>(4), callbacks[0],
                                                          callbacks[1]);
    ASSERT_NE(callbacks[1], nullptr);
    callbacks[0]->reportProgress(50, "Pruefe");
    EXPECT_EQ(callbacks[1]->getPercent(), 0);
    EXPECT_EQ(callbacks[1]->getText(), "");
}

TEST(FactoryFunctions, castFunctionViewsControlDataAsControlData2OnlyWhenItIsOne) {
    const auto cast = IControlData2::getCastFunc();
    ASSERT_NE(cast, nullptr);

    const ifacetest::ControlData2 extended;
    // Passing the object as its base makes the function find out the dynamic type, as it has to
    // for control data it did not create.
    const IControlData& extendedAsBase = extended;
    EXPECT_EQ(cast(&extendedAsBase), static_cast<const IControlData2*>(&extended));

    const ifacetest::PlainControlData plain;
    EXPECT_EQ(cast(&plain), nullptr);

    // Null input gives a null result instead of a failure.
    EXPECT_EQ(cast(nullptr), nullptr);
}

// Copies the bytes of the address instead of casting it, since C++ does not guarantee a cast from
// an object pointer to a function pointer. This relies on both having the same size. A null
// address comes out as a null function, which the ASSERT_NE of the caller catches.
template <typename Function>
Function librarySymbol(const navu::tools::SharedLib& library, const std::string& name) {
    void* address = library.getSymbol(name);
    Function function = nullptr;
    std::memcpy(&function, &address, sizeof function);
    return function;
}

TEST(FactoryFunctions, castFunctionRecognisesControlDataMadeInAnotherLibrary) {
    // Declared before the objects it creates: locals are destroyed in reverse order, so the
    // library goes last. The path is joined from adjacent string literals, so NAVU_TEST_BINARY_DIR
    // must expand to a literal.
    navu::tools::SharedLib library(NAVU_TEST_BINARY_DIR "/ifaceControlData.dll", false);
    ASSERT_TRUE(library.load()) << library.getLastError();
    const auto createExtended = librarySymbol<IControlData2* (*)()>(library, "navu_test_create_control_data2");
    const auto createPlain = librarySymbol<IControlData* (*)()>(library, "navu_test_create_plain_control_data");
    ASSERT_NE(createExtended, nullptr);
    ASSERT_NE(createPlain, nullptr);

    // Released before the library is unloaded, which takes their code along.
    std::unique_ptr<IControlData2> extended(createExtended());
    std::unique_ptr<IControlData> plain(createPlain());
    // The object's type information comes from the library, while the cast runs outside it. A
    // comparison that relied only on both modules sharing one address for that information could
    // miss the match.
    const IControlData* extendedAsBase = extended.get();
    EXPECT_EQ(IControlData2::getCastFunc()(extendedAsBase), extended.get());
    EXPECT_EQ(IControlData2::getCastFunc()(plain.get()), nullptr);
}

}  // namespace
