/*
 * Sends made-up wheel events to controls in a scroll area and checks who reacts to them. With the
 * guard installed, an unfocused control must keep its value while the card scrolls; a focused one,
 * or one with no scroll area around it, must step its value instead. ScrolledCard builds the
 * window and supplies both tests with the wheel event. The tests run the event loop after
 * scrolling, focusing or showing, so that the state they read next is settled.
 */
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <functional>

#include "../UITestApplication.h"
#include "Vexelo/UI/Kit/KelvarWheelGuard.h"

namespace vexelo {
namespace {

using WheelGuardTest = UITest;

// A tall card in a scroll area with one control of each kind that takes the wheel.
struct ScrolledCard {
    QScrollArea area;
    QComboBox* combo = nullptr;
    QSpinBox* spin = nullptr;
    QDoubleSpinBox* doubleSpin = nullptr;
    QSlider* slider = nullptr;
    QComboBox* editable = nullptr;

    ScrolledCard() {
        auto* card = new QWidget;
        auto* layout = new QVBoxLayout(card);
        combo = new QComboBox;
        combo->addItems({"Ease Out", "Ease In Out", "Cubic Bezier"});
        spin = new QSpinBox;
        spin->setRange(0, 100);
        // Starting away from the ends of the range matters: at 0 a downward step would be clamped
        // and a wheel that got through would go unnoticed.
        spin->setValue(50);
        doubleSpin = new QDoubleSpinBox;
        doubleSpin->setValue(5);
        slider = new QSlider(Qt::Horizontal);
        slider->setRange(0, 100);
        slider->setValue(50);
        editable = new QComboBox;
        editable->setEditable(true);
        editable->addItems({"One", "Two", "Three"});
        for (QWidget* w :
             std::initializer_list<QWidget*>{combo, spin, doubleSpin, slider, editable}) {
            w->setAccessibleName(QStringLiteral("Control"));
            layout->addWidget(w);
            // The gap follows the last control too, so even there the card has room left to scroll
            // down and the scroll bar can still move.
            layout->addSpacing(400);
        }
        // The scroll area takes ownership of the card and, through it, of the controls, so the
        // pointers above stay valid as long as area lives.
        area.setWidget(card);
        area.setWidgetResizable(true);
        area.resize(300, 400);
        area.show();
        // The window hands its first control focus as it shows; a user who only scrolls has
        // given none.
        area.setFocus();
        QApplication::processEvents();
    }

    void wheelDownOver(QWidget* w) {
        const QPointF at(w->width() / 2.0, w->height() / 2.0);
        // An angle delta of -120 is one notch of an ordinary wheel turned down, which takes a
        // focused spin box from 50 to 49.
        QWheelEvent event(at, w->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(w, &event);
    }

    std::vector<double> values() const {
        return {double(combo->currentIndex()), double(spin->value()), doubleSpin->value(),
                double(slider->value()), double(editable->currentIndex())};
    }
};

TEST_F(WheelGuardTest, TheWheelOverAnUnfocusedControlScrollsTheCardAndChangesNothing) {
    installKelvarWheelGuard();
    ScrolledCard card;
    const std::vector<double> before = card.values();
    struct Case {
        const char* name;
        std::function<QWidget*()> target;
    };
    const Case cases[] = {
        {"combo box", [&] { return card.combo; }},
        {"spin box", [&] { return card.spin; }},
        {"double spin box", [&] { return card.doubleSpin; }},
        {"slider", [&] { return card.slider; }},
        {"editable combo box's line edit", [&] { return card.editable->lineEdit(); }},
    };
    for (const Case& c : cases) {
        QWidget* target = c.target();
        // Bringing the target into view may itself move the scroll bar, so the baseline is read
        // only afterwards and any increase comes from the wheel.
        card.area.ensureWidgetVisible(target);
        QApplication::processEvents();
        const int scrolled = card.area.verticalScrollBar()->value();
        card.wheelDownOver(target);
        // Compares the values of all five controls, so a wheel that changed a neighbour instead of
        // the target fails here as well.
        EXPECT_EQ(card.values(), before) << c.name;
        EXPECT_GT(card.area.verticalScrollBar()->value(), scrolled) << c.name;
        // Qt's own wheel focus would hand the control focus before any filter saw the wheel.
        QWidget* control = target == card.editable->lineEdit() ? card.editable : target;
        // WheelFocus is made of several bits that include those of StrongFocus, so the masked
        // value is compared with the whole constant; a control with plain StrongFocus passes.
        EXPECT_NE(control->focusPolicy() & Qt::WheelFocus, Qt::WheelFocus) << c.name;
    }
}

TEST_F(WheelGuardTest, AFocusedControlTakesTheWheelAndOneOutsideAScrollAreaKeepsIt) {
    installKelvarWheelGuard();
    ScrolledCard card;
    card.area.ensureWidgetVisible(card.spin);
    card.spin->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    // Stops the test if focus was not granted, because the checks below would then exercise the
    // unfocused case.
    ASSERT_TRUE(card.spin->hasFocus());
    const int scrolled = card.area.verticalScrollBar()->value();
    card.wheelDownOver(card.spin);
    EXPECT_EQ(card.spin->value(), 49);
    // An unmoved scroll bar shows that the spin box consumed the event and did not also pass it on
    // to the card.
    EXPECT_EQ(card.area.verticalScrollBar()->value(), scrolled);

    // Has no parent and so no scroll area above it. The helper uses nothing of the card but the
    // widget it is handed, so it serves here too.
    QSpinBox alone;
    alone.setAccessibleName(QStringLiteral("Alone"));
    alone.setValue(7);
    alone.show();
    QApplication::processEvents();
    card.wheelDownOver(&alone);
    EXPECT_EQ(alone.value(), 6);
}

}  // namespace
}  // namespace vexelo
