/*
 * Tests the slider in two layers: plain geometry functions that turn a value into a thumb position
 * and a pointer position back into a value, and a live widget driven by synthetic mouse, key and
 * accessibility events. The widget tests share a fixture whose width makes one unit of value two
 * pixels, so expected values can be worked out by hand. Signal spies separate changes made by the
 * user, which are reported through valueChanged, from values set by the program, which are not.
 */
#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include "../UITestApplication.h"
#include "Vexelo/UI/Kit/KelvarSlider.h"
#include "Vexelo/UI/Kit/VexelSliderStyle.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"

namespace vexelo {
namespace {

using SliderTest = UITest;

// The thumb is 34 wide, so its left edge travels W − 34: at 300 that is 266, and half way is 133.
// Positions are left edges, which is why 17 is added to reach the centre.
TEST(VexelSliderGeometry, LaysOutTheKitsSliderOverItsWidth) {
    const VexelSliderGeometry g;
    EXPECT_EQ(g.minimumSize(), QSizeF(120, 32));
    // The thumb's centre runs from 17 to W − 17.
    EXPECT_DOUBLE_EQ(g.thumbX(300, 0, 0, 1) + 17, 17);
    EXPECT_DOUBLE_EQ(g.thumbX(300, 1, 0, 1) + 17, 283);
    EXPECT_DOUBLE_EQ(g.thumbX(300, 0.5, 0, 1), 133);
    // Narrower than the minimum lays out at the minimum width.
    EXPECT_DOUBLE_EQ(g.travel(80), 86);
    // A press puts the thumb's centre under the pointer; past the ends holds the bounds.
    EXPECT_DOUBLE_EQ(g.valueAt(150, 300, 10, 20), 15);
    // A pointer at 2 lies 15 left of the first centre and one at 400 lies 117 past the last, so
    // the progress is clamped before it is mapped to 10..20.
    EXPECT_DOUBLE_EQ(g.valueAt(2, 300, 10, 20), 10);
    EXPECT_DOUBLE_EQ(g.valueAt(400, 300, 10, 20), 20);
}

TEST(VexelSliderGeometry, PlacesTheThumbsLineAtTheHostsThumbSize) {
    const VexelSliderThumbLine t = vexelSliderThumbLine(QSizeF(34, 18));
    EXPECT_NEAR(t.line.x(), 14.99, 0.005);
    EXPECT_NEAR(t.line.y(), 0.21, 0.005);
    EXPECT_NEAR(t.line.width(), 2.48, 0.005);
    EXPECT_NEAR(t.line.height(), 15.13, 0.005);
    EXPECT_NEAR(t.lineCornerRadius, 0.724, 0.0005);
    EXPECT_DOUBLE_EQ(t.edge.width(), 0.8);
    EXPECT_DOUBLE_EQ(t.glint.width(), 0.6);
    // The glint begins where the line ends: 14.99 + 2.48 ≈ 17.46 within the tolerance.
    EXPECT_NEAR(t.glint.x(), 17.46, 0.005);
    // At twice the design size the edge follows the scale; the glint still holds at 0.6.
    const VexelSliderThumbLine big = vexelSliderThumbLine(QSizeF(112.72, 57.46));
    EXPECT_NEAR(big.edge.width(), 1.1, 1e-9);
    EXPECT_DOUBLE_EQ(big.glint.width(), 0.6);
}

// An empty range is divided by 0.0001 rather than by zero: a value 0.00005 above the bound gives
// 0.5, and one a whole unit below gives −10000, clamped to 0.
TEST(VexelSliderGeometry, ClampsProgressAndDividesAnEmptyRangeByATenThousandth) {
    EXPECT_DOUBLE_EQ(vexelSliderProgress(-5, 0, 10), 0);
    EXPECT_DOUBLE_EQ(vexelSliderProgress(15, 0, 10), 1);
    // NaN fails ordinary comparisons and could slip through a clamp into the thumb's position, so
    // it has to map to 0.
    EXPECT_DOUBLE_EQ(vexelSliderProgress(std::nan(""), 0, 10), 0);
    EXPECT_NEAR(vexelSliderProgress(3.00005, 3, 3), 0.5, 1e-9);
    EXPECT_DOUBLE_EQ(vexelSliderProgress(2, 3, 3), 0);
    // A drag over equal bounds always writes the lower bound.
    EXPECT_DOUBLE_EQ(VexelSliderGeometry().valueAt(250, 300, 3, 3), 3);
}

TEST(KelvarSliderHeights, FollowTheControlSize) {
    EXPECT_EQ(kelvarSliderHeight(KelvarControlSize::mini), 16);
    EXPECT_EQ(kelvarSliderHeight(KelvarControlSize::small), 18);
    EXPECT_EQ(kelvarSliderHeight(KelvarControlSize::regular), 20);
    EXPECT_EQ(kelvarSliderHeight(KelvarControlSize::large), 22);
    // The two largest sizes share one height, so a height does not identify its control size.
    EXPECT_EQ(kelvarSliderHeight(KelvarControlSize::extraLarge), 22);
}

// Shows a 0 to 100 slider at a fixed width so that pointer positions convert by hand: 117 is (117
// − 17) / 2 = 50.
class SliderFixture : public SliderTest {
protected:
    SliderFixture() : slider(0, 100) {
        slider.resize(234, 32);  // travel 200: x = 17 + 2 × value
        slider.show();
    }
    // Positions are cut to whole pixels, so a fractional x lands up to one pixel, or half a unit
    // of value, too low; y is the middle of the 32 high widget.
    void press(double x) { QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(int(x), 16)); }
    void move(double x) { QTest::mouseMove(&slider, QPoint(int(x), 16)); }
    void release(double x) { QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(int(x), 16)); }

