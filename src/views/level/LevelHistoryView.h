#pragma once

#include "views/style/SteadyLabel.h"

#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>

class QPushButton;
class QLabel;

namespace quorvane {

class Button;
class DeviceStore;
class LevelHistoryGraph;
class LevelRecorder;

struct LevelFigures;

// The lesson's noise under the live level: the graph with its span (1, 10 or 60 minutes), the
// figures since connecting (Leq, the loudest reading and when, the share of time in each zone) as
// text a screen reader reads, "Reset" and "Export CSV…".
class LevelHistoryView : public QWidget {
    Q_OBJECT

public:
    // Asks for the file to write; empty when the user cancelled. A seam for the tests.
    using FileChooser = std::function<QString(QWidget* parent, const QString& suggested)>;

    // Both must outlive the view.
    LevelHistoryView(DeviceStore& store, LevelRecorder& recorder,
                     FileChooser chooseFile = systemFileChooser(), QWidget* parent = nullptr);

    static FileChooser systemFileChooser();

    LevelHistoryGraph* graph() const { return graph_; }
    QLabel* figuresLine() const { return &figures_->label(); }
    Button* resetButton() const { return reset_; }
    Button* exportButton() const { return export_; }
    QString status() const;

    void exportCsv();

protected:
    void changeEvent(QEvent* event) override;

private:
    // Every text in the language and the locale of now.
    void retranslate();
    void showFigures();
    QString figuresText(const LevelFigures& figures) const;

    DeviceStore& store_;
    LevelRecorder& recorder_;
    FileChooser chooseFile_;
    // The 1, 10 and 60 minute spans, in that order.
    std::array<QPushButton*, 3> spans_{};
    LevelHistoryGraph* graph_ = nullptr;
    SteadyLabel* figures_;
    QLabel* status_;
    Button* reset_ = nullptr;
    Button* export_ = nullptr;
};

} // namespace quorvane
