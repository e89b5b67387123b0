#pragma once

#include "MinisignVerifier.h"

#include <QByteArrayView>

#include <sodium.h>

namespace quorvane {

// The BLAKE2b-512 of a file fed to it piece by piece: what a prehashed minisign signature signs.
class MinisignPrehasher {
public:
    MinisignPrehasher();

    void add(QByteArrayView bytes);
    // The digest of everything added; the hasher is spent after it.
    MinisignVerifier::Prehash finish();

private:
    crypto_generichash_state state_{};
};

} // namespace quorvane
