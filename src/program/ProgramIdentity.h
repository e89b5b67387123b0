#pragma once

#include <QLatin1StringView>

namespace quorvane {

// What the program says about itself; compiled in and read-only.
struct ProgramIdentity {
    static constexpr QLatin1StringView productName{"Quorvane Configurator"};
    static constexpr QLatin1StringView version{"1.0.4"};
    static constexpr QLatin1StringView identifier{"com.brindlex.quorvane.configurator"};
    static constexpr QLatin1StringView description{
        "Desktop configuration tool for the Quorvane sound-level indicator"};
    static constexpr QLatin1StringView authors{"Brindlex"};
    static constexpr QLatin1StringView packageName{"quorvane-configurator"};
    // Where the user's preferences and the window geometry live (QSettings).
    static constexpr QLatin1StringView organisation{"Brindlex"};
};

} // namespace quorvane
