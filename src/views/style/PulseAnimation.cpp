/*
 * Builds a looping animation whose value runs from 1.0 to `lowest` and back, and feeds each value
 * to a callback; it is returned unstarted.
 */
#include "PulseAnimation.h"

namespace quorvane {

QVariantAnimation* makePulseAnimation(QObject* owner, int periodMs, double lowest,
                                      std::function<void(double)> apply) {
    auto* pulse = new QVariantAnimation(owner);
    pulse->setDuration(periodMs);
    pulse->setLoopCount(-1);
    pulse->setKeyValueAt(0.0, 1.0);
    pulse->setKeyValueAt(0.5, lowest);
    pulse->setKeyValueAt(1.0, 1.0);
    pulse->setEasingCurve(QEasingCurve::InOutQuad);
    // With `owner` as the receiver, the connection ends when it is destroyed.
    QObject::connect(pulse, &QVariantAnimation::valueChanged, owner,
                     [apply = std::move(apply)](const QVariant& value) { apply(value.toDouble()); });
    return pulse;
}

} // namespace quorvane
