#pragma once

#include <functional>

class QWidget;

namespace quorvane {

// Calls `then` once, after the first frame of `window` (a shown top-level widget) has been painted
// and handed to the platform: work the first frame does not need waits until then. Nothing is
// called if the window goes first. Work asked for before the same frame runs in the order it was
// asked for; work asked for while that runs waits for the next frame.
void afterFirstFrame(QWidget& window, std::function<void()> then);

} // namespace quorvane
