#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace quorvane {

// A set of listeners for one kind of value, kept in the order of addition and free of duplicates.
// `emit` calls the listeners present when it starts, so adding or removing one while it runs
// changes only later emits. A listener that throws ends that emit.
template <typename T>
class EventHub {
public:
    using Callback = std::function<void(const T&)>;
    // A listener's identity is its handle: adding the same handle twice keeps one entry.
    using Listener = std::shared_ptr<const Callback>;
    // Takes the listener out again; calling it a second time, or after the hub is gone, does nothing.
    using Removal = std::function<void()>;

    static Listener listener(Callback callback) {
        return std::make_shared<const Callback>(std::move(callback));
    }

    Removal on(Listener listener) {
        auto& entries = state_->listeners;
        if (std::find(entries.begin(), entries.end(), listener) == entries.end()) {
            entries.push_back(listener);
        }
        return [weakState = std::weak_ptr<State>(state_),
                weakListener = std::weak_ptr<const Callback>(listener)] {
            const auto state = weakState.lock();
            const auto target = weakListener.lock();
            if (!state || !target) {
                return;
            }
            std::erase(state->listeners, target);
        };
    }

    Removal on(Callback callback) { return on(listener(std::move(callback))); }

    void emit(const T& value) const {
        const auto snapshot = state_->listeners;
        for (const auto& listener : snapshot) {
            (*listener)(value);
        }
    }

    std::size_t size() const { return state_->listeners.size(); }

private:
    struct State {
        std::vector<Listener> listeners;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace quorvane