    KelvarSlider slider;
};

TEST_F(SliderFixture, APressMovesTheThumbAndADragFollowsUntilRelease) {
    QSignalSpy values(&slider, &KelvarSlider::valueChanged);
    press(117);
    EXPECT_TRUE(slider.isDragging());
    EXPECT_DOUBLE_EQ(slider.value(), 50);
    move(157);
    EXPECT_DOUBLE_EQ(slider.value(), 70);
    // Past the trailing end the value holds at exactly the upper bound.
    move(400);
    EXPECT_DOUBLE_EQ(slider.value(), 100);
    release(400);
    EXPECT_FALSE(slider.isDragging());
    // One report for the press and one for each of the two moves; the release at the same place
    // adds none.
    ASSERT_EQ(values.count(), 3);
    EXPECT_DOUBLE_EQ(values.at(2).at(0).toDouble(), 100);
    // Moving without a press changes nothing.
    move(60);
    EXPECT_DOUBLE_EQ(slider.value(), 100);
}

TEST_F(SliderFixture, APressOnTheThumbsCentreKeepsTheValue) {
    slider.setValue(25);
    // At 25 the centre is at 50 + 17 = 67, which maps back to exactly 25; a thumb that jumped on
    // being grabbed would change the value.
    press(slider.thumbX() + 17);
    release(slider.thumbX() + 17);
    EXPECT_DOUBLE_EQ(slider.value(), 25);
}

TEST_F(SliderFixture, TheModelsValueMovesTheThumbWithoutAReport) {
    QSignalSpy values(&slider, &KelvarSlider::valueChanged);
    slider.setValue(40);
    EXPECT_DOUBLE_EQ(slider.thumbX(), 80);
    // Outside the range the thumb rests at an end and the value is kept as given.
    slider.setValue(250);
    EXPECT_DOUBLE_EQ(slider.thumbX(), 200);
    EXPECT_DOUBLE_EQ(slider.value(), 250);
    EXPECT_EQ(values.count(), 0);
}

TEST_F(SliderFixture, ADisabledSliderIgnoresPressesAndDrags) {
    slider.setValue(30);
    slider.setEnabled(false);
    QSignalSpy values(&slider, &KelvarSlider::valueChanged);
    // On an enabled slider this press would set 91.5, so an unchanged 30 shows that it was
    // ignored.
    press(200);
    move(220);
    release(220);
    EXPECT_DOUBLE_EQ(slider.value(), 30);
    EXPECT_EQ(values.count(), 0);
}

