#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace quorvane {

// What a failure was, where the user interface has more to say about it than its message.
enum class ErrorKind {
    Other,
    // The system refused to open the port because this user may not (not because it is busy).
    PortAccessDenied,
};

// The one failure type of the device link and everything built on it: a short English message
// that the user interface shows as it stands, and its kind.
class Error : public std::exception {
public:
    explicit Error(QString message, ErrorKind kind = ErrorKind::Other)
        : message_(std::move(message))
        , utf8_(message_.toUtf8())
        , kind_(kind) {}

    const QString& message() const noexcept { return message_; }
    ErrorKind kind() const noexcept { return kind_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
    ErrorKind kind_;
};

// The message of whatever an operation threw: ours as it stands, anything else by its text.
QString messageOf(const std::exception_ptr& failure);
// The kind of whatever an operation threw; anything but ours is `Other`.
ErrorKind kindOf(const std::exception_ptr& failure);

} // namespace quorvane
