#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <array>

namespace quorvane::host {

// Checks minisign signatures against one public key. Both the prehashed form ("ED": Ed25519 over
// the BLAKE2b-512 of the file) and the legacy form ("Ed": over the file itself) are accepted; in
// either case the trusted comment's global signature must verify too, so a comment cannot be
// swapped under a valid signature.
class MinisignVerifier {
public:
    // `keyFileBase64` is the base64 of the two-line public-key file (comment line, key line).
    // Throws Error when it is not such a file.
    explicit MinisignVerifier(QByteArrayView keyFileBase64);

    // Throws Error unless `signatureFile` (the text of a .minisig file) is this key's valid signature
    // of `data`.
    void verify(QByteArrayView data, QByteArrayView signatureFile) const;

    static constexpr std::size_t keyIdSize = 8;
    static constexpr std::size_t publicKeySize = 32;
    static constexpr std::size_t signatureSize = 64;

private:
    std::array<unsigned char, keyIdSize> keyId_{};
    std::array<unsigned char, publicKeySize> publicKey_{};
};

} // namespace quorvane::host
