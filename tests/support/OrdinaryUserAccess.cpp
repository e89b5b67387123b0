#include "OrdinaryUserAccess.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <stdexcept>

namespace quorvane::testing {
namespace {

// Past file modes (read and write), past directory search, past another's exclusive terminal.
constexpr std::array overrides{CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_SYS_ADMIN};

// glibc has no wrapper for these two; libcap would be a dependency for two calls.
void readCapabilities(__user_cap_data_struct* data) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    if (::syscall(SYS_capget, &header, data) != 0) {
        throw std::runtime_error("capget failed");
    }
}

void writeCapabilities(const __user_cap_data_struct* data) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    if (::syscall(SYS_capset, &header, data) != 0) {
        throw std::runtime_error("capset failed");
    }
}

} // namespace

OrdinaryUserAccess::OrdinaryUserAccess() {
    readCapabilities(before_.data());
    auto reduced = before_;
    for (const int capability : overrides) {
        reduced[CAP_TO_INDEX(capability)].effective &= ~CAP_TO_MASK(capability);
    }
    writeCapabilities(reduced.data());
}

OrdinaryUserAccess::~OrdinaryUserAccess() {
    try {
        writeCapabilities(before_.data());
    } catch (...) {
        // Raising what is still permitted does not fail; the thread stays reduced if it did.
    }
}

} // namespace quorvane::testing
