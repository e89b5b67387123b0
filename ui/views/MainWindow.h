#pragma once

#include <QMainWindow>

namespace quorvane {

// The one application window, "main".
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    static constexpr QSize defaultSize{1120, 800};
    static constexpr QSize minimumInnerSize{900, 640};

    explicit MainWindow(QWidget* parent = nullptr);

Q_SIGNALS:
    // Emitted once the window has accepted its close, before it goes away.
    void closing();

protected:
    void closeEvent(QCloseEvent* event) override;
};

} // namespace quorvane
