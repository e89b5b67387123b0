#pragma once

#include <QVariantAnimation>

#include <functional>

namespace quorvane {

// An endless, eased fade from full opacity down to `lowest` and back once per `periodMs`, which
// hands each opacity to `apply`. Owned by `owner`; started and stopped by the caller.
QVariantAnimation* makePulseAnimation(QObject* owner, int periodMs, double lowest,
                                      std::function<void(double)> apply);

} // namespace quorvane
