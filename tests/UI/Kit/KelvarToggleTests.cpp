/*
 * Tests the kit's toggles, push button looks and the helpers beneath them: spring curve, label
 * fitting, metric tables and state colours are checked as plain functions, then real widgets are
 * clicked, resized, focused and queried through accessibility. User actions must emit the button's
 * signals while setOn changes the look silently, and several cases check both sides of that.
 * Animations hang on one global switch: tests that read an end position right after a click need
 * it off, so the tests that turn it on turn it off again before they end.
 */
#include <QAccessible>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <cmath>

#include "../UITestApplication.h"
#include "Vexelo/UI/Hover/KelvarAnimationSwitch.h"
#include "Vexelo/UI/Hover/KelvarTooltipModifier.h"
#include "Vexelo/UI/Hover/PointerCursorModifier.h"
#include "Vexelo/UI/Kit/KelvarControlAnimation.h"
#include "Vexelo/UI/Kit/KelvarPanels.h"
#include "Vexelo/UI/Kit/KelvarPhysicalButtonModifier.h"
#include "Vexelo/UI/Kit/KelvarPhysicalSlideToggle.h"
#include "Vexelo/UI/Kit/KelvarPhysicalToggle.h"
#include "Vexelo/UI/Kit/KelvarSlider.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"

