#include "views/style/WheelNeedsFocus.h"

#include <QApplication>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

using namespace quorvane;

namespace {

// One notch of a mouse wheel, upwards, over the middle of `widget`.
bool wheel(QWidget& widget) {
    const QPointF centre = QRectF(widget.rect()).center();
    QWheelEvent event(centre, widget.mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&widget, &event);
    return event.isAccepted();
}

} // namespace

// Scrolling a page past its controls changes none of them; a control the user chose takes the wheel.
class WheelNeedsFocusTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        window_ = std::make_unique<QWidget>();
        auto* area = new QScrollArea(window_.get());
        auto* page = new QWidget;
        auto* column = new QVBoxLayout(page);
        slider_ = new QSlider(Qt::Horizontal);
        slider_->setRange(0, 100);
        slider_->setValue(50);
        box_ = new QSpinBox;
        box_->setRange(0, 100);
        box_->setValue(50);
        other_ = new QSpinBox;
        column->addWidget(slider_);
        column->addWidget(box_);
        column->addWidget(other_);
        column->addSpacing(2000);
        area->setWidget(page);
        (new QVBoxLayout(window_.get()))->addWidget(area);
        new WheelNeedsFocus(*window_);
        window_->resize(400, 300);
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    }

    void cleanup() { window_.reset(); }

    void controlsWithoutFocusLeaveTheWheelToThePage() {
        other_->setFocus();
        QVERIFY(!wheel(*slider_));
        QVERIFY(!wheel(*box_));
        // The box's text field is part of the box.
        QVERIFY(!wheel(*box_->findChild<QWidget*>()));
        QCOMPARE(slider_->value(), 50);
        QCOMPARE(box_->value(), 50);
    }

    // A real wheel would otherwise give such a control the focus before anything else saw it.
    void noControlTakesTheFocusFromTheWheel() {
        for (const QWidget* control :
             {static_cast<QWidget*>(slider_), static_cast<QWidget*>(box_), static_cast<QWidget*>(other_)}) {
            QVERIFY(!(control->focusPolicy() & Qt::WheelFocus & ~Qt::StrongFocus));
            QVERIFY(control->focusPolicy() & Qt::StrongFocus);
        }
    }

    void theFocusedControlTakesTheWheel() {
        slider_->setFocus();
        QTRY_VERIFY(slider_->hasFocus());
        QVERIFY(wheel(*slider_));
        QVERIFY(slider_->value() != 50);
        box_->setFocus();
        QTRY_VERIFY(box_->hasFocus());
        wheel(*box_);
        QCOMPARE(box_->value(), 51);
    }

private:
    std::unique_ptr<QWidget> window_;
    QSlider* slider_ = nullptr;
    QSpinBox* box_ = nullptr;
    QSpinBox* other_ = nullptr;
};

QTEST_MAIN(WheelNeedsFocusTest)
#include "WheelNeedsFocusTest.moc"
