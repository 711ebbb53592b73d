// The slot order of the interfaces is a contract with separately built
// plugins. This test reads the vtable positions the compiler gave the
// operations and compares them with the catalogue's counts.
#include <cstddef>
#include <cstring>

#include <gtest/gtest.h>

#include "plugin2/RegexService.h"
#include "plugin2/iface/IControlData.h"
#include "plugin2/iface/IControlData2.h"
#include "plugin2/iface/IDosnarData.h"
#include "plugin2/iface/IDosnarDataProcessingService.h"
#include "plugin2/iface/IFehlertextService.h"
#include "plugin2/iface/IFileSystemObject.h"
#include "plugin2/iface/IFileSystemPath.h"
#include "plugin2/iface/IFinanzamtsdatenService.h"
#include "plugin2/iface/ILogger.h"
#include "plugin2/iface/INavuFormatierung.h"
#include "plugin2/iface/INavuPruefziffernverfahrenDefinition.h"
#include "plugin2/iface/INutzdatenblock.h"
#include "plugin2/iface/IPlugin.h"
#include "plugin2/iface/IPluginV2.h"
#include "plugin2/iface/IPrintDaten.h"
#include "plugin2/iface/IPrintDatenIterator.h"
#include "plugin2/iface/IPrintIdentifier.h"
#include "plugin2/iface/IPrintService.h"
#include "plugin2/iface/IProcessingInfoService.h"
#include "plugin2/iface/IRegexPluginService.h"
#include "plugin2/iface/ISchemaResolverService.h"
#include "plugin2/iface/ISelectListService.h"
#include "plugin2/iface/IService.h"
#include "plugin2/iface/ISettings.h"
#include "plugin2/sdk/RegexServiceSlots.h"

// The Itanium C++ ABI encodes a pointer to a virtual member function as 1 plus
// the byte offset of its vtable entry; the ARM variant encodes it otherwise.
#if defined(__GNUC__) && !defined(__arm__) && !defined(__aarch64__)

