// How the style draws the states of controls. Every kind of button shows where the keyboard is, in both
// themes, in its own colours: a two-pixel ring (the accent around a plain button and a toggle, the ink inside
// the accent fill of a primary button, the bad colour around a danger button and a banner's "×"), and nothing
// moves. The focused buttons are saved into the build folder (focus-ring-*.png) for a look.
#include "views/colour/ColourWell.h"
#include "views/style/Button.h"
#include "views/style/Style.h"
#include "views/style/ThemePalette.h"
#include "views/style/ViewHelpers.h"
#include "views/window/Banner.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace quorvane;

namespace {

// The button under test in a page of the theme, with a field beside it that holds the keyboard
// first.
struct Page {
    explicit Page(const QString& kind) {
        page.setAutoFillBackground(true);
        auto* layout = new QHBoxLayout(&page);
        layout->setContentsMargins(16, 16, 16, 16);
        layout->addWidget(field);
        if (kind == u"toggle") {
            button = new QPushButton(QStringLiteral("EN"), &page);
            setStyleClass(button, QStringLiteral("toggle toggle-lang"));
            button->setFixedSize(metrics::toggleSize, metrics::toggleSize);
        } else if (kind == u"colour well") {
            auto* well = new ColourWell(std::chrono::milliseconds(350), &page);
            well->setColour(QColor(0xff, 0x5a, 0x00));
            button = well;
        } else if (kind == u"banner close") {
            auto* banner = new Banner(Banner::Kind::Error, true, &page);
            banner->setText(QStringLiteral("Port is busy"));
            button = banner->closeButton();
            layout->addWidget(banner, 1);
        } else {
            const auto variant = kind == u"primary"  ? Button::Variant::Primary
                                 : kind == u"danger" ? Button::Variant::Danger
                                                     : Button::Variant::Default;
            button = new Button(QStringLiteral("Disconnect"), variant, &page);
        }
        if (!button->parentWidget() || button->parentWidget() == &page) {
            layout->addWidget(button);
        }
        field->setFocus();
    }

    QWidget page;
    QLineEdit* field = new QLineEdit(&page);
    QPushButton* button = nullptr;
};

} // namespace

class ControlLookTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void ring_data() {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("kind");
        for (const auto* theme : {"dark", "light"}) {
            for (const auto* kind :
                 {"default", "primary", "danger", "toggle", "banner close", "colour well"}) {
                QTest::newRow(
                    qPrintable(QStringLiteral("%1-%2").arg(QLatin1String(theme), QLatin1String(kind))))
                    << QString::fromLatin1(theme) << QString::fromLatin1(kind);
            }
        }
    }

    void ring() {
        QFETCH(QString, theme);
        QFETCH(QString, kind);
        applyTheme(*qApp, theme);
        const auto colours = ThemePalette::forTheme(theme);
        const QColor expected = kind == u"primary"                             ? colours.inkOnAccent
                                : kind == u"danger" || kind == u"banner close" ? colours.bad
                                                                               : colours.accent;
        Page rig(kind);
        rig.page.show();
        QVERIFY(QTest::qWaitForWindowActive(&rig.page));
        QTRY_VERIFY(rig.field->hasFocus());
        const auto size = rig.button->size();
        // Taken from the page, since a borderless button has no background of its own.
        const auto at = [&](const QImage& picture, int x) {
            return picture.pixelColor(rig.button->mapTo(&rig.page, QPoint(x, rig.button->height() / 2)));
        };
        const auto unfocused = rig.page.grab().toImage();

        rig.button->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(rig.button->hasFocus());
        const auto focused = rig.page.grab().toImage();
        QCOMPARE(rig.button->size(), size);
        // The ring's outer pixel on both sides; the second one on plain and danger buttons.
        const int width = rig.button->width();
        QCOMPARE(at(focused, 0).name(), expected.name());
        QCOMPARE(at(focused, width - 1).name(), expected.name());
        if (kind != u"banner close") {
            QCOMPARE(at(focused, 1).name(), expected.name());
            QCOMPARE(at(focused, width - 2).name(), expected.name());
        }
        QVERIFY(at(unfocused, 0) != at(focused, 0));

        const auto name = QStringLiteral("focus-ring-%1.png")
                              .arg(QLatin1String(QTest::currentDataTag()))
                              .replace(u' ', u'-');
        QVERIFY(focused.save(QDir(QStringLiteral(QT_TESTCASE_BUILDDIR)).filePath(name)));
    }

    // The scroll bars follow the flat look: the theme's background, a line-coloured handle, no
    // arrows.
    void scrollBars_data() {
        QTest::addColumn<QString>("theme");
        QTest::newRow("dark") << "dark";
        QTest::newRow("light") << "light";
    }

    void scrollBars() {
        QFETCH(QString, theme);
        applyTheme(*qApp, theme);
        const auto colours = ThemePalette::forTheme(theme);
        QScrollArea area;
        auto* tall = new QWidget;
        tall->setMinimumSize(100, 2000);
        area.setWidget(tall);
        area.resize(200, 300);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        auto* bar = area.verticalScrollBar();
        QTRY_VERIFY(bar->isVisible());
        QCOMPARE(bar->width(), 10);
        const auto picture = bar->grab().toImage();
        QCOMPARE(picture.pixelColor(5, 4).name(), colours.line.name());
        QCOMPARE(picture.pixelColor(0, bar->height() - 4).name(), colours.background.name());
        QCOMPARE(picture.pixelColor(5, bar->height() - 4).name(), colours.background.name());
        QVERIFY(picture.save(QDir(QStringLiteral(QT_TESTCASE_BUILDDIR))
                                 .filePath(QStringLiteral("scroll-bar-%1.png").arg(theme))));
    }

    // The colour well's picker, Qt's colour dialog, in the window's look in both themes, saved
    // (colour-dialog-*.png) for a look.
    void colourDialog_data() { scrollBars_data(); }

    void colourDialog() {
        QFETCH(QString, theme);
        applyTheme(*qApp, theme);
        QColorDialog dialog(QColor(0xff, 0x5a, 0x00));
        dialog.setOption(QColorDialog::DontUseNativeDialog);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const auto picture = dialog.grab().toImage();
        QVERIFY(picture.save(QDir(QStringLiteral(QT_TESTCASE_BUILDDIR))
                                 .filePath(QStringLiteral("colour-dialog-%1.png").arg(theme))));
        // On the card's surface, its buttons framed like the window's plain buttons.
        const auto colours = ThemePalette::forTheme(theme);
        QCOMPARE(picture.pixelColor(2, picture.height() - 2).name(), colours.surface.name());
        auto* ok = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        const auto at = [&](QPoint point) { return picture.pixelColor(ok->mapTo(&dialog, point)).name(); };
        QCOMPARE(at({0, ok->height() / 2}), colours.line.name());
        QCOMPARE(at({4, 4}), colours.secondSurface.name());
    }
};

QTEST_MAIN(ControlLookTest)
#include "ControlLookTest.moc"
