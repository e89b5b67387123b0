#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace quorvane {

// One serial port as the user interface knows it.
struct PortInfo {
    QString path;  // what `open` takes to reach this port again
    QString label; // shown in the port chooser
    bool likelyQuorvane = false;
    std::optional<std::uint16_t> vid;
    std::optional<std::uint16_t> pid;
    std::optional<QString> serialNumber;

    friend bool operator==(const PortInfo&, const PortInfo&) = default;
};

// USB vendor id under which an indicator enumerates.
inline constexpr std::uint16_t quorvaneVendorId = 0x2E8A;

} // namespace quorvane
