#pragma once

#include <optional>
#include <string>

#include "toolkit/FileIdentity.h"

namespace navu::tools::detail {

// A library file opened and checked before the dynamic loader is given its
// path. The loader trusts the program headers and dynamic entries of an ELF
// file blindly: a file cut short, zero-filled by a lost write or crafted
// kills the process inside the loader, and a FIFO blocks it for ever. The
// file is opened without blocking and stays open while the check lives, so
// that `isStillAt` can tell after the load whether the loader read the file
// that was checked.
class ElfFileCheck {
public:
    explicit ElfFileCheck(const std::string& path);
    ~ElfFileCheck();
    ElfFileCheck(const ElfFileCheck&) = delete;
    ElfFileCheck& operator=(const ElfFileCheck&) = delete;

    // Why the file must not be loaded; empty when the loader may have it.
    // A file that cannot be opened and an ELF file of another class or byte
    // order than the host's pass: the loader gives its own reason for them.
    const std::string& getRefusal() const;
    // The identity of the opened file when it was checked; empty when it
    // could not be opened.
    const std::optional<FileIdentity>& getIdentity() const;
    // Whether `path` still names the checked file, unchanged.
    bool isStillAt(const std::string& path) const;
    // The open file's descriptor; -1 when it could not be opened.
    int getDescriptor() const;
    // Hands the descriptor over to the caller, who closes it.
    int releaseDescriptor();

private:
    int descriptor;
    std::optional<FileIdentity> identity;
    std::string refusal;
};

}  // namespace navu::tools::detail