namespace vexelo {
namespace {

using ToggleTest = UITest;
using Size = KelvarPhysicalControlSize;

// Samples the step response from 0 towards 1 at 2000 points up to its settling time. A damping
// below 1 must overshoot by the amount in the table, for example e^(−4.864) ≈ 0.00773 at 0.84, and
// a damping of 1 must not pass the target. The response time stretches the curve but has no part
// in the overshoot.
TEST(KelvarSpring, RisesOvershootsByItsDampingAndSettlesInItsTime) {
    struct Case {
        double response, damping, overshoot;
    };
    // A released spring's first peak overshoots by e^(-zeta pi / sqrt(1 - zeta^2)).
    for (const Case c : {Case{0.32, 0.84, 0.00773}, Case{0.18, 0.85, 0.00637},
                         Case{0.5, 0.5, 0.16303}, Case{0.32, 1.0, 0.0}}) {
        SCOPED_TRACE(c.damping);
        EXPECT_EQ(kelvarSpringPosition(0, c.response, c.damping), 0);
        const double settle = kelvarSpringSettleSeconds(c.response, c.damping);
        double peak = 0;
        double previous = 0;
        bool rising = true;
        for (int i = 1; i <= 2000; ++i) {
            const double x = kelvarSpringPosition(settle * i / 2000, c.response, c.damping);
            if (rising && x < previous) rising = false;
            if (rising) {
                EXPECT_GE(x, previous);
            }
            peak = std::max(peak, x);
            previous = x;
        }
        if (c.overshoot > 0) {
            // The peak is read from samples, so it can fall slightly short of the true one; 0.0005
            // leaves room for that.
            EXPECT_NEAR(peak - 1, c.overshoot, 0.0005);
        } else {
            EXPECT_LE(peak, 1);
        }
        // From its settling time on it stays within a thousandth of its target.
        for (double t = settle; t < settle * 3; t += settle / 50)
            EXPECT_NEAR(kelvarSpringPosition(t, c.response, c.damping), 1, 0.001 + 1e-9) << t;
        // Without oscillation the bound is tight: the curve is not longer than it needs.
        if (c.damping >= 1) {
            EXPECT_GT(1 - kelvarSpringPosition(settle * 0.9, c.response, c.damping), 0.001);
        }
    }
    // The sidebar's spring settles in under half a second.
    EXPECT_NEAR(kelvarSpringSettleSeconds(0.32, 0.84), 0.456, 0.001);
}

// Fitting goes in two steps that must agree: kelvarFittedLabelFont picks a font for the width left
// beside the symbol, then kelvarFittedLabelText cuts what is still too wide at that font. Both
// have to work from the same room, the second with the symbol taken off, or a title that was
// shrunk to fit would still be cut.
TEST_F(ToggleTest, ButtonLabelsShrinkTheirTextBesideTheSymbolAndCutOnlyWhatDoesNotFit) {
    QFont natural;
    natural.setPixelSize(13);
    const QString title = QStringLiteral("Smooth Zoom");
    const double advance = QFontMetricsF(natural).horizontalAdvance(title);
    // The width taken up beside the text, 22 in all, which does not shrink with the font.
    const double symbol = 16 + 6;

    // A text exactly as wide as its room, or within rounding of it, is drawn whole.
    EXPECT_EQ(kelvarFittedLabelText(natural, title, advance), title);
    EXPECT_EQ(kelvarFittedLabelText(natural, title, advance - 0.25), title);
    const QString cut = kelvarFittedLabelText(natural, title, advance * 0.6);
    EXPECT_NE(cut, title);
    // The cut is marked by the single ellipsis character U+2026, not by three dots.
    EXPECT_TRUE(cut.endsWith(QChar(0x2026)));

    // With room for both the natural font stays; with less, only the text shrinks, so that it
    // fits beside the symbol instead of being cut at a font still too wide.
    EXPECT_EQ(kelvarFittedLabelFont(natural, title, symbol, symbol + advance, 0.6).pixelSize(), 13);
    // Four fifths of the text's width asks for a font of about 13 × 0.8 = 10.4, above the floor of
    // 13 × 0.6 = 7.8, so the title can fit by shrinking alone.
    const double room = symbol + advance * 0.8;
    const QFont shrunk = kelvarFittedLabelFont(natural, title, symbol, room, 0.6);
    EXPECT_LT(shrunk.pixelSize(), 13);
    EXPECT_LE(symbol + QFontMetricsF(shrunk).horizontalAdvance(title), room + 0.5);
    EXPECT_EQ(kelvarFittedLabelText(shrunk, title, room - symbol), title);
    // Never below the floor, and not at all without one.
    EXPECT_GE(kelvarFittedLabelFont(natural, title, symbol, symbol + 5, 0.6).pixelSize(), 7);
    // A minimum scale of 1 turns shrinking off, even with 5 pixels left for the text.
    EXPECT_EQ(kelvarFittedLabelFont(natural, title, symbol, symbol + 5, 1).pixelSize(), 13);
}

// The rows are positional, so inserting or reordering a field of the struct shifts the meaning of
// each number after it. The fourth and fifth are the horizontal and vertical padding, 14 and 8 for
// small, which the button look's test reads by name.
TEST(KelvarPhysicalControlMetricsTable, GivesEachSizeItsLengths) {
    EXPECT_EQ(kelvarPhysicalControlMetrics(Size::small),
              (KelvarPhysicalControlMetrics{12, 11, 13, 14, 8, 30, 108, 30, 2, 1.5}));
    EXPECT_EQ(kelvarPhysicalControlMetrics(Size::regular),
              (KelvarPhysicalControlMetrics{13, 12, 14, 18, 10, 34, 136, 34, 2, 1.5}));
    EXPECT_EQ(kelvarPhysicalControlMetrics(Size::large),
              (KelvarPhysicalControlMetrics{14, 13, 16, 20, 12, 40, 156, 40, 3, 2}));
}

TEST(KelvarPhysicalControlBodyShape, DerivesTheRadiiFromTheShape) {
    KelvarPhysicalControlMetrics m = kelvarPhysicalControlMetrics(Size::regular);
    KelvarPhysicalControlRadii r =
        kelvarPhysicalControlRadii(m, KelvarPhysicalControlShape::roundedRectangle);
    EXPECT_DOUBLE_EQ(r.well, 2);
    EXPECT_DOUBLE_EQ(r.rim, 1.5);
    EXPECT_DOUBLE_EQ(r.face, 1.5);
    // For a circle all three radii become 17, half of the 34 height in the regular row.
    r = kelvarPhysicalControlRadii(m, KelvarPhysicalControlShape::circle);
    EXPECT_DOUBLE_EQ(r.well, 17);
    EXPECT_DOUBLE_EQ(r.rim, 17);
    EXPECT_DOUBLE_EQ(r.face, 17);
    // An outer radius smaller than the inset to the rim must give a square rim, not a negative
    // radius.
    m.outerCornerRadius = 0.4;
    EXPECT_DOUBLE_EQ(
        kelvarPhysicalControlRadii(m, KelvarPhysicalControlShape::roundedRectangle).rim, 0);
    // The face is the key inset by 6, lowered 0.1925 + 0.55 when on.
    EXPECT_EQ(kelvarPhysicalControlFaceRect(QRectF(0, 0, 172, 34), 0), QRectF(6, 6, 160, 22));
    // The tutorial anchors tested below depend on this drop: there a top of 36 + 0.7425 is rounded
    // to 37.
    EXPECT_NEAR(kelvarPhysicalControlFaceRect(QRectF(0, 0, 172, 34), 1).top(), 6.7425, 1e-12);
}

TEST(KelvarPhysicalControlBodyLabel, DarkensWithHoverAndFadesWhenDisabled) {
    // QColor keeps alpha in 16 bits, so 0.64 comes back slightly off and is compared to within
    // 1e-4.
    EXPECT_NEAR(kelvarPhysicalControlLabelColor({0, 0, 0, true}).alphaF(), 0.64, 1e-4);
    EXPECT_NEAR(kelvarPhysicalControlLabelColor({0, 1, 0, true}).alphaF(), 0.88, 1e-4);
    // Being disabled takes over: with hover at its full amount the label would be dark, yet it
    // gets 0.45.
    EXPECT_NEAR(kelvarPhysicalControlLabelColor({1, 1, 0, false}).alphaF(), 0.45, 1e-4);
}

TEST_F(ToggleTest, AToggleKeyFlipsOnAClickAndShowsTheModelSilently) {
    KelvarPhysicalToggle key("Stroke", "square.on.square", Size::regular, false);
    QSignalSpy clicks(&key, &QAbstractButton::clicked);
    key.show();
    QTest::mouseClick(&key, Qt::LeftButton);
    EXPECT_TRUE(key.isOn());
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_TRUE(clicks.at(0).at(0).toBool());
    // Exactly 1 right after the click means the look jumped to its end, which holds while
    // animations are off.
    EXPECT_DOUBLE_EQ(key.bodyState().on, 1);
    EXPECT_EQ(key.accessibleDescription(), "On");
    key.setOn(false);
    // Still one click: showing the model's value must not pass for a user's action, or an owner
    // that writes the model on clicks would be called by its own update.
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_DOUBLE_EQ(key.bodyState().on, 0);
    EXPECT_EQ(key.accessibleDescription(), "Off");
    // A key takes Space from the keyboard like any button.
    key.setFocus();
    QTest::keyClick(&key, Qt::Key_Space);
    EXPECT_TRUE(key.isOn());
}

// A screen reader toggles through the accessible interface: that is a click, which the
// toggle's owners act on, not a silent flip of the look.
TEST_F(ToggleTest, AScreenReadersToggleIsAClickOnBothToggleKinds) {
    KelvarPhysicalToggle key("Stroke", "square.on.square", Size::regular, false);
    KelvarPhysicalSlideToggle slide(KelvarPhysicalSlideToggle::Size::regular);
    // The casts give the list one element type, so both kinds go through the same steps by way of
    // QAbstractButton.
    for (QAbstractButton* button :
         {static_cast<QAbstractButton*>(&key), static_cast<QAbstractButton*>(&slide)}) {
        SCOPED_TRACE(button->accessibleName().toStdString());
        QSignalSpy clicks(button, &QAbstractButton::clicked);
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(button);
        ASSERT_NE(face, nullptr);
        // Asserted before use, because a null action interface would crash the run instead of
        // failing this test.
        ASSERT_NE(face->actionInterface(), nullptr);
        EXPECT_EQ(face->role(), QAccessible::CheckBox);
        EXPECT_TRUE(face->actionInterface()->actionNames().contains(
            QAccessibleActionInterface::toggleAction()));
        face->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        ASSERT_EQ(clicks.count(), 1);
        EXPECT_TRUE(clicks.at(0).at(0).toBool());
        EXPECT_TRUE(button->isChecked());
        EXPECT_TRUE(face->state().checked);
        button->setEnabled(false);
        face->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        EXPECT_EQ(clicks.count(), 1) << "a disabled toggle ignores it";
        EXPECT_TRUE(button->isChecked());
    }
}

// The widths tie in with the regular metrics row: an icon alone is 34 + 2 × 18 = 70 wide, and a
// titled key is at least 136 + 2 × 18 = 172. A title's own width depends on the font, so the
// titled checks are lower bounds.
TEST_F(ToggleTest, AToggleKeyIsAtLeastItsMinimumWidthAndNamesItsSymbolWithoutATitle) {
    KelvarPhysicalToggle iconOnly({}, "eye", Size::regular, false);
    // With no title the symbol's name stands in, so that a screen reader has something to
    // announce.
    EXPECT_EQ(iconOnly.accessibleName(), "eye");
    EXPECT_EQ(iconOnly.sizeHint(), QSize(70, 34));
    KelvarPhysicalToggle titled("Show Webcam PiP", "camera", Size::regular, false);
    EXPECT_GE(titled.sizeHint().width(), 172);
    EXPECT_GE(titled.sizeHint().height(), 34);
    // The last argument chooses how a key shares its row: Maximum keeps it at its hint or below,
    // Expanding lets it take spare width.
    EXPECT_EQ(titled.sizePolicy().horizontalPolicy(), QSizePolicy::Maximum);
    KelvarPhysicalToggle filling("Visible", "eye", Size::small, true);
    EXPECT_EQ(filling.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
}

// Walks one row through wide, narrow and wide again. The tooltip a key adds for a cut title must
// come and go with the room it gets, without touching a tooltip set by its owner.
TEST_F(ToggleTest, ATitledKeyInANarrowRowCutsItsTitleAndShowsItWholeInItsTooltip) {
    // Two keys sharing a row narrower than their titles, as a narrow inspector card gives them.
    QWidget row;
    // The layout and the keys are children of row, which lies on the stack and deletes them when
    // the test ends.
    auto* layout = new QHBoxLayout(&row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* visible = new KelvarPhysicalToggle("Visible", "eye", Size::small, true, &row);
    auto* full = new KelvarPhysicalToggle("Full Frame", "rectangle", Size::small, true, &row);
    auto* helped = new KelvarPhysicalToggle("Mirror Camera", "camera", Size::small, false, &row);
    helped->setToolTip("Flips the camera.");
    for (QWidget* key : {static_cast<QWidget*>(visible), static_cast<QWidget*>(full),
                         static_cast<QWidget*>(helped)})
        layout->addWidget(key);
    const int natural = row.sizeHint().width();
    // Shows that the keys can shrink far below their natural width; with stiff minimum sizes the
    // narrow case below could not occur.
    EXPECT_LT(row.minimumSizeHint().width(), natural / 2);
    // Wide enough: every title whole, no tooltip added.
    row.resize(natural, row.sizeHint().height());
    row.show();
    // Lets pending layout and resize events reach the keys before their state is read; the same is
    // done after each later resize.
    QCoreApplication::processEvents();
    for (KelvarPhysicalToggle* key : {visible, full, helped}) EXPECT_FALSE(key->isTitleCut());
    EXPECT_TRUE(full->toolTip().isEmpty());
    // Narrow: the keys shrink inside the row, the titles are cut, whole in tooltip and name.
    row.resize(row.minimumSizeHint().width() + 20, row.sizeHint().height());
    QCoreApplication::processEvents();
    for (KelvarPhysicalToggle* key : {visible, full, helped}) {
        EXPECT_TRUE(key->isTitleCut()) << key->title().toStdString();
        // QRect::right is the last pixel inside, left + width − 1, on both sides, so a key may end
        // flush with the row.
        EXPECT_LE(key->geometry().right(), row.rect().right());
        EXPECT_GE(key->width(), key->minimumSizeHint().width());
    }
    EXPECT_EQ(full->toolTip(), "Full Frame");
    EXPECT_EQ(full->accessibleName(), "Full Frame");
    // The owner's tooltip takes precedence, although this title is cut too.
    EXPECT_EQ(helped->toolTip(), "Flips the camera.");
    // Wide again: the title's tooltip goes with the cut.
    row.resize(natural, row.sizeHint().height());
    QCoreApplication::processEvents();
    EXPECT_TRUE(full->toolTip().isEmpty());
    EXPECT_EQ(helped->toolTip(), "Flips the camera.");
}

TEST_F(ToggleTest, ADisabledToggleKeyIgnoresClicks) {
    KelvarPhysicalToggle key("Shadow", "drop.shadow", Size::small, false);
    // Turned on before it is disabled, so a click that got through would show as off.
    key.setOn(true);
    key.setEnabled(false);
    key.show();
    QTest::mouseClick(&key, Qt::LeftButton);
    EXPECT_TRUE(key.isOn());
    EXPECT_FALSE(key.bodyState().isEnabled);
}

TEST_F(ToggleTest, ASlideToggleMovesItsKnobBetweenTheEnds) {
    KelvarPhysicalSlideToggle toggle(KelvarPhysicalSlideToggle::Size::regular);
    toggle.show();
    EXPECT_EQ(toggle.accessibleName(), "Slide Toggle");
    EXPECT_EQ(toggle.accessibleDescription(), "Off");
    // The offset is measured from the middle of the toggle: (36.88 − 18.44) / 2 = 9.22 to either
    // side.
    EXPECT_NEAR(toggle.knobOffset(), -9.22, 1e-9);
    QSignalSpy toggled(&toggle, &QAbstractButton::toggled);
    QTest::mouseClick(&toggle, Qt::LeftButton);
    EXPECT_TRUE(toggle.isOn());
    EXPECT_NEAR(toggle.knobOffset(), 9.22, 1e-9);
    EXPECT_EQ(toggle.accessibleDescription(), "On");
    QTest::mouseClick(&toggle, Qt::LeftButton);
    EXPECT_FALSE(toggle.isOn());
    EXPECT_EQ(toggled.count(), 2);
    // The model's value moves the knob as well, and reports nothing.
    toggle.setOn(true);
    EXPECT_NEAR(toggle.knobOffset(), 9.22, 1e-9);
    // QAbstractButton::setChecked emits toggled when the state changes, so setOn has to hold that
    // signal back to stay silent.
    EXPECT_EQ(toggled.count(), 2);
}

// Inner lengths are given for the regular size, 18.44 high, and scale with the height: small gets
// a groove of 8.67 × 15 / 18.44 ≈ 7.05, and large a scale of 22 / 18.44 ≈ 1.193.
TEST_F(ToggleTest, SlideToggleSizesAreTwiceAsWideAsHigh) {
    using S = KelvarPhysicalSlideToggle::Size;
    EXPECT_EQ(KelvarPhysicalSlideToggle::frameSize(S::small), QSizeF(30, 15));
    EXPECT_EQ(KelvarPhysicalSlideToggle::frameSize(S::regular), QSizeF(36.88, 18.44));
    EXPECT_EQ(KelvarPhysicalSlideToggle::frameSize(S::large), QSizeF(44, 22));
    EXPECT_NEAR(KelvarPhysicalSlideToggle::grooveHeight(S::small), 7.05, 0.005);
    EXPECT_NEAR(KelvarPhysicalSlideToggle::dotDiameter(S::small), 8.39, 0.005);
    EXPECT_NEAR(KelvarPhysicalSlideToggle::grooveHeight(S::regular), 8.67, 1e-3);
    EXPECT_NEAR(KelvarPhysicalSlideToggle::drawingScale(S::large), 1.193, 0.001);
}

TEST_F(ToggleTest, ADisabledSlideToggleIgnoresClicks) {
    KelvarPhysicalSlideToggle toggle;
    toggle.setOn(true);
    toggle.setEnabled(false);
    toggle.show();
    QTest::mouseClick(&toggle, Qt::LeftButton);
    EXPECT_TRUE(toggle.isOn());
}

TEST_F(ToggleTest, TheKnobSlidesOverTheToggleCurve) {
    // The switch outlives this test, so it is turned off again at the end; otherwise later tests
    // could read knobs in mid slide.
    setKelvarAnimationsEnabled(true);
    KelvarPhysicalSlideToggle toggle;
    toggle.show();
    QTest::mouseClick(&toggle, Qt::LeftButton);
    // Right after the click the knob has only started; within the curve's 0.16 s it arrives.
    EXPECT_LT(toggle.knobOffset(), 9.22);
    // qWaitFor runs the event loop, which the animation needs to advance, and 2000 ms is a ceiling
    // for slow machines. The exact comparison requires the last frame to land on the target
    // itself, not near it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return toggle.knobOffset() == 9.22; }, 2000));
    setKelvarAnimationsEnabled(false);
}

// Two separate paths, the kit's own controls and the property helper for hover effects, must obey
// the same switch. With it off the helper sets the property and returns null; with it on it
// returns the animation, so a caller has to allow for null.
TEST_F(ToggleTest, OneSwitchStopsTheKitsAndTheHoverAnimations) {
    QWidget bubble;
    bubble.setWindowOpacity(1);
    KelvarPhysicalSlideToggle toggle;
    toggle.show();
    setKelvarAnimationsEnabled(false);
    QTest::mouseClick(&toggle, Qt::LeftButton);
    EXPECT_EQ(toggle.knobOffset(), 9.22) << "the kit's knob lands at once";
    EXPECT_EQ(animateKelvarProperty(&bubble, "windowOpacity", 0.5, 0.2, QEasingCurve::OutCubic),
              nullptr);
    // A window's opacity is kept in steps of 1/255, so 0.5 comes back as 127/255 ≈ 0.498.
    EXPECT_NEAR(bubble.windowOpacity(), 0.5, 0.01) << "the hover helper lands at once";
    setKelvarAnimationsEnabled(true);
    EXPECT_NE(animateKelvarProperty(&bubble, "windowOpacity", 1.0, 0.2, QEasingCurve::OutCubic),
              nullptr);
    // The toggle is on by now, so this click sends the knob from 9.22 towards −9.22; a positive
    // offset right afterwards means it is still on its way.
    QTest::mouseClick(&toggle, Qt::LeftButton);
    EXPECT_GT(toggle.knobOffset(), 0) << "both run again under the same switch";
    setKelvarAnimationsEnabled(false);
}

TEST_F(ToggleTest, ClickableControlsShowThePointingHandThroughTheCursorModifier) {
    KelvarPhysicalSlideToggle slide;
    KelvarPhysicalToggle toggle("Camera", "camera", Size::regular, false);
    ResetButton reset;
    KelvarSlider slider(0, 1);
    QPushButton button(QStringLiteral("Done"));
    applyKelvarPrimaryButtonLook(&button);
    // The list includes a plain QPushButton, which gets its cursor from the look applied to it and
    // not from its class.
    for (QWidget* control :
         std::initializer_list<QWidget*>{&slide, &toggle, &reset, &slider, &button}) {
        // The modifier is a child object of the control, which is how it is found here and why it
        // is deleted along with it.
        auto* cursor = control->findChild<PointerCursorModifier*>();
        ASSERT_TRUE(cursor) << control->metaObject()->className();
        EXPECT_EQ(cursor->kind(), PointerCursorKind::pointingHand);
        EXPECT_EQ(control->cursor().shape(), Qt::PointingHandCursor);
    }
}

TEST(KelvarPhysicalButtonLookMetrics, TakeTheSizesRowAndAGivenHeight) {
    // Without a given height, the size's own row supplies 30.
    const KelvarPhysicalControlMetrics small =
        kelvarPhysicalButtonMetrics(Size::small, std::nullopt);
    EXPECT_DOUBLE_EQ(small.controlHeight, 30);
    EXPECT_DOUBLE_EQ(small.horizontalPadding, 14);
    EXPECT_DOUBLE_EQ(small.verticalPadding, 8);
    KelvarPhysicalControlMetrics given = kelvarPhysicalButtonMetrics(Size::small, 28.0);
    EXPECT_DOUBLE_EQ(given.controlHeight, 28);
    // With the height put back to 30 the whole struct must equal the row, so a given height
    // changes nothing else.
    given.controlHeight = 30;
    EXPECT_EQ(given, small);
}

TEST_F(ToggleTest, APhysicalLookKeepsTheButtonsBehaviour) {
    QPushButton button("New Recording");
    // The given height of 48 overrides the 40 of the large row.
    applyKelvarPhysicalButtonLook(&button, Size::large, true, 48.0);
    EXPECT_TRUE(isKelvarButtonActive(&button));
    EXPECT_EQ(button.minimumHeight(), 48);
    EXPECT_EQ(button.cursor().shape(), Qt::PointingHandCursor);
    QSignalSpy clicks(&button, &QPushButton::clicked);
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 1);
    // Applied again, the look changes in place.
    applyKelvarPhysicalButtonLook(&button, Size::small, false);
    EXPECT_FALSE(isKelvarButtonActive(&button));
    // No height is passed the second time, so the earlier 48 must not linger: the minimum returns
    // to the small row's 30.
    EXPECT_EQ(button.minimumHeight(), 30);
}

// The two flags are pressed and hovered, in that order. For the primary kind the fill is 0.80 at
// rest, 0.88 under the pointer and 0.72 when pressed, with pressed winning when both are set.
// Colours are compared by rgb(), which leaves alpha out, so opacity is checked apart.
TEST(KelvarFlatButtonAppearances, FollowTheKindAndState) {
    const KelvarPalette& p = KelvarPalette::iceBlue();
    const QColor fill(0x30, 0x80, 0x40);
    const auto opacity = [](const QColor& c) { return c.alphaF(); };
    using K = KelvarFlatButtonKind;
    KelvarFlatButtonAppearance look = kelvarFlatButtonAppearance(p, K::primary, false, false, fill);
    EXPECT_EQ(look.background.rgb(), fill.rgb());
    EXPECT_NEAR(opacity(look.background), 0.80, 1e-4);
    EXPECT_NEAR(opacity(look.stroke), 0.32, 1e-4);
    look = kelvarFlatButtonAppearance(p, K::primary, false, true, fill);
    EXPECT_NEAR(opacity(look.background), 0.88, 1e-4);
    EXPECT_NEAR(opacity(look.stroke), 0.60, 1e-4);
    look = kelvarFlatButtonAppearance(p, K::primary, true, true, fill);
    EXPECT_NEAR(opacity(look.background), 0.72, 1e-4);
    // Without a colour the primary button takes the active control colour.
    look = kelvarFlatButtonAppearance(p, K::primary, false, false);
    EXPECT_EQ(look.background.rgb(), p.controlActive.rgb());
    // The look's opacity multiplies the palette colour's own instead of replacing it: 0.96 × 0.80
    // = 0.768.
    EXPECT_NEAR(opacity(look.background), 0.96 * 0.80, 1e-4);

    look = kelvarFlatButtonAppearance(p, K::secondary, true, true);
    EXPECT_EQ(look.background.rgb(), p.physicalControlInactiveStroke.rgb());
    EXPECT_NEAR(opacity(look.background), 0.40, 1e-4);
    EXPECT_EQ(look.foreground, p.textPrimary);
    EXPECT_EQ(look.stroke.rgb(), p.focusRing.rgb());
    // The ring's own 0.94 is scaled by 0.34 under the pointer, about 0.32 in all.
    EXPECT_NEAR(opacity(look.stroke), 0.94 * 0.34, 1e-4);
    // Pressed with the pointer elsewhere: the focus ring at the low opacity.
    look = kelvarFlatButtonAppearance(p, K::secondary, true, false);
    EXPECT_EQ(look.stroke.rgb(), p.focusRing.rgb());
    EXPECT_NEAR(opacity(look.stroke), 0.94 * 0.22, 1e-4);
    EXPECT_EQ(look.foreground, p.textPrimary);
    look = kelvarFlatButtonAppearance(p, K::icon, false, false);
    EXPECT_EQ(look.foreground, p.iconSecondary);
    EXPECT_DOUBLE_EQ(look.horizontalPadding, 8);
    EXPECT_DOUBLE_EQ(look.cornerRadius, 9);
    EXPECT_DOUBLE_EQ(look.verticalPadding, 7);
    EXPECT_DOUBLE_EQ(look.strokeWidth, 0.75);
}

TEST_F(ToggleTest, ASwitchToggleFlipsFromItsSwitchOnly) {
    KelvarSwitchToggle toggle("Countdown");
    toggle.resize(toggle.sizeHint());
    toggle.show();
    const QRectF track = toggle.trackRect();
    EXPECT_DOUBLE_EQ(toggle.knobX() - track.left(), 2);
    // This point lies near the trailing edge, outside the track, so a click there must not flip
    // the toggle.
    QTest::mouseClick(&toggle, Qt::LeftButton, {}, QPoint(toggle.width() - 4, toggle.height() / 2));
    EXPECT_FALSE(toggle.isOn());
    QTest::mouseClick(&toggle, Qt::LeftButton, {}, track.center().toPoint());
    EXPECT_TRUE(toggle.isOn());
    // The knob rests 2 inside the track at either end; its right edge is its x plus its diameter.
    EXPECT_DOUBLE_EQ(track.right() - (toggle.knobX() + KelvarSwitchToggle::knobDiameter), 2);
}

// Compares pictures of the second key, so apart from the ring its look must be the same in each.
// The click also turns the key on, and setOn(false) undoes that before the first picture is taken.
TEST_F(ToggleTest, TheFocusRingShowsAfterKeyboardFocusOnly) {
    QWidget window;
    auto* first = new KelvarPhysicalToggle("One", {}, Size::regular, false, &window);
    auto* second = new KelvarPhysicalToggle("Two", {}, Size::regular, false, &window);
    second->move(0, 50);
    window.resize(220, 100);
    window.show();
    window.activateWindow();
    // Keyboard focus belongs to the active window, so the Tab below needs the activation to have
    // happened.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // A click gives focus without a ring.
    QTest::mouseClick(second, Qt::LeftButton);
    second->setOn(false);
    const QImage clicked = second->grab().toImage();
    // Takes the focus off the second key, to picture it without focus as the reference for both
    // comparisons.
    first->setFocus(Qt::MouseFocusReason);
    const QImage unfocused = second->grab().toImage();
    EXPECT_EQ(clicked, unfocused);
    QTest::keyClick(first, Qt::Key_Tab);
    ASSERT_TRUE(second->hasFocus());
    EXPECT_NE(second->grab().toImage(), unfocused);
}

// An anchor ID set on a container applies to the kit's key inside it. The other key sits beside
// the container, so it must not appear in the map.
TEST_F(ToggleTest, KeysStandingForATourAnchorPublishTheirFaces) {
    QWidget window;
    // The container stays at the window's origin, so the key's position inside it is also its
    // position in the window.
    auto* chooser = new QWidget(&window);
    auto* start = new QPushButton("New Recording", chooser);
    applyKelvarPhysicalButtonLook(start, Size::large, true, 48.0);
    start->setGeometry(20, 30, 200, 48);
    auto* other = new QPushButton("Open", &window);
    applyKelvarPhysicalButtonLook(other, Size::regular, false);
    other->setGeometry(20, 100, 120, 34);
    // The window is not shown in this test, so the anchors have to come from the widgets' geometry
    // alone.
    window.resize(300, 200);
    EXPECT_TRUE(kelvarTutorialAnchors(&window).empty());

    // The anchor is named on the subtree; the key inside publishes its face, lowered when on.
    setPhysicalControlTutorialAnchorID(chooser, "chooserNewRecording");
    const std::map<QString, QRect> anchors = kelvarTutorialAnchors(&window);
    ASSERT_EQ(anchors.size(), 1u);
    EXPECT_EQ(anchors.begin()->first, "chooserNewRecording");
    // The key at (20, 30) inset 6, lowered 0.74 while on.
    EXPECT_EQ(anchors.begin()->second, QRect(26, 37, 188, 36));
    // An empty ID withdraws the anchor.
    setPhysicalControlTutorialAnchorID(chooser, {});
    EXPECT_TRUE(kelvarTutorialAnchors(&window).empty());
}

TEST_F(ToggleTest, TheResetButtonNamesItsActionAndRunsIt) {
    ResetButton reset;
    auto* help = reset.findChild<KelvarTooltipModifier*>();
    ASSERT_TRUE(help);
    EXPECT_EQ(help->text(), "Reset to default");
    // Qt's own tooltip stays empty because the modifier supplies the hint; with both set, two
    // bubbles could appear.
    EXPECT_TRUE(reset.toolTip().isEmpty());
    QSignalSpy clicks(&reset, &QAbstractButton::clicked);
    reset.show();
    QTest::mouseClick(&reset, Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 1);
}

}  // namespace
}  // namespace vexelo
