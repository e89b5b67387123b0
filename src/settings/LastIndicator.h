#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class QSettings;

namespace quorvane {

class DeviceStore;

// Remembers the indicator the store last connected to (its port and identity) and, once at start,
// offers that port again as soon as a listing shows it, connecting to it when the user asked for
// that ("Connect automatically", off unless chosen).
class LastIndicator : public QObject {
    Q_OBJECT

public:
    static constexpr QStringView portKey = u"quorvane.lastPort";
    static constexpr QStringView idKey = u"quorvane.lastId";
    static constexpr QStringView connectKey = u"quorvane.connectAutomatically";

    // Both must outlive this.
    LastIndicator(DeviceStore& store, QSettings& settings, QObject* parent = nullptr);

    std::optional<QString> port() const;
    std::optional<QString> id() const;
    bool connectsAutomatically() const;
    void setConnectsAutomatically(bool connect);

Q_SIGNALS:
    // The remembered port is listed at start: the port chooser shows it.
    void portFound(const QString& path);

private:
    void follow();
    std::optional<QString> value(QStringView key) const;

    QPointer<DeviceStore> store_;
    QSettings& settings_;
    // Only the first listing at start is looked at; later the user's choice stands.
    bool startHandled_ = false;
};

} // namespace quorvane
