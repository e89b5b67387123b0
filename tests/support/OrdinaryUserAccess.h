#pragma once

#include <array>

#include <linux/capability.h>

namespace quorvane::testing {

// Holds the calling thread, and every thread it starts meanwhile, to file modes and exclusive
// terminals as an ordinary user is held, also when the tests run as root: drops the capabilities
// that pass over them from the thread's effective set, keeping them permitted so they come back
// at the end. For an ordinary user, who has none of them, it changes nothing.
class OrdinaryUserAccess {
public:
    OrdinaryUserAccess();
    ~OrdinaryUserAccess();
    OrdinaryUserAccess(const OrdinaryUserAccess&) = delete;
    OrdinaryUserAccess& operator=(const OrdinaryUserAccess&) = delete;

private:
    std::array<__user_cap_data_struct, _LINUX_CAPABILITY_U32S_3> before_{};
};

} // namespace quorvane::testing
