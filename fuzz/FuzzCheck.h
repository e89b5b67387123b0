#pragma once

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstdlib>

namespace quorvane::fuzz {

// A broken invariant ends the run as loudly as a crash, so that libFuzzer keeps the input.
[[noreturn]] inline void fail(const char* what, const QString& detail = {}) {
    std::fprintf(stderr, "invariant broken: %s\n%s\n", what, detail.left(600).toLocal8Bit().constData());
    std::abort();
}

inline void check(bool holds, const char* what, const QString& detail = {}) {
    if (!holds) {
        fail(what, detail);
    }
}

} // namespace quorvane::fuzz
