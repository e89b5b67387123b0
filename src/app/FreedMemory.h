#pragma once

#include <functional>

namespace quorvane {
class MainWindow;
}

namespace quorvane::app {

// Hands the heap's free pages back to the system (glibc keeps them mapped unless asked).
void trimHeap();

// Start-up leaves most of the heap it used free again (fontconfig's configuration, the style
// sheet's parse, the certificates the update check loads), but still counted against the
// program. Calls `trim` once the window's splash has gone, and once the update check has answered.
void returnFreedMemoryWhenSettled(MainWindow& window, std::function<void()> trim = trimHeap);

} // namespace quorvane::app
