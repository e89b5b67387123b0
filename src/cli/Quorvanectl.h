#pragma once

namespace quorvane::cli {

// The whole program: parses the arguments, picks the indicators, runs the command on each of them
// at once on one event loop, and returns the exit status.
int runQuorvanectl(int argc, char** argv);

} // namespace quorvane::cli
