// The live level card's history against the simulated indicator: the figures follow its readings
// as text a screen reader reads, the graph's readings can be picked by keyboard, and the CSV holds
// what was read.
#include "views/level/LevelHistoryView.h"

#include "history/LevelRecorder.h"
#include "simulator/SimulatedDevice.h"
#include "support/CardPictures.h"
#include "support/TaskOutcome.h"
#include "support/WindowRig.h"
#include "views/level/LevelHistoryGraph.h"
#include "views/level/LiveLevelCard.h"
#include "views/style/Button.h"
#include "views/style/Style.h"
#include "views/window/StandardCards.h"

#include <QAccessible>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

using namespace quorvane;
using namespace quorvane::testing;
using namespace std::chrono_literals;

namespace {

// The upper limit of each wait; a wait ends as soon as its condition holds.
constexpr int patience = 10000; // ms

// A shown window with the standard cards over a simulated store. The tests declare it after their
// rig, so it is destroyed first.
struct HistoryWindow {
    explicit HistoryWindow(WindowRig& rig)
        : window(rig.makeWindow(nullptr, rig.simulatedStore())) {
        addStandardCards(*window);
        // The view exists only once the cards have been added. The window's widget tree owns it,
        // so this pointer must not be used after the window is gone.
        view = window->findChild<LevelHistoryView*>();
        window->show();
    }
    bool connect() {
        const auto outcome = outcomeOf(window->store().connect(QStringLiteral("MOCK0")));
        // Succeeds only when the connection finished in time and reported true; an outcome without
        // a value counts as a failure. It can be called again after a disconnect.
        return QTest::qWaitFor([&] { return outcome->done; }, patience) && outcome->value.value_or(false);
    }
    const LevelHistory& history() const { return window->levelRecorder().history(); }

    std::unique_ptr<MainWindow> window;
    LevelHistoryView* view = nullptr;
};

} // namespace

