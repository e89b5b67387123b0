// The application update feed and the semantic versions in it.
#include "FuzzCheck.h"

#include "appupdate/AppUpdateFeed.h"
#include "appupdate/SemanticVersion.h"
#include "device/Error.h"

#include <QJsonDocument>

using namespace quorvane;
using fuzz::check;

namespace {

// Checks the rules a sort or a newer-than test relies on. It needs three parsable versions and
// does nothing when one of them is malformed.
void checkVersionOrder(QStringView a, QStringView b, QStringView c) {
    const auto va = SemanticVersion::parse(a);
    const auto vb = SemanticVersion::parse(b);
    const auto vc = SemanticVersion::parse(c);
    if (!va || !vb || !vc) {
        return;
    }
    check((*va <=> *va) == 0, "a version equals itself");
    // With 1.2.0 and 1.3.0, ab is less and ba has to be greater; equality must hold in both
    // directions or in neither.
    const auto ab = *va <=> *vb;
    const auto ba = *vb <=> *va;
    check((ab < 0) == (ba > 0) && (ab == 0) == (ba == 0), "version order is antisymmetric");
    // Only a chain that already ascends is tested, such as 1.0.0, 1.1.0, 2.0.0; there the first
    // must not exceed the last.
    if (ab <= 0 && (*vb <=> *vc) <= 0) {
        check((*va <=> *vc) <= 0, "version order is transitive");
    }
    // Build metadata does not count.
    if (!a.contains(u'+')) {
        const auto built = SemanticVersion::parse(a.toString() + QStringLiteral("+build.7"));
        check(built && *built == *va, "build metadata does not change a version");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray json(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto words = QString::fromUtf8(json).split(u' ');
    // The same bytes serve as versions and as the feed. value() gives an empty string for a
    // missing word, where indexing would be out of range.
    checkVersionOrder(words.value(0), words.value(1), words.value(2));

    std::optional<AppUpdateFeed> feed;
    try {
        feed = AppUpdateFeed::parse(json);
    } catch (const Error& error) {
        check(error.message().startsWith(QStringLiteral("malformed update feed: ")),
              "a feed is refused as malformed", error.message());
        return 0;
    }
    check(SemanticVersion::parse(feed->versionText) == feed->version, "the feed's version is its text");

    // The feed written back reads the same.
    const auto again = AppUpdateFeed::parse(QJsonDocument(feed->document).toJson(QJsonDocument::Compact));
    // The second parse stands outside the try block, so a refusal of the rewritten feed is not
    // accepted as an ordinary malformed one.
    check(again.versionText == feed->versionText && again.notes == feed->notes &&
              again.publishedAt == feed->publishedAt && again.document == feed->document,
          "a feed reads back from its written form");

    for (const auto& platform : feed->document.value(QStringLiteral("platforms")).toObject().keys()) {
        try {
            // An Error here is an accepted outcome for a bad platform entry; the checks apply only
            // to a package that was returned.
            const auto package = feed->packageFor(platform);
            check(package.url.isValid() && !package.url.isRelative(), "a package has an absolute address",
                  package.url.toString());
            check(!package.signatureFile.isEmpty(), "a package has a signature");
            check(package.platformKey == platform, "a package names its platform");
        } catch (const Error&) {
        }
    }
    return 0;
}
