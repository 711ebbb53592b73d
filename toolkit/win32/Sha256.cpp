// SHA-256 through CNG, the system's own cryptography.
#include "toolkit/detail/Sha256.h"

#include <windows.h>
// After windows.h, which it needs.
#include <bcrypt.h>

#include "toolkit/detail/FileHashing.h"

namespace navu::tools::detail {

namespace {

bool succeeded(NTSTATUS status) {
    return status >= 0;
}

// The algorithm provider, opened once for the process and never closed: a
// hash object made from it may be in use while the statics go.
BCRYPT_ALG_HANDLE sha256Provider() {
    static const BCRYPT_ALG_HANDLE kProvider = [] {
        BCRYPT_ALG_HANDLE opened = nullptr;
        return succeeded(::BCryptOpenAlgorithmProvider(&opened, BCRYPT_SHA256_ALGORITHM, nullptr, 0)) ? opened
                                                                                                      : nullptr;
    }();
    return kProvider;
}

class HashObject {
public:
    explicit HashObject(BCRYPT_ALG_HANDLE provider) {
        if (provider == nullptr || !succeeded(::BCryptCreateHash(provider, &hash, nullptr, 0, nullptr, 0, 0))) {
            hash = nullptr;
        }
    }
    ~HashObject() {
        if (hash != nullptr) {
            ::BCryptDestroyHash(hash);
        }
    }
    HashObject(const HashObject&) = delete;
    HashObject& operator=(const HashObject&) = delete;

    BCRYPT_HASH_HANDLE get() const { return hash; }

private:
    BCRYPT_HASH_HANDLE hash = nullptr;
};

}  // namespace

bool sha256OfFile(const ReadOnlyFile& file, Sha256Digest& digest, std::string& error) {
    const HashObject hash(sha256Provider());
    if (hash.get() == nullptr) {
        error = "SHA-256 ist in CNG nicht verfuegbar";
        return false;
    }
    const auto update = [&](const unsigned char* data, std::size_t size) {
        return succeeded(::BCryptHashData(hash.get(), const_cast<PUCHAR>(data), static_cast<ULONG>(size), 0));
    };
    if (!feedWholeFile(file, update, error)) {
        return false;
    }
    if (!succeeded(::BCryptFinishHash(hash.get(), digest.data(), static_cast<ULONG>(digest.size()), 0))) {
        error = "Die Pruefsumme kann nicht berechnet werden";
        return false;
    }
    return true;
}

}  // namespace navu::tools::detail
