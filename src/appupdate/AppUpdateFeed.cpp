/*
 * Reads the feed in two stages. Parsing checks the top-level fields and keeps the whole root
 * object; a platform's entry is read out of that kept object only when its package is asked for. A
 * bad entry for one platform therefore stops neither the parsing nor the other platforms. Both
 * stages draw their strings through the same helpers, which throw on a field of the wrong type.
 */
#include "AppUpdateFeed.h"

#include "device/Error.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>

namespace quorvane {
namespace {

[[noreturn]] void malformed(const QString& reason) {
    throw Error(QStringLiteral("malformed update feed: ") + reason);
}

// An absent key and an explicit null both give none, while a number or an object throws. An empty
// string counts as present.
std::optional<QString> optionalText(const QJsonObject& object, const QString& key) {
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull()) {
        return std::nullopt;
    }
    if (!value.isString()) {
        malformed(QStringLiteral("\"%1\" is not text").arg(key));
    }
    return value.toString();
}

QString requiredText(const QJsonObject& object, const QString& key) {
    auto text = optionalText(object, key);
    if (!text) {
        malformed(QStringLiteral("\"%1\" is missing").arg(key));
    }
    return *text;
}

// No release is numbered anywhere near this; a longer one would fill the banner with text.
constexpr qsizetype longestVersion = 64;

// The semantic-version form, parsed first so that a version cannot be read as anything but itself.
SemanticVersion parseVersion(const QString& text) {
    // Tested before parsing, so the message below never quotes more than 64 characters: 64 pass,
    // 65 throw.
    if (text.size() > longestVersion) {
        malformed(QStringLiteral("the version is longer than %1 characters").arg(longestVersion));
    }
    auto version = SemanticVersion::parse(text);
    if (!version) {
        malformed(QStringLiteral("\"%1\" is not a version").arg(text));
    }
    return *version;
}

} // namespace

AppUpdateFeed AppUpdateFeed::parse(const QByteArray& json) {
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        malformed(parseError.errorString());
    }
    if (!document.isObject()) {
        malformed(QStringLiteral("not an object"));
    }
    const QJsonObject root = document.object();
    const QString versionText = requiredText(root, QStringLiteral("version"));
    const SemanticVersion version = parseVersion(versionText);
    // A missing key yields an undefined value, which is no object either, so it fails here too.
    // The entries inside are not looked at yet.
    if (!root.value(QStringLiteral("platforms")).isObject()) {
        malformed(QStringLiteral("\"platforms\" is not an object"));
    }
    return AppUpdateFeed{
        .versionText = versionText,
        .version = version,
        .notes = optionalText(root, QStringLiteral("notes")),
        .publishedAt = optionalText(root, QStringLiteral("pub_date")),
        .document = root,
    };
}

UpdatePackage AppUpdateFeed::packageFor(const QString& platformKey) const {
    // An unlisted platform and an entry that is not an object, such as a bare string, end in the
    // same error.
    const QJsonValue entry = document.value(QStringLiteral("platforms")).toObject().value(platformKey);
    if (!entry.isObject()) {
        throw Error(QStringLiteral("no update package for ") + platformKey);
    }
    const QJsonObject package = entry.toObject();
    const QUrl url(requiredText(package, QStringLiteral("url")), QUrl::StrictMode);
    // An address without a scheme, such as "/app/new", is relative and refused. Plain http passes
    // here; AppUpdateService::check() refuses it.
    if (!url.isValid() || url.isRelative()) {
        malformed(QStringLiteral("the package address of %1 is not an absolute address").arg(platformKey));
    }
    auto signature =
        QByteArray::fromBase64Encoding(requiredText(package, QStringLiteral("signature")).toLatin1(),
                                       QByteArray::AbortOnBase64DecodingErrors);
    // Aborting on errors matters because the default decoding skips invalid characters and would
    // yield other bytes. Empty text decodes without error, hence the second test.
    if (!signature || signature.decoded.isEmpty()) {
        malformed(QStringLiteral("the signature of %1 is not base64").arg(platformKey));
    }
    return UpdatePackage{.url = url, .signatureFile = signature.decoded, .platformKey = platformKey};
}

} // namespace quorvane
