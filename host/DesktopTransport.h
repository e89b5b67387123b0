#pragma once

#include "CommandLine.h"
#include "Transport.h"

#include <memory>

namespace quorvane::host {

// The transport the program's store keeps: the simulated indicator with --mock, otherwise the
// serial bridge, which also offers the --port paths.
std::unique_ptr<Transport> createDesktopTransport(const CommandLine& options);

} // namespace quorvane::host
