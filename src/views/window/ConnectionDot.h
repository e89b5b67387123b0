#pragma once

#include "store/ConnectionState.h"
#include "views/style/ThemePalette.h"

#include <QWidget>

class QVariantAnimation;

namespace quorvane {

// The 9-pixel disc beside the state text: the accent with a glow when connected, grey when not,
// the warning colour pulsing once a second while connecting. Its state is also the dynamic
// property "class" ("dot-on", "dot-pending", "dot-off").
class ConnectionDot : public QWidget {
    Q_OBJECT

public:
    explicit ConnectionDot(QWidget* parent = nullptr);

    ConnectionState state() const { return state_; }
    void setState(ConnectionState state);
    void setColours(const ThemePalette& colours);
    // 1 at rest; dips to 0.3 mid-cycle while connecting.
    double opacity() const { return opacity_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ConnectionState state_ = ConnectionState::Disconnected;
    ThemePalette colours_;
    double opacity_ = 1.0;
    QVariantAnimation* pulse_;
};

} // namespace quorvane
