// Minisign public keys and signature files: nothing but this key's signature of the very bytes and
// comment verifies.
#include "FuzzCheck.h"

#include "appupdate/MinisignVerifier.h"
#include "device/Error.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QList>

#include <sodium.h>

#include <array>

using namespace quorvane;
using fuzz::check;

namespace {

// Tests the signature verifier in two ways, chosen by the first value drawn from the input: with
// arbitrary key, signature and data, or with a signature made here and then altered by one bit.
// KeyPair signs and writes both minisign text forms, and keys() shares one pair between runs.
// verified() asks both forms of verify() and requires the same answer. A genuine signature must
// return its trusted comment, and the other cases must return nothing.
struct KeyPair {
    std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> publicKey{};
    std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secretKey{};
    // Goes into the key file and into the signature files alike, so that both name the same key.
    QByteArray keyId = QByteArray("\x01\x23\x45\x67\x89\xab\xcd\xef", 8);

    KeyPair() {
        check(sodium_init() >= 0, "libsodium starts");
        std::array<unsigned char, crypto_sign_SEEDBYTES> seed{};
        // A fixed seed gives the same key pair in every process, so a saved input fails again in
        // the same way.
        seed.fill(7);
        crypto_sign_seed_keypair(publicKey.data(), secretKey.data(), seed.data());
    }

    QByteArray sign(const QByteArray& message) const {
        QByteArray signature(crypto_sign_BYTES, '\0');
        crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                             reinterpret_cast<const unsigned char*>(message.constData()),
                             static_cast<unsigned long long>(message.size()), secretKey.data());
        return signature;
    }

    // The base64 of the public-key file, as the program is configured with it.
    QByteArray keyFileBase64() const {
        // The key line holds 2 + 8 + 32 = 42 bytes, which is 56 base64 characters. It is encoded
        // once here and again as part of the whole file below.
        const QByteArray key = "Ed" + keyId + QByteArray(reinterpret_cast<const char*>(publicKey.data()), 32);
        return ("untrusted comment: minisign public key\n" + key.toBase64() + '\n').toBase64();
    }

    QByteArray signatureFile(const QByteArray& data, bool prehashed, const QByteArray& comment,
                             const QByteArray& lineEnd) const {
        QByteArray message = data;
        // The prehashed form signs the 64-byte BLAKE2b hash under the tag "ED"; the other signs
        // the data itself under "Ed". Tag and message must change together.
        if (prehashed) {
            message = QByteArray(64, '\0');
            crypto_generichash(reinterpret_cast<unsigned char*>(message.data()), 64,
                               reinterpret_cast<const unsigned char*>(data.constData()),
                               static_cast<unsigned long long>(data.size()), nullptr, 0);
        }
        const QByteArray signature = sign(message);
        // The second signature covers the 64 raw bytes of the first followed by the comment text,
        // without the "trusted comment: " label or the line end. This binds the comment to this
        // one signature.
        const QByteArray global = sign(signature + comment);
        return "untrusted comment: signature" + lineEnd +
               (QByteArray(prehashed ? "ED" : "Ed") + keyId + signature).toBase64() + lineEnd +
               "trusted comment: " + comment + lineEnd + global.toBase64() + lineEnd;
    }
};

const KeyPair& keys() {
    static const KeyPair pair;
    return pair;
}

// Returns the trusted comment, or nothing when verify() throws an Error. An empty comment is still
// a success, so callers must test for a value and not for emptiness. Other exceptions pass through
// and end the run.
std::optional<QByteArray> verified(const MinisignVerifier& verifier, const QByteArray& data,
                                   const QByteArray& signatureFile) {
    std::optional<QByteArray> comment;
    try {
        comment = verifier.verify(data, signatureFile);
    } catch (const Error&) {
    }
    // The prehash taken as the file arrives gives the same verdict.
    MinisignVerifier::Prehash prehash{};
    // Computed for both kinds of signature, since the caller does not know which kind the file
    // holds.
    crypto_generichash(prehash.data(), prehash.size(),
                       reinterpret_cast<const unsigned char*>(data.constData()),
                       static_cast<unsigned long long>(data.size()), nullptr, 0);
    std::optional<QByteArray> streamed;
    try {
        streamed = verifier.verify(data, prehash, signatureFile);
    } catch (const Error&) {
    }
    check(comment == streamed, "the streamed prehash gives the same verdict");
    return comment;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const MinisignVerifier verifier(keys().keyFileBase64());

    if (input.ConsumeBool()) {
        // Files as they come: a key file, a signature file and the signed bytes.
        const auto keyText = QByteArray::fromStdString(input.ConsumeRandomLengthString(200));
        // Constructing the verifier is the whole test: it either succeeds or throws an Error with
        // this one message.
        try {
            const MinisignVerifier other(keyText.toBase64());
            (void)other;
        } catch (const Error& error) {
            check(error.message() == QStringLiteral("malformed update public key"),
                  "a key is refused as malformed", error.message());
        }
        const auto signatureFile = QByteArray::fromStdString(input.ConsumeRandomLengthString(600));
        const auto signedBytes = QByteArray::fromStdString(input.ConsumeRemainingBytesAsString());
        // The text names the failure, not the rule as in most checks; the two checks of altered
        // input below do the same.
        check(!verified(verifier, signedBytes, signatureFile), "a file not signed by the key verifies");
        return 0;
    }

    // A real signature, then one changed bit in the bytes or in the trusted comment.
    const bool prehashed = input.ConsumeBool();
    const QByteArray lineEnd = input.ConsumeBool() ? "\r\n" : "\n";
    auto comment = QByteArray::fromStdString(input.ConsumeRandomLengthString(80));
    // The signature file is read by lines, so a line break inside the comment would cut it short
    // and the genuine signature would not return it whole.
    comment.replace('\n', ' ').replace('\r', ' ');
    const auto flip = input.ConsumeIntegral<uint16_t>();
    const bool inComment = input.ConsumeBool();
    const auto signedBytes = QByteArray::fromStdString(input.ConsumeRemainingBytesAsString());

    const auto signatureFile = keys().signatureFile(signedBytes, prehashed, comment, lineEnd);
    // Comparing the optional with the comment also fails when nothing was returned, even if the
    // comment is empty.
    check(verified(verifier, signedBytes, signatureFile) == comment,
          "a good signature verifies with its comment", QString::fromUtf8(signatureFile));

    // An empty comment has no bit to change, so the signed bytes are altered instead; if both are
    // empty, nothing is.
    if (inComment && !comment.isEmpty()) {
        auto changed = comment;
        // One number picks both byte and bit: with flip 300 and 80 characters, byte 60 has bit 6
        // inverted. The remainder by 7 leaves the top bit alone.
        changed[flip % changed.size()] =
            static_cast<char>(changed[flip % changed.size()] ^ (1 << (flip % 7)));
        auto file = signatureFile;
        // Both signatures stay those of the old comment, so the second one no longer matches.
        file.replace("trusted comment: " + comment, "trusted comment: " + changed);
        check(!verified(verifier, signedBytes, file), "a changed trusted comment verifies");
    } else if (!signedBytes.isEmpty()) {
        auto changed = signedBytes;
        // Here all eight bits can be chosen: flip 300 with 100 bytes inverts bit 4 of byte 0.
        changed[flip % changed.size()] =
            static_cast<char>(changed[flip % changed.size()] ^ (1 << (flip % 8)));
        check(!verified(verifier, changed, signatureFile), "changed bytes verify");
    }
    return 0;
}
