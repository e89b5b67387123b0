#pragma once

namespace quorvane::app {

// The program: parses the command line, then either prints the port listing or runs the window
// until it is closed. Returns the process exit status.
int runApplication(int argc, char** argv);

} // namespace quorvane::app