// The simulated indicator delivers readings while the tests run, so they wait for a condition and
// check the number of readings against bounds instead of exact counts.
class LevelHistoryViewTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { registerFonts(); }

    void theFiguresFollowTheReadingsAsText_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("leqWord");
        // The space after the word is a no-break space; an ordinary one would not match.
        QTest::newRow("English") << QStringLiteral("en-GB") << QStringLiteral("Leq\u00a0");
        QTest::newRow("French") << QStringLiteral("fr-FR") << QStringLiteral("Leq\u00a0");
    }
    void theFiguresFollowTheReadingsAsText() {
        QFETCH(QString, language);
        QFETCH(QString, leqWord);
        WindowRig rig({.preferredLanguages = {language}});
        HistoryWindow history(rig);
        QVERIFY(history.view);
        QVERIFY(history.view->figuresLine()->text().startsWith(
            language == u"fr-FR" ? QStringLiteral("Aucune") : QStringLiteral("No readings")));
        QVERIFY(history.connect());
        QTRY_VERIFY_WITH_TIMEOUT(history.history().figures().readings >= 3, patience);

        // The text says what the figures are, in the window's language and number form, each figure
        // kept on one line.
        const auto& figures = history.history().figures();
        // The figure is formatted with the view's own locale, so that French gets its decimal
        // comma. leq is optional and is read only after the wait above has seen readings.
        const auto leq = history.view->locale().toString(*figures.leq, 'f', 1);
        QTRY_VERIFY_WITH_TIMEOUT(history.view->figuresLine()->text().startsWith(leqWord + leq), patience);
        // Qt's accessibility cache owns this interface, so it is not deleted here.
        auto* accessible = QAccessible::queryAccessibleInterface(history.view->figuresLine());
        QVERIFY(accessible);
        QCOMPARE(accessible->text(QAccessible::Name), history.view->figuresLine()->text());

        // More readings, more figures: the text follows them.
        const auto before = history.history().figures().readings;
        // Strictly more than two further readings: with 3 before, the wait ends at 6.
        QTRY_VERIFY_WITH_TIMEOUT(history.history().figures().readings > before + 2, patience);
        const auto now = history.view->locale().toString(*history.history().figures().leq, 'f', 1);
        QTRY_VERIFY_WITH_TIMEOUT(history.view->figuresLine()->text().startsWith(leqWord + now), patience);
        // A gap would start a new stroke, so a single one means the readings followed each other
        // unbroken.
        QCOMPARE(history.view->graph()->strokeCount(), 1);
    }

    void theGraphsReadingsArePickedByKeyboard() {
        WindowRig rig;
        HistoryWindow history(rig);
        QVERIFY(history.connect());
        // Several points are needed so that the Right key has a later reading to move to.
        QTRY_VERIFY_WITH_TIMEOUT(history.view->graph()->shownPoints().size() >= 3, patience);
        auto* graph = history.view->graph();
        graph->setFocus();
        QTest::keyClick(graph, Qt::Key_Home);
        const auto first = graph->picked();
        QVERIFY(first.has_value());
        // The description ends with the picked level to one decimal, in the graph's number form:
        // 53.24 would end in "53.2 dBA" in English.
        QVERIFY2(graph->accessibleDescription().endsWith(graph->locale().toString(first->dba, 'f', 1) +
                                                         QStringLiteral(" dBA")),
                 qPrintable(graph->accessibleDescription()));
        QTest::keyClick(graph, Qt::Key_Right);
        QVERIFY(graph->picked()->at > first->at);
        QTest::keyClick(graph, Qt::Key_Escape);
        QCOMPARE(graph->picked(), std::nullopt);
    }

    void aNewConnectionStartsAfreshAndResetClears() {
        WindowRig rig;
        HistoryWindow history(rig);
        // Nothing to reset or export before the first reading.
        QVERIFY(!history.view->resetButton()->isEnabled());
        QVERIFY(!history.view->exportButton()->isEnabled());
        QVERIFY(history.connect());
        QTRY_VERIFY_WITH_TIMEOUT(history.history().figures().readings >= 2, patience);
        QVERIFY(history.view->resetButton()->isEnabled());
        QVERIFY(history.view->exportButton()->isEnabled());
        const auto gone = outcomeOf(history.window->store().disconnect());
        QTRY_VERIFY_WITH_TIMEOUT(gone->done, patience);
        // Counted after the disconnect has finished: the readings outlive the connection, and it
        // is the next connection that starts afresh.
        const auto kept = history.history().size();
        QVERIFY(kept >= 2);
        QVERIFY(history.connect());
        QTRY_VERIFY_WITH_TIMEOUT(history.history().figures().readings >= 1, patience);
        QVERIFY(history.history().size() < kept + 2);

        QTest::mouseClick(history.view->resetButton(), Qt::LeftButton);
        // One reading is allowed for, since the indicator is still connected and may deliver it
        // between the click and this check.
        QVERIFY(history.history().figures().readings <= 1);
    }

    void exportsTheReadingsAsCsv() {
        WindowRig rig;
        const auto path = rig.folder.filePath(QStringLiteral("lesson.csv"));
        auto window = rig.makeWindow(nullptr, rig.simulatedStore());
        // The view is built by hand so that its third argument can answer with a fixed path in
        // place of asking the user. The lambda holds path by reference, so path is declared before
        // the window and outlives the view.
        auto* view = new LevelHistoryView(window->store(), window->levelRecorder(),
                                          [&path](QWidget*, const QString&) { return path; });
        auto* card = new LiveLevelCard(window->store());
        // The layout puts the view under the card as its parent, so neither is deleted by hand.
        card->bodyLayout()->addWidget(view);
        window->setCards(card, nullptr, nullptr, nullptr);
        const auto connected = outcomeOf(window->store().connect(QStringLiteral("MOCK0")));
        QTRY_VERIFY_WITH_TIMEOUT(connected->done, patience);
        QTRY_VERIFY_WITH_TIMEOUT(window->levelRecorder().history().size() >= 3, patience);
        // Taken before the click, as further readings may still reach the file. With 3 readings
        // here, the split below must give at least 5 parts.
        const auto readings = window->levelRecorder().history().size();
        QTest::mouseClick(view->exportButton(), Qt::LeftButton);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file's lines end in CR LF. Splitting at the line feed leaves the carriage return on
        // each line, which is why the expected texts end in "\r".
        const auto lines = file.readAll().split('\n');
        QCOMPARE(lines.first(), QByteArray("time,dBA,zone\r"));
        // The header, a line per reading kept when it was written, and the empty rest after the last
        // line end.
        QVERIFY(lines.size() >= readings + 2);
        // The zone is the last column. The simulated level decides which of the four words it is,
        // so each of them is accepted.
        QVERIFY(lines[1].endsWith(",green\r") || lines[1].endsWith(",orange\r") ||
                lines[1].endsWith(",red\r") || lines[1].endsWith(",max\r"));
        // The message names the file without its folder.
        QCOMPARE(view->status(), QStringLiteral("Readings written to lesson.csv."));
    }

    // Not a check: the card with its history, to look at in both themes and languages.
    void pictures_data() { addPictureRows(); }
    void pictures() {
        QFETCH(QString, theme);
        QFETCH(QString, language);
        QFETCH(int, width);
        // The rig takes on the row's language and theme before the window is made; a theme other
        // than light counts as dark.
        WindowRig rig({.preferredLanguages = {language}, .prefersLight = theme == u"light"});
        HistoryWindow history(rig);
        // The window as wide as the row says, or as narrow as it can be made.
        history.window->resize(width, 800);
        QVERIFY(history.connect());
        // Enough readings for the graph to have a line worth looking at.
        QTRY_VERIFY_WITH_TIMEOUT(history.history().size() >= 20, patience);
        QVERIFY(QTest::qWaitForWindowExposed(history.window.get()));
        // Other widgets may lie between the view and its card, so the parents are climbed until
        // the card is found. Without one the loop ends on null and the check below fails.
        auto* card = history.view->parentWidget();
        while (card && !qobject_cast<LiveLevelCard*>(card)) {
            card = card->parentWidget();
        }
        QVERIFY(card);
        QVERIFY(savePicture(pictureAsFirstShown(*card), QStringLiteral("level-history")));
    }
};

QTEST_MAIN(LevelHistoryViewTest)
#include "LevelHistoryViewTest.moc"
