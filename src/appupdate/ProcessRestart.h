#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace quorvane {

// Starts `program` with `arguments`; throws Error when it cannot. Tests pass their own to watch
// the restart instead of leaving the test.
using RestartStep = std::function<void(const QString& program, const QStringList& arguments)>;

// Starts the program detached, then ends the event loop of this one.
void restartDetached(const QString& program, const QStringList& arguments);

} // namespace quorvane