namespace {

using namespace navu::plugin2::iface;

// Adds one operation after all of Interface's: its entry number is the
// number of vtable entries Interface has.
template <typename Interface>
struct SlotProbe : Interface {
    // Overrides nothing inherited as long as Interface declares no probe of its own with this
    // signature, so the compiler appends it behind the last inherited entry. The struct stays
    // abstract and is never created; taking the member's address is enough.
    virtual void probe() = 0;
};

// The function must be virtual: for any other member function the first word is a code address and
// the result would be meaningless. With 8-byte pointers entry 2 is stored as 1 + 2 * 8 = 17, and
// (17 - 1) / 8 gives 2 again.
template <typename MemberFunction>
std::size_t vtableEntryOf(MemberFunction function) {
    // A pointer to member function is two words here, the encoded entry and an adjustment of the
    // object pointer. The check stops the build before the copy below could read past or short of
    // the argument.
    static_assert(sizeof(MemberFunction) == 2 * sizeof(std::ptrdiff_t), "not an Itanium member function pointer");
    std::ptrdiff_t words[2];
    // No cast leads from a pointer to member function to an integer, so the bytes are copied.
    std::memcpy(words, &function, sizeof words);
    return static_cast<std::size_t>(words[0] - 1) / sizeof(void*);
}

// Both figures count vtable entries from zero, not catalogue slots, so a virtual destructor weighs
// two in them.
struct MeasuredLayout {
    std::size_t firstAddedEntry;
    std::size_t entryCount;
};

// Interface has to be named by the caller, as it cannot be deduced for the probe. Pass the
// operation that the interface declares first itself: the address of an inherited operation has
// the base's type and gives a position inside the base's part.
template <typename Interface, typename MemberFunction>
MeasuredLayout measure(MemberFunction firstAddedOperation) {
    return {vtableEntryOf(firstAddedOperation), vtableEntryOf(&SlotProbe<Interface>::probe)};
}

struct CatalogueEntry {
    const char* name;
    // Counts the interface's own operations without the destructor. IControlData has 63 of them
    // and 64 slots; IControlData2 adds 2 to these and reaches 66.
    std::size_t adds;
    // Virtual slots as the catalogue counts them: a destructor is one slot.
    std::size_t slots;
    // Decides whether one more entry than slots is expected. IPrintIdentifier is the row with
    // false: its 4 slots are also its 4 entries.
    bool hasVirtualDestructor;
    MeasuredLayout measured;
};

// Both figures are needed. The entry count notices an operation added or removed anywhere in the
// chain of bases, the first added entry notices that the interface's own operations no longer
// start right behind those of its base.
TEST(InterfaceSlots, everyInterfaceAddsItsOperationsRightAfterItsBase) {
    // A new operation at the end of an interface raises adds and slots of its row, and slots alone
    // in the rows of the interfaces derived from it.
    const CatalogueEntry catalogue[] = {
        {"ISettings", 4, 5, true, measure<ISettings>(&ISettings::basisHomeDir)},
        {"IFileSystemPath", 18, 19, true, measure<IFileSystemPath>(&IFileSystemPath::setPath)},
        {"IFileSystemObject", 20, 21, true, measure<IFileSystemObject>(&IFileSystemObject::setPath)},
        {"IControlData", 63, 64, true, measure<IControlData>(&IControlData::getVerfahren)},
        {"IControlData2", 2, 66, true, measure<IControlData2>(&IControlData2::getUebermittlungsZeitpunkt)},
        {"IService", 1, 2, true, measure<IService>(&IService::isAvailable)},
        {"IRegexPluginService", 2, 4, true, measure<IRegexPluginService>(&IRegexPluginService::getSystemCheckInfo)},
        {"IDosnarDataProcessingService", 5, 9, true,
         measure<IDosnarDataProcessingService>(&IDosnarDataProcessingService::getDatenArten)},
        {"IFehlertextService", 2, 6, true, measure<IFehlertextService>(&IFehlertextService::hasFehlertext)},
        {"INavuFormatierung", 8, 9, true, measure<INavuFormatierung>(&INavuFormatierung::formatGanzzahl)},
        {"INavuPruefziffernverfahrenDefinition", 3, 4, true,
         measure<INavuPruefziffernverfahrenDefinition>(&INavuPruefziffernverfahrenDefinition::getVerfahrensName)},
        {"IFinanzamtsdatenService", 18, 22, true,
         measure<IFinanzamtsdatenService>(&IFinanzamtsdatenService::getFinanzamtsnummern)},
        {"IDosnarData", 13, 14, true, measure<IDosnarData>(&IDosnarData::getControlData)},
        {"INutzdatenblock", 1, 2, true, measure<INutzdatenblock>(&INutzdatenblock::getNutzdaten)},
        {"IPrintIdentifier", 4, 4, false, measure<IPrintIdentifier>(&IPrintIdentifier::getKennung)},
        {"IPrintDatenIterator", 4, 5, true, measure<IPrintDatenIterator>(&IPrintDatenIterator::hasNext)},
        {"IPrintDaten", 21, 22, true, measure<IPrintDaten>(&IPrintDaten::createIterator)},
        {"IPrintService", 2, 3, true, measure<IPrintService>(&IPrintService::drucke)},
        {"IProcessingInfoService", 1, 5, true,
         measure<IProcessingInfoService>(&IProcessingInfoService::getProcessingValues)},
        {"ISchemaResolverService", 5, 9, true, measure<ISchemaResolverService>(&ISchemaResolverService::getVersionen)},
        {"ISelectListService", 1, 5, true, measure<ISelectListService>(&ISelectListService::getEntries)},
        {"ILogger", 2, 3, true, measure<ILogger>(&ILogger::log)},
        {"IPlugin", 10, 11, true, measure<IPlugin>(&IPlugin::getVersion)},
        {"IPluginV2", 2, 13, true, measure<IPluginV2>(&IPluginV2::setVersion)},
    };
    for (const CatalogueEntry& entry : catalogue) {
        // A virtual destructor takes two vtable entries (complete and deleting).
        const std::size_t expectedEntries = entry.slots + (entry.hasVirtualDestructor ? 1 : 0);
        EXPECT_EQ(entry.measured.entryCount, expectedEntries) << entry.name;
        // For IControlData2, 66 slots make 67 entries, so its first own operation is expected at
        // 67 - 2 = 65, right behind the entries 0 to 64 of its base.
        EXPECT_EQ(entry.measured.firstAddedEntry, expectedEntries - entry.adds) << entry.name;
    }
}

// Plugins built on the SDK call the host's RegexService through the SDK's
// declaration of its slots.
TEST(InterfaceSlots, theSdkDeclaresTheSlotsOfTheHostsRegexService) {
    using navu::plugin2::RegexService;
    using navu::plugin2::sdk::RegexServiceSlots;
    EXPECT_EQ(vtableEntryOf(&RegexServiceSlots::getInfos), vtableEntryOf(&RegexService::getInfos));
    EXPECT_EQ(vtableEntryOf(&SlotProbe<RegexServiceSlots>::probe), vtableEntryOf(&SlotProbe<RegexService>::probe));
}

}  // namespace

#endif
