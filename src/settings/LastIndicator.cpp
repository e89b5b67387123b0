/*
 * Saves the port and id of a connected indicator in the settings and, at start, offers the saved
 * port once. Both jobs run in one slot, called on the store's change signal, which reads the
 * store's present state afresh. startHandled_ separates them: a connection, or the first listing
 * with a port in it while disconnected, sets it, and the offer is then over.
 */
#include "LastIndicator.h"

#include "store/DeviceStore.h"

#include <QSettings>

#include <algorithm>

namespace quorvane {

LastIndicator::LastIndicator(DeviceStore& store, QSettings& settings, QObject* parent)
    : QObject(parent)
    , store_(&store)
    , settings_(settings) {
    connect(&store, &DeviceStore::changed, this, &LastIndicator::follow);
}

std::optional<QString> LastIndicator::value(QStringView key) const {
    // A missing key reads as an empty string, so both count as nothing remembered.
    const auto text = settings_.value(key.toString()).toString();
    return text.isEmpty() ? std::nullopt : std::optional(text);
}

std::optional<QString> LastIndicator::port() const {
    return value(portKey);
}

std::optional<QString> LastIndicator::id() const {
    return value(idKey);
}

bool LastIndicator::connectsAutomatically() const {
    return settings_.value(connectKey.toString(), false).toBool();
}

void LastIndicator::setConnectsAutomatically(bool connect) {
    settings_.setValue(connectKey.toString(), connect);
}

void LastIndicator::follow() {
    const auto& store = *store_;
    if (store.state() == ConnectionState::Connected && store.portPath() && store.identity()) {
        startHandled_ = true;
        if (port() != store.portPath() || id() != store.identity()->id) {
            settings_.setValue(portKey.toString(), *store.portPath());
            settings_.setValue(idKey.toString(), store.identity()->id);
        }
        return;
    }
    if (startHandled_ || store.state() != ConnectionState::Disconnected || store.ports().isEmpty()) {
        return;
    }
    // Set before the signal and the connect, since either may change the store and bring control
    // back here.
    startHandled_ = true;
    const auto remembered = port();
    const auto& ports = store.ports();
    if (!remembered || std::none_of(ports.begin(), ports.end(),
                                    [&](const PortInfo& each) { return each.path == *remembered; })) {
        return;
    }
    Q_EMIT portFound(*remembered);
    if (connectsAutomatically()) {
        store_->connect(*remembered);
    }
}

} // namespace quorvane
