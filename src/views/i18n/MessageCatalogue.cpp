#include "MessageCatalogue.h"

#include "device/Error.h"
#include "device/NumberForm.h"

#include <QCoreApplication>
#include <QFile>
#include <QTranslator>

#include <algorithm>
#include <cmath>

namespace quorvane {

namespace {

// Inserts the locale's group separator every three digits from the right, as both locales group.
QString groupedDigits(QStringView digits, const QString& separator) {
    QString grouped;
    grouped.reserve(digits.size() + digits.size() / 3 * separator.size());
    for (qsizetype index = 0; index < digits.size(); ++index) {
        const auto remaining = digits.size() - index;
        if (index > 0 && remaining % 3 == 0) {
            grouped += separator;
        }
        grouped += digits[index];
    }
    return grouped;
}

QString cataloguePath(QStringView languageCode) {
    return QStringLiteral(":/i18n/quorvane_%1.qm").arg(languageCode);
}

// A language code names a compiled catalogue, so a new language is a new .ts file only.
bool hasCatalogue(QStringView languageCode) {
    const bool plainCode =
        !languageCode.isEmpty() &&
        std::all_of(languageCode.begin(), languageCode.end(), [](QChar c) { return c >= u'a' && c <= u'z'; });
    return plainCode && QFile::exists(cataloguePath(languageCode));
}

} // namespace

MessageCatalogue::MessageCatalogue(QStringView languageCode)
    : language_(hasCatalogue(languageCode) ? languageCode.toString() : english.toString())
    , translator_(std::make_unique<QTranslator>()) {
    const auto path = cataloguePath(language_);
    if (!translator_->load(path)) {
        throw Error(QStringLiteral("cannot load the message catalogue %1").arg(path));
    }
    // The catalogue names its own locale ("fr_FR"), which formats its numbers.
    localeName_ = translator_->language();
    numberLocale_ = QLocale(localeName_);
}

MessageCatalogue::~MessageCatalogue() = default;
MessageCatalogue::MessageCatalogue(MessageCatalogue&&) noexcept = default;
MessageCatalogue& MessageCatalogue::operator=(MessageCatalogue&&) noexcept = default;

QString MessageCatalogue::locale() const {
    return QString(localeName_).replace(u'_', u'-');
}

QString MessageCatalogue::num(double value, int decimals) const {
    return formatNumber(numberLocale_, value, decimals);
}

void MessageCatalogue::install() const {
    QCoreApplication::installTranslator(translator_.get());
}

QString formatNumber(const QLocale& locale, double value, int decimals) {
    if (std::isnan(value)) {
        return QStringLiteral("NaN");
    }
    if (std::isinf(value)) {
        return value < 0 ? locale.negativeSign() + u'∞' : QStringLiteral("∞");
    }
    // The digits come rounded from the exact value; only the signs are the locale's.
    const auto plain = fixedDecimal(value, std::max(decimals, 0), Halfway::AwayFromZero);
    QStringView digits = plain;
    const bool negative = digits.startsWith(u'-');
    if (negative) {
        digits = digits.mid(1);
    }
    const auto point = digits.indexOf(u'.');
    const auto whole = point < 0 ? digits : digits.first(point);
    auto text = negative ? locale.negativeSign() : QString();
    text += locale.numberOptions().testFlag(QLocale::OmitGroupSeparator)
                ? whole.toString()
                : groupedDigits(whole, locale.groupSeparator());
    if (point >= 0) {
        text += locale.decimalPoint();
        text += digits.mid(point + 1);
    }
    return text;
}

QString pluralSuffix(int count) {
    return count > 1 ? QStringLiteral("s") : QString();
}

} // namespace quorvane
