#pragma once

#include "EventHub.h"

#include <QString>

namespace quorvane {

// The two things a serial link reports by itself: text as it arrives, and its loss. Shared by the
// transports and by the host's bridge beneath the native one.
class LinkEvents {
public:
    // Each piece of received text as it arrives; piece boundaries are arbitrary.
    EventHub<QString>::Removal onData(EventHub<QString>::Callback listener) {
        return data_.on(std::move(listener));
    }
    // Why the link was lost.
    EventHub<QString>::Removal onClosed(EventHub<QString>::Callback listener) {
        return closed_.on(std::move(listener));
    }

protected:
    LinkEvents() = default;
    ~LinkEvents() = default;

    EventHub<QString> data_;
    EventHub<QString> closed_;
};

} // namespace quorvane
