#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <array>
#include <cstddef>

namespace quorvane {

// Checks minisign signatures against one public key. Both the prehashed form ("ED": Ed25519 over
// the BLAKE2b-512 of the file) and the legacy form ("Ed": over the file itself) are accepted; in
// either case the trusted comment's global signature must verify too, so a comment cannot be
// swapped under a valid signature, and the comment can be trusted as the signer wrote it.
class MinisignVerifier {
public:
    static constexpr std::size_t prehashSize = 64;
    // The BLAKE2b-512 of a file, what a prehashed signature signs.
    using Prehash = std::array<unsigned char, prehashSize>;

    // `keyFileBase64` is the base64 of the two-line public-key file (comment line, key line).
    // Throws Error when it is not such a file.
    explicit MinisignVerifier(QByteArrayView keyFileBase64);

    // Throws Error unless `signatureFile` (the text of a .minisig file) is this key's valid signature
    // of `data`; returns its trusted comment.
    QByteArray verify(QByteArrayView data, QByteArrayView signatureFile) const;
    // The same for a file whose BLAKE2b-512 was taken as it arrived: `data` is read only for a
    // legacy signature.
    QByteArray verify(QByteArrayView data, const Prehash& prehash, QByteArrayView signatureFile) const;

    static constexpr std::size_t keyIdSize = 8;
    static constexpr std::size_t publicKeySize = 32;
    static constexpr std::size_t signatureSize = 64;

private:
    QByteArray verifyWith(QByteArrayView data, const Prehash* prehash, QByteArrayView signatureFile) const;

    std::array<unsigned char, keyIdSize> keyId_{};
    std::array<unsigned char, publicKeySize> publicKey_{};
};

} // namespace quorvane
