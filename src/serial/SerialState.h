#pragma once

#include "OpenPort.h"
#include "device/Error.h"

#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace quorvane {

// The bridge's one state: the optional open port, and the mark left by a command that ended in an
// unexpected fault. Such a command may have left the state half-changed, so from then on every
// command refuses with "serial state poisoned" without touching the port.
class SerialState {
public:
    // Runs a command on the open-port slot. Our own `Error`s are expected outcomes and leave the
    // state usable; anything else poisons it and is passed on.
    template <typename Command>
    std::invoke_result_t<Command, std::optional<OpenPort>&> run(Command&& command) {
        if (poisoned_) {
            throw Error(QStringLiteral("serial state poisoned"));
        }
        try {
            return std::invoke(std::forward<Command>(command), openPort_);
        } catch (const Error&) {
            throw;
        } catch (...) {
            poisoned_ = true;
            throw;
        }
    }

    bool isPoisoned() const { return poisoned_; }

    // The reading side's view of the open port; it never changes the slot.
    OpenPort* openPort() { return openPort_ ? &*openPort_ : nullptr; }

    // Closes the port at shutdown, poisoned or not.
    void release() { openPort_.reset(); }

private:
    std::optional<OpenPort> openPort_;
    bool poisoned_ = false;
};

} // namespace quorvane
