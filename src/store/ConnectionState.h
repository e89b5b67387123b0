#pragma once

#include <QString>

namespace quorvane {

enum class ConnectionState { Disconnected, Connecting, Connected };

// "disconnected", "connecting" or "connected".
QString connectionStateName(ConnectionState state);

} // namespace quorvane
