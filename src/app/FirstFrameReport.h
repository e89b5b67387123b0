#pragma once

class QCoreApplication;

namespace quorvane::app {

// For start-up measurements from outside the process: when the environment variable
// QUORVANE_FIRST_FRAME_FILE names a file, writes to it the steady clock's reading in nanoseconds
// (CLOCK_MONOTONIC on Linux), once the first frame of the first window to paint has been painted
// and handed to the platform. Without the variable it does nothing at all.
void reportFirstFrame(QCoreApplication& application);

} // namespace quorvane::app
