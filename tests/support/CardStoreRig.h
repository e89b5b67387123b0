#pragma once

// A store over an indicator that the test plays, for the cards that read it: the level the
// indicator reports can be set at any time.
#include "ScriptedIndicator.h"
#include "TaskOutcome.h"
#include "views/i18n/MessageCatalogue.h"

#include <QTest>

#include <optional>

namespace quorvane::testing {

inline constexpr int panelPatience = 10000; // ms

class CardStoreRig {
public:
    CardStoreRig() {
        scripted.indicator->override = [this](const QString& command) -> std::optional<Answer> {
            if (command == QStringLiteral("dba")) {
                return Answer::say({levelLine});
            }
            return std::nullopt;
        };
    }

    DeviceStore& store() { return *scripted.store; }
    DeviceConfig& indicatorSettings() { return scripted.indicator->settings; }

    // The next level replies carry this reading (with one decimal), or say the microphone warms up.
    void reportLevel(std::optional<double> dba) {
        levelLine =
            dba ? QStringLiteral("dba: %1 dBA").arg(*dba, 0, 'f', 1) : QStringLiteral("dba: warming up...");
    }

    // Connects and waits for the settings; false when the connect did not succeed in time.
    bool connect() {
        const auto outcome = outcomeOf(store().connect(QStringLiteral("/dev/ttyACM0")));
        return QTest::qWaitFor([&] { return outcome->done; }, panelPatience) &&
               outcome->value == std::optional(true);
    }

    ScriptedStore scripted;
    QString levelLine = QStringLiteral("dba: warming up...");
};

} // namespace quorvane::testing
