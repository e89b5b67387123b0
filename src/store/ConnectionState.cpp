/*
 * Turns a connection state into its lower-case word; a value outside the three enumerators gives a
 * null string.
 */
#include "ConnectionState.h"

namespace quorvane {

QString connectionStateName(ConnectionState state) {
    switch (state) {
    case ConnectionState::Disconnected:
        return QStringLiteral("disconnected");
    case ConnectionState::Connecting:
        return QStringLiteral("connecting");
    case ConnectionState::Connected:
        return QStringLiteral("connected");
    }
    return {};
}

} // namespace quorvane
