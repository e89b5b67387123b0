/*
 * Puts a graph of recorded levels, a line of figures and a CSV export into one panel. A recorded
 * reading leads to showFigures, which turns the recorder's history into text and switches the two
 * buttons; a change of the store only hands its draft to the graph. The constructor builds the
 * children without words, and retranslate supplies them at its end and again on a language or
 * locale change. The export reads the same history on demand and reports the outcome in the status
 * label.
 */
#include "LevelHistoryView.h"

#include "LevelHistoryGraph.h"
#include "history/LevelCsv.h"
#include "history/LevelRecorder.h"
#include "store/DeviceStore.h"
#include "views/i18n/Messages.h"
#include "views/style/Button.h"
#include "views/style/PressOnEnter.h"
#include "views/style/SteadyLabel.h"
#include "views/style/ViewHelpers.h"

#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

#include <array>

namespace quorvane {
namespace {

// The loops use one index for this array and for spans_, whose size of three is fixed in the
// header, so a span added here needs a larger array there.
constexpr std::array spanMinutes{1, 10, 60};
constexpr std::array zones{LevelName::Green, LevelName::Orange, LevelName::Red, LevelName::Max};

} // namespace

LevelHistoryView::LevelHistoryView(DeviceStore& store, LevelRecorder& recorder, FileChooser chooseFile,
                                   QWidget* parent)
    : QWidget(parent)
    , store_(store)
    , recorder_(recorder)
    , chooseFile_(std::move(chooseFile))
    , figures_(new SteadyLabel(this))
    , status_(new QLabel(this)) {
    setObjectName(QStringLiteral("levelHistory"));
    auto* head = new QHBoxLayout;
    head->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(this);
    title->setObjectName(QStringLiteral("levelHistoryTitle"));
    setStyleClass(title, QStringLiteral("group-heading"));
    head->addWidget(title, 1);
    // Plain buttons rather than a button group, which Qt makes one Tab stop: each span is a stop.
    for (std::size_t index = 0; index < spanMinutes.size(); ++index) {
        const int minutes = spanMinutes[index];
        auto* button = new QPushButton(this);
        button->setObjectName(QStringLiteral("historySpan%1").arg(minutes));
        button->setCheckable(true);
        // This marks the button and does not reach the graph: setSpan is called on a click alone,
        // so the value has to agree with the span the graph starts with.
        button->setChecked(minutes == 10);
        button->setAutoDefault(false);
        setStyleClass(button, QStringLiteral("btn btn-default btn-segment"));
        new PressOnEnter(*button);
        connect(button, &QPushButton::clicked, this, [this, minutes] {
            // Qt toggles a checkable button before it emits clicked, so a click on the checked 10
            // would leave no span checked. Setting all three from the chosen minutes checks it
            // again, and setChecked does not emit clicked, so this does not call itself.
            for (std::size_t each = 0; each < spanMinutes.size(); ++each) {
                spans_[each]->setChecked(spanMinutes[each] == minutes);
            }
            graph_->setSpan(std::chrono::minutes(minutes));
        });
        spans_[index] = button;
        head->addWidget(button);
    }
    // Made after the spans and before the buttons under it, so Tab meets them as they read.
    graph_ = new LevelHistoryGraph(recorder, this);
    reset_ = new Button(QString(), Button::Variant::Default, this);
    export_ = new Button(QString(), Button::Variant::Default, this);

    // They change with every reading, most often without needing another line.
    auto& figuresLabel = figures_->label();
    figuresLabel.setObjectName(QStringLiteral("levelFigures"));
    figures_->setSurface(QPalette::AlternateBase);
    figuresLabel.setWordWrap(true);
    setStyleClass(&figuresLabel, QStringLiteral("small muted"));
    status_->setObjectName(QStringLiteral("levelHistoryStatus"));
    status_->setTextFormat(Qt::PlainText);
    status_->setWordWrap(true);
    status_->hide();
    reset_->setObjectName(QStringLiteral("resetFigures"));
    export_->setObjectName(QStringLiteral("exportCsv"));
    connect(reset_, &QPushButton::clicked, &recorder_, &LevelRecorder::reset);
    connect(export_, &QPushButton::clicked, this, &LevelHistoryView::exportCsv);

    auto* foot = new QHBoxLayout;
    foot->setContentsMargins(0, 0, 0, 0);
    foot->addWidget(figures_, 1);
    foot->addWidget(reset_, 0, Qt::AlignTop);
    foot->addWidget(export_, 0, Qt::AlignTop);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(head);
    layout->addWidget(graph_);
    layout->addLayout(foot);
    layout->addWidget(status_);

    // Each reading changes the figures; the store's other changes can only move the bands.
    connect(&recorder_, &LevelRecorder::recorded, this, &LevelHistoryView::showFigures);
    connect(&store_, &DeviceStore::changed, this, [this] { graph_->setDraft(store_.draft()); });
    // The signals above tell of later changes only, so the draft of now is fetched once by hand.
    graph_->setDraft(store_.draft());
    // Comes last because it goes through the title, the spans, the graph and both buttons, and
    // through showFigures the figures too, all of which must exist by then.
    retranslate();
}

// The texts are looked up when the dialog opens, not when the chooser is made, so they follow the
// language of that moment. A cancelled dialog gives an empty string, which exportCsv takes as the
// sign to stop.
LevelHistoryView::FileChooser LevelHistoryView::systemFileChooser() {
    return [](QWidget* parent, const QString& suggested) {
        return QFileDialog::getSaveFileName(parent, message("exportCsvTitle"), suggested,
                                            message("csvFileFilter") + QStringLiteral(" (*.csv)"));
    };
}

QString LevelHistoryView::status() const {
    return status_->text();
}

QString LevelHistoryView::figuresText(const LevelFigures& figures) const {
    // The two optional figures are tested along with the count because both are dereferenced
    // below.
    if (figures.readings == 0 || !figures.leq || !figures.loudest) {
        return message("noReadingsYet");
    }
    const auto& where = locale();
    QStringList parts{
        message("leqFigure", {{u"value", where.toString(*figures.leq, 'f', 1)}}),
        message("loudestFigure",
                {{u"value", where.toString(figures.loudest->dba, 'f', 1)},
                 {u"time", where.toString(figures.loudest->at.toLocalTime().time(), QLocale::ShortFormat)}}),
    };
    for (const auto zone : zones) {
        // The share is a fraction, so 0.256 becomes 26. Each zone is rounded by itself and the
        // four need not add up to 100: three shares of a third and one of nothing read 33, 33, 33
        // and 0.
        parts << message("zoneShare",
                         {{u"zone", message(levelLabelKey(zone))},
                          {u"percent", where.toString(std::round(figures.share(zone) * 100), 'f', 0)}});
    }
    // A line may break between the figures, never inside one.
    for (auto& part : parts) {
        part.replace(u' ', QChar::Nbsp);
    }
    // Joined after the replacement, so the separator keeps its ordinary spaces and the label can
    // wrap there.
    return parts.join(QStringLiteral(" · "));
}

void LevelHistoryView::retranslate() {
    // The title is not kept as a member; it is found by the object name the constructor gave it,
    // so the two strings must stay equal.
    findChild<QLabel*>(QStringLiteral("levelHistoryTitle"))->setText(message("levelHistory"));
    for (std::size_t index = 0; index < spanMinutes.size(); ++index) {
        const int minutes = spanMinutes[index];
        auto* button = spans_[index];
        button->setText(message("spanMinutes", {{u"count", locale().toString(minutes)}}));
        button->setAccessibleName(message("spanMinutesName", {{u"count", locale().toString(minutes)}}));
    }
    graph_->setAccessibleName(message("levelHistory"));
    reset_->setText(message("resetFigures"));
    export_->setText(message("exportCsv"));
    export_->setToolTip(message("exportCsvTitle"));
    // The figures hold translated words and locale-formatted numbers, so they are built anew as
    // well.
    showFigures();
}

void LevelHistoryView::showFigures() {
    const auto& figures = recorder_.history().figures();
    const auto text = figuresText(figures);
    // Rounding often yields the same line again, as 61.24 and 61.23 both read 61.2, and the label
    // is then left alone.
    if (figures_->text() != text) {
        figures_->setText(text);
    }
    // Nothing to reset or export before the first reading.
    const bool anyReading = figures.readings > 0;
    reset_->setEnabled(anyReading);
    export_->setEnabled(anyReading);
}

void LevelHistoryView::exportCsv() {
    // The time comes from the recorder's clock and is written without a colon, which Windows does
    // not allow in file names: five past two in the afternoon ends the name in -1405.csv.
    const auto suggested = QStringLiteral("quorvane-levels-%1.csv")
                               .arg(recorder_.now().toLocalTime().toString(u"yyyy-MM-dd-HHmm"));
    const auto path = chooseFile_(this, suggested);
    if (path.isEmpty()) {
        return;
    }
    // The history is read after the chooser returns, so the rows are those present then, not those
    // at the click. With no readings the file holds the header alone.
    QByteArray csv = levelCsvHeader();
    const auto& history = recorder_.history();
    for (qsizetype index = 0; index < history.size(); ++index) {
        csv += levelCsvLine(history.at(index).sample);
    }
    // QSaveFile writes to a temporary file and replaces the target only in commit, so a failed
    // export leaves an earlier file of that name as it was.
    QSaveFile file(path);
    const auto name = QFileInfo(path).fileName();
    // The chain stops at the first failure: a short write is never committed, and errorString
    // below then tells of the step that failed.
    const bool written = file.open(QIODevice::WriteOnly) && file.write(csv) == csv.size() && file.commit();
    status_->setText(written
                         ? message("csvExported", {{u"file", name}})
                         : message("csvExportFailed", {{u"file", name}, {u"reason", file.errorString()}}));
    setStyleClass(status_, written ? QStringLiteral("small muted") : QStringLiteral("small bad"));
    status_->show();
}

void LevelHistoryView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::LocaleChange) {
        retranslate();
    }
}

} // namespace quorvane