TEST_F(SliderFixture, KeysStepInsideTheRange) {
    slider.setFocus();
    slider.setValue(99.5);
    QTest::keyClick(&slider, Qt::Key_Right);
    EXPECT_DOUBLE_EQ(slider.value(), 100);
    // A page is ten units here, a tenth of the range.
    QTest::keyClick(&slider, Qt::Key_PageDown);
    EXPECT_DOUBLE_EQ(slider.value(), 90);
    QTest::keyClick(&slider, Qt::Key_Home);
    EXPECT_DOUBLE_EQ(slider.value(), 0);
    QTest::keyClick(&slider, Qt::Key_Left);
    EXPECT_DOUBLE_EQ(slider.value(), 0);
}

TEST_F(SliderFixture, ScreenReadersReadAndSetTheValue) {
    slider.setAccessibleName("Corner Radius");
    slider.setValue(40);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&slider);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Slider);
    EXPECT_EQ(accessible->text(QAccessible::Name), "Corner Radius");
    QAccessibleValueInterface* value = accessible->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_DOUBLE_EQ(value->currentValue().toDouble(), 40);
    EXPECT_DOUBLE_EQ(value->maximumValue().toDouble(), 100);
    QSignalSpy values(&slider, &KelvarSlider::valueChanged);
    // Unlike setValue, which keeps 250 as given, a value from a screen reader counts as the
    // user's: it is clamped to the range and reported once.
    value->setCurrentValue(140.0);
    EXPECT_DOUBLE_EQ(slider.value(), 100);
    EXPECT_EQ(values.count(), 1);
}

TEST_F(SliderFixture, TakesTheStylesMinimumSizeWhateverTheSlot) {
    KelvarSlider mini(0, 1, KelvarControlSize::mini);
    EXPECT_EQ(mini.minimumSize(), QSize(120, 32));
    // QWidget::resize is bounded by the minimum size, so even the mini control, whose kit height
    // is 16, keeps a 32 high frame.
    mini.resize(60, 16);
    EXPECT_EQ(mini.size(), QSize(120, 32));
}

TEST_F(SliderFixture, ADisabledSliderFillsInGrey) {
    slider.setValue(50);
    // At 50 the thumb spans 100 to 134, so x = 60 samples the filled part of the track. Saturation
    // runs from 0 to 255, and near zero means grey.
    const QColor lit = slider.grab().toImage().pixelColor(60, 16);
    slider.setEnabled(false);
    const QColor grey = slider.grab().toImage().pixelColor(60, 16);
    EXPECT_GT(lit.hsvSaturation(), 60);
    EXPECT_LT(grey.hsvSaturation(), 10);
}

// The thumb moves by fractions of a pixel at each drag step: its shadow is one kept picture, not
// blurred again at every place, and a drag darkens it.
TEST_F(SliderFixture, BlursTheThumbShadowOncePerLook) {
    const QSizeF frame(34, 30);
    const QImage resting = vexelSliderThumbShadowPicture(frame, false, 1);
    // Fractional values put the thumb between pixels, for example 10.13 at 20.26, and grab()
    // forces a paint at each place.
    for (const double value : {10.13, 10.37, 55.5, 77.71}) {
        slider.setValue(value);
        (void)slider.grab();
    }
    // A QImage's cacheKey changes when its pixels are modified, so an equal key after four paints
    // means the same kept picture was handed out.
    EXPECT_EQ(vexelSliderThumbShadowPicture(frame, false, 1).cacheKey(), resting.cacheKey());
    const QImage dragged = vexelSliderThumbShadowPicture(frame, true, 1);
    // Total alpha measures darkness regardless of where the blur spreads it.
    const auto ink = [](const QImage& picture) {
        double alpha = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) alpha += qAlpha(picture.pixel(x, y));
        return alpha;
    };
    EXPECT_GT(ink(resting), 0);
    EXPECT_GT(ink(dragged), ink(resting));
}

}  // namespace
}  // namespace vexelo
