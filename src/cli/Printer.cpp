/*
 * Writes results and problems as UTF-8, all through `put`, which flushes at once so that a reader
 * at the other end of a pipe sees each write without delay.
 */
#include "Printer.h"

#include <QJsonDocument>

#include <cstdio>

namespace quorvane::cli {
namespace {

void put(std::FILE* stream, const QByteArray& bytes) {
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace

Printer::Printer(QString port, bool fleet)
    : port_(std::move(port))
    , fleet_(fleet) {
}

QString Printer::prefix() const {
    return fleet_ ? port_ + QStringLiteral(": ") : QString();
}

void Printer::line(const QString& text) const {
    put(stdout, (prefix() + text + u'\n').toUtf8());
}

void Printer::json(QJsonObject object) const {
    if (fleet_) {
        // `object` is this method's own copy; a "port" it already holds is replaced.
        object.insert(QStringLiteral("port"), port_);
        // The compact form has no newline at its end, while the indented form below brings its
        // own.
        put(stdout, QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n');
    } else {
        put(stdout, QJsonDocument(object).toJson(QJsonDocument::Indented));
    }
}

void Printer::problem(const QString& text) const {
    printError(port_ + QStringLiteral(": ") + text);
}

void Printer::raw(const QByteArray& bytes) const {
    put(stdout, bytes);
}

void printError(const QString& text) {
    put(stderr, (text + u'\n').toUtf8());
}

} // namespace quorvane::cli
