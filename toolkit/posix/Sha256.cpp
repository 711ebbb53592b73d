// SHA-256 through libcrypto's EVP interface, which uses the processor's SHA
// instructions where it has them.
#include "toolkit/detail/Sha256.h"

#include <openssl/evp.h>

#include <memory>

#include "toolkit/detail/FileHashing.h"

namespace navu::tools::detail {

namespace {

// Lets the unique_ptr below release the context on each return path, including the early failures.
struct ContextFreer {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

}  // namespace

// Streams the file through one digest context. The digest holds a result only when true is
// returned.
bool sha256OfFile(const ReadOnlyFile& file, Sha256Digest& digest, std::string& error) {
    const std::unique_ptr<EVP_MD_CTX, ContextFreer> context(EVP_MD_CTX_new());
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) {
        error = "SHA-256 ist in libcrypto nicht verfuegbar";
        return false;
    }
    const auto update = [&](const unsigned char* data, std::size_t size) {
        return EVP_DigestUpdate(context.get(), data, size) == 1;
    };
    if (!feedWholeFile(file, update, error)) {
        return false;
    }
    unsigned int length = 0;
    // The final call writes straight into the digest's own storage, so that must have room for the
    // 32 bytes of a SHA-256 value; the length is compared afterwards.
    if (EVP_DigestFinal_ex(context.get(), digest.data(), &length) != 1 || length != digest.size()) {
        error = "Die Pruefsumme kann nicht berechnet werden";
        return false;
    }
    return true;
}

}  // namespace navu::tools::detail
