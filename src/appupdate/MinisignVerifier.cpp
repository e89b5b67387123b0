/*
 * Parses a minisign public key once, then checks signature files against it. Both public verify
 * overloads lead to verifyWith, which splits the signature file into lines, decodes its two base64
 * lines and compares the key id before any signature is checked. The file's own signature is
 * checked first and the trusted comment's second, and the comment is returned only when both hold.
 * Every refusal is an Error, so a normal return means success.
 */
#include "MinisignVerifier.h"

#include "device/Error.h"

#include <QList>

#include <sodium.h>

#include <algorithm>

namespace quorvane {
namespace {

constexpr QByteArrayView untrustedCommentPrefix = "untrusted comment: ";
constexpr QByteArrayView trustedCommentPrefix = "trusted comment: ";
constexpr QByteArrayView legacyAlgorithm = "Ed";
constexpr QByteArrayView prehashedAlgorithm = "ED";
constexpr std::size_t algorithmSize = 2;

[[noreturn]] void malformedSignature() {
    throw Error(QStringLiteral("malformed update signature"));
}

// Without the abort flag Qt skips characters outside the alphabet and decodes the rest; with it
// such text gives nullopt.
std::optional<QByteArray> strictBase64(QByteArrayView text) {
    auto decoded =
        QByteArray::fromBase64Encoding(text.toByteArray(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        return std::nullopt;
    }
    return *decoded;
}

// The lines of a key or signature file, without their line ends (LF or CR LF); a final empty line
// from the closing line break is dropped.
QList<QByteArray> linesOf(QByteArrayView text) {
    QList<QByteArray> lines = text.toByteArray().split('\n');
    // "a\nb\n" splits into "a", "b" and an empty piece; dropping that piece lets callers demand an
    // exact line count. Only one is dropped, so an extra blank line at the end still fails that
    // count.
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();
    }
    for (QByteArray& line : lines) {
        if (line.endsWith('\r')) {
            line.chop(1);
        }
    }
    return lines;
}

const unsigned char* bytesOf(QByteArrayView data) {
    return reinterpret_cast<const unsigned char*>(data.data());
}

bool ed25519Verifies(QByteArrayView signature, QByteArrayView message, const unsigned char* publicKey) {
    return crypto_sign_verify_detached(bytesOf(signature), bytesOf(message),
                                       static_cast<unsigned long long>(message.size()), publicKey) == 0;
}

// Byte by byte, which GCC's bounds check under the sanitizers can follow (memcpy from a QByteArray
// that might be its shared empty array it cannot).
template <std::size_t size>
void copyBytes(QByteArrayView from, std::array<unsigned char, size>& to) {
    // The target's size sets the count, so `from` must hold at least that many bytes; the callers
    // slice exactly that.
    for (std::size_t index = 0; index < size; ++index) {
        to[index] = static_cast<unsigned char>(from.at(qsizetype(index)));
    }
}

} // namespace

MinisignVerifier::MinisignVerifier(QByteArrayView keyFileBase64) {
    if (sodium_init() < 0) {
        throw Error(QStringLiteral("cannot initialise the signature library"));
    }
    const auto keyFile = strictBase64(keyFileBase64);
    if (!keyFile) {
        throw Error(QStringLiteral("malformed update public key"));
    }
    const QList<QByteArray> lines = linesOf(*keyFile);
    if (lines.size() != 2 || !lines.constFirst().startsWith(untrustedCommentPrefix)) {
        throw Error(QStringLiteral("malformed update public key"));
    }
    const auto key = strictBase64(lines[1]);
    // The decoded key is 2 algorithm bytes, 8 of key id and 32 of public key, 42 in all. The exact
    // size must be settled before the slices below, which require their ranges to lie inside the
    // data.
    if (!key || std::size_t(key->size()) != algorithmSize + keyIdSize + publicKeySize ||
        !key->startsWith(legacyAlgorithm)) {
        throw Error(QStringLiteral("malformed update public key"));
    }
    copyBytes(QByteArrayView(*key).sliced(algorithmSize, keyIdSize), keyId_);
    copyBytes(QByteArrayView(*key).sliced(algorithmSize + keyIdSize, publicKeySize), publicKey_);
}

QByteArray MinisignVerifier::verify(QByteArrayView data, QByteArrayView signatureFile) const {
    return verifyWith(data, nullptr, signatureFile);
}

QByteArray MinisignVerifier::verify(QByteArrayView data, const Prehash& prehash,
                                    QByteArrayView signatureFile) const {
    return verifyWith(data, &prehash, signatureFile);
}

QByteArray MinisignVerifier::verifyWith(QByteArrayView data, const Prehash* prehash,
                                        QByteArrayView signatureFile) const {
    const QList<QByteArray> lines = linesOf(signatureFile);
    if (lines.size() != 4 || !lines[0].startsWith(untrustedCommentPrefix) ||
        !lines[2].startsWith(trustedCommentPrefix)) {
        malformedSignature();
    }
    const auto signatureLine = strictBase64(lines[1]);
    const auto globalSignature = strictBase64(lines[3]);
    // The signature line decodes to 2 + 8 + 64 = 74 bytes and the global signature to 64. The
    // views below point into signatureLine's bytes, so it must outlive them.
    if (!signatureLine || std::size_t(signatureLine->size()) != algorithmSize + keyIdSize + signatureSize ||
        !globalSignature || std::size_t(globalSignature->size()) != signatureSize) {
        malformedSignature();
    }
    const QByteArrayView algorithm = QByteArrayView(*signatureLine).first(algorithmSize);
    const QByteArrayView keyId = QByteArrayView(*signatureLine).sliced(algorithmSize, keyIdSize);
    const QByteArrayView signature = QByteArrayView(*signatureLine).sliced(algorithmSize + keyIdSize);

    // The id bytes are compared as unsigned: where char is signed, a byte 0xE1 reads as -31 and
    // would not equal the stored 225.
    if (!std::equal(
            keyId.begin(), keyId.end(), keyId_.begin(), keyId_.end(),
            [](char left, unsigned char right) { return static_cast<unsigned char>(left) == right; })) {
        throw Error(QStringLiteral("update signed by another key"));
    }

    bool signatureVerifies = false;
    // The two algorithm names differ only in the case of their second letter, so this comparison
    // must stay case-sensitive.
    if (algorithm == prehashedAlgorithm) {
        // Declared outside the inner block because `prehash` may be pointed at it and is read
        // after that block ends.
        Prehash computed{};
        if (!prehash) {
            crypto_generichash(computed.data(), computed.size(), bytesOf(data),
                               static_cast<unsigned long long>(data.size()), nullptr, 0);
            prehash = &computed;
        }
        signatureVerifies = ed25519Verifies(
            signature, QByteArrayView(reinterpret_cast<const char*>(prehash->data()), prehashSize),
            publicKey_.data());
    } else if (algorithm == legacyAlgorithm) {
        signatureVerifies = ed25519Verifies(signature, data, publicKey_.data());
    } else {
        malformedSignature();
    }
    if (!signatureVerifies) {
        throw Error(QStringLiteral("update signature does not verify"));
    }

    // The global signature covers the file's signature followed by the trusted comment's text.
    const QByteArray trustedComment = lines[2].sliced(trustedCommentPrefix.size());
    // The signed message is the 64 signature bytes, without algorithm or key id, followed by the
    // comment without its prefix. This ties the comment to this one file signature.
    if (!ed25519Verifies(*globalSignature, signature.toByteArray() + trustedComment, publicKey_.data())) {
        throw Error(QStringLiteral("update trusted comment does not verify"));
    }
    return trustedComment;
}

} // namespace quorvane
