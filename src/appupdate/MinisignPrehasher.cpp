/*
 * Feeds a file's pieces, in order, through one libsodium state, so finish() gives the digest
 * MinisignVerifier would compute from the whole file at once.
 */
#include "MinisignPrehasher.h"

#include "device/Error.h"

namespace quorvane {

MinisignPrehasher::MinisignPrehasher() {
    // sodium_init answers 1 when the library is already initialised, so only a negative result
    // counts as failure.
    if (sodium_init() < 0 ||
        crypto_generichash_init(&state_, nullptr, 0, MinisignVerifier::prehashSize) != 0) {
        throw Error(QStringLiteral("cannot initialise the signature library"));
    }
}

void MinisignPrehasher::add(QByteArrayView bytes) {
    crypto_generichash_update(&state_, reinterpret_cast<const unsigned char*>(bytes.data()),
                              static_cast<unsigned long long>(bytes.size()));
}

MinisignVerifier::Prehash MinisignPrehasher::finish() {
    MinisignVerifier::Prehash digest{};
    crypto_generichash_final(&state_, digest.data(), digest.size());
    return digest;
}

} // namespace quorvane
