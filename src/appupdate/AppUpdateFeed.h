#pragma once

#include "SemanticVersion.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <optional>

namespace quorvane {

// One platform's package in the feed: where to download it, the minisign signature file of its
// bytes (already decoded from the feed's base64), and the platform key of the entry.
struct UpdatePackage {
    QUrl url;
    QByteArray signatureFile;
    QString platformKey;

    bool operator==(const UpdatePackage&) const = default;
};

// The published update feed:
//   {"version": "1.2.0", "notes": "...", "pub_date": "2026-01-31T12:00:00Z",
//    "platforms": {"linux-x86_64": {"url": "https://...", "signature": "<base64 of .minisig>"}}}
// "notes" and "pub_date" may be missing or null.
struct AppUpdateFeed {
    QString versionText;
    SemanticVersion version;
    std::optional<QString> notes;
    std::optional<QString> publishedAt;
    QJsonObject document;

    // Throws Error("malformed update feed: ...") for anything but a well-formed feed.
    static AppUpdateFeed parse(const QByteArray& json);

    // The package for `platformKey` ("linux-x86_64"); throws Error when the feed names none or its
    // entry is malformed.
    UpdatePackage packageFor(const QString& platformKey) const;
};

} // namespace quorvane
