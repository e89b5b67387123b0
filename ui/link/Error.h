#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace quorvane {

// The one failure type of the device link and everything built on it: a short English message
// that the user interface shows as it stands.
class Error : public std::exception {
public:
    explicit Error(QString message)
        : message_(std::move(message))
        , utf8_(message_.toUtf8()) {}

    const QString& message() const noexcept { return message_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
};

// The message of whatever an operation threw: ours as it stands, anything else by its text.
QString messageOf(const std::exception_ptr& failure);

} // namespace quorvane
