/*
 * Checks the segmented picker, the button group and the drawing code beneath them by laying out
 * real widgets, sending them events and reading back geometry, signals and pixels. Picker and
 * group share one contract: a click is only reported, and the owner decides what lights up. Layout
 * tests compute the expected widths from the row's insets and gaps, then allow about a pixel for
 * rounding. The drawing tests paint into transparent images and sample single pixels, so each
 * sampled position follows from the rectangle that was painted.
 */
#include <QApplication>
#include <QEnterEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include "../UITestApplication.h"
#include "Vexelo/UI/Hover/KelvarTooltipModifier.h"
#include "Vexelo/UI/Hover/PointerCursorModifier.h"
#include "Vexelo/UI/Kit/KelvarPhysicalButtonGroup.h"
#include "Vexelo/UI/Kit/KelvarPhysicalSegmentLook.h"
#include "Vexelo/UI/Kit/KelvarPhysicalSegmentedPicker.h"
#include "Vexelo/UI/Kit/KelvarSymbols.h"
#include "Vexelo/UI/Kit/VexelBrandMark.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"

namespace vexelo {
namespace {

using SegmentedTest = UITest;
using Picker = KelvarPhysicalSegmentedPicker;

// Each option's help text is built from its title, so "Only" carries "About Only"; the last field
// stays empty.
std::vector<Picker::Option> titled(std::initializer_list<const char*> titles) {
    std::vector<Picker::Option> options;
    for (const char* t : titles) options.push_back({t, QStringLiteral("About ") + t, {}});
    return options;
}

// The event is delivered synchronously and without moving a real pointer, so a test can choose the
// order in which enters and leaves arrive.
void enter(QWidget* w) {
    QEnterEvent event(QPointF(1, 1), QPointF(1, 1), w->mapToGlobal(QPointF(1, 1)));
    QApplication::sendEvent(w, &event);
}

void leave(QWidget* w) {
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(w, &event);
}

TEST_F(SegmentedTest, AFillingPickerSharesItsWidthAndReportsClicks) {
    Picker picker(titled({"Linear", "Radial", "Conic"}), Picker::LayoutPreset::fill, 34, 2, 8);
    picker.resize(306, 34);
    picker.show();
    EXPECT_EQ(picker.height(), 34);
    const int width0 = picker.segment(0)->width();
    EXPECT_NEAR(picker.segment(2)->width(), width0, 1);
    // Of 306 pixels, two insets of 6 and two gaps of 2 leave 290, or 96.67 for each of three keys;
    // whole-pixel keys can only come within one of that.
    EXPECT_NEAR(width0, (306 - 12 - 4) / 3.0, 1);
    EXPECT_EQ(picker.segment(0)->x(), 6);
    // From 32 up a key is controlHeight − 10 high, centred.
    EXPECT_EQ(picker.segment(0)->height(), 24);
    // The 24 high key leaves 10 of the 34 pixels, split evenly above and below.
    EXPECT_EQ(picker.segment(0)->y(), 5);

    QSignalSpy picked(&picker, &Picker::optionPicked);
    QTest::mouseClick(picker.segment(1), Qt::LeftButton);
    ASSERT_EQ(picked.count(), 1);
    EXPECT_EQ(picked.at(0).at(0).toInt(), 1);
    // The owner answers; until then the old selection shows.
    EXPECT_EQ(picker.selectedIndex(), -1);
    // The click alone left the selection at -1; this call stands in for the owner accepting it.
    picker.setSelectedIndex(1);
    EXPECT_TRUE(picker.segment(1)->isActive());
    EXPECT_FALSE(picker.segment(0)->isActive());
    // The selected key lies below the others.
    EXPECT_EQ(picker.children().indexOf(picker.segment(1)), 0);
    // Clicking the selected key reports it again.
    QTest::mouseClick(picker.segment(1), Qt::LeftButton);
    EXPECT_EQ(picked.count(), 2);
}

TEST_F(SegmentedTest, AFillingPickerGivesALabelTooLongForItsShareTheRoomItNeeds) {
    // Equal shares would cut "Ease In Out"; the row is shared by the labels' own widths, and in a
    // row too narrow even for that the keys' side padding gives way before any label is cut.
    for (const int width : {340, 256}) {
        SCOPED_TRACE(width);
        Picker picker(titled({"Linear", "Ease In", "Ease Out", "Ease In Out"}),
                      Picker::LayoutPreset::fill, 28, 2, 12);
        picker.resize(width, 28);
        picker.show();
        // Two insets of 6 and three gaps of 2 come off the row: 340 leaves 322 and 256 leaves 238
        // for the four keys.
        const double room = width - 12 - 3 * 2;
        double total = 0;
        for (int i = 0; i < 4; ++i) {
            total += picker.segment(i)->width();
            // The size hint is read after the layout, so it reflects any side padding already
            // given up; the extra 1 absorbs rounding.
            EXPECT_GE(picker.segment(i)->width() + 1, picker.segment(i)->sizeHint().width()) << i;
            // Padding may shrink to make room, but never below 2 on these keys.
            EXPECT_GE(picker.segment(i)->horizontalContentPadding(), 2);
        }
        // Four separately rounded widths may miss the exact room by a little, hence the tolerance
        // of 2.
        EXPECT_NEAR(total, room, 2);
        EXPECT_GT(picker.segment(3)->width(), picker.segment(0)->width());
        EXPECT_EQ(picker.segment(0)->x(), 6);
    }
}

TEST_F(SegmentedTest, ShortPickersKeepTheirKeysTwentyTwoHigh) {
    // Taking 10 off a height of 28 would give keys 18 high; below 32 the key stays at 22 instead,
    // which leaves 3 above and 3 below.
    Picker picker(titled({"A", "B"}), Picker::LayoutPreset::fill, 28, 2, 8);
    picker.resize(200, 28);
    EXPECT_EQ(picker.segment(0)->height(), 22);
    EXPECT_EQ(picker.segment(0)->y(), 3);
}

TEST_F(SegmentedTest, ASelectionThatIsNoOptionLightsNoKey) {
    Picker picker(titled({"A", "B", "C"}), Picker::LayoutPreset::fill, 30, 2, 8);
    picker.setSelectedIndex(1);
    // An index outside the options clears the selection; it neither keeps key 1 lit nor is clamped
    // to the last key.
    picker.setSelectedIndex(7);
    EXPECT_EQ(picker.selectedIndex(), -1);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(picker.segment(i)->isActive());
}

TEST_F(SegmentedTest, HoverFollowsTheKeyThePointerEnteredLast) {
    Picker picker(titled({"A", "B", "C", "D"}), Picker::LayoutPreset::fill, 30, 2, 8);
    enter(picker.segment(2));
    // Straight from key 2 to key 3: the enter may arrive before the leave.
    enter(picker.segment(3));
    // This late leave comes from a key that is no longer the hovered one, so it must not clear the
    // hover of key 3. Only a leave from the hovered key itself resets the index to -1.
    leave(picker.segment(2));
    EXPECT_EQ(picker.hoveredIndex(), 3);
    EXPECT_TRUE(picker.segment(3)->isHovered());
    EXPECT_FALSE(picker.segment(2)->isHovered());
    leave(picker.segment(3));
    EXPECT_EQ(picker.hoveredIndex(), -1);
}

TEST_F(SegmentedTest, KeysCarryTheirHelpTextAsANarrowKitTooltipAlignedByPosition) {
    const auto tooltipOf = [](QWidget* key) { return key->findChild<KelvarTooltipModifier*>(); };
    Picker picker(titled({"Only"}), Picker::LayoutPreset::fill, 30, 2, 8);
    ASSERT_TRUE(tooltipOf(picker.segment(0)));
    EXPECT_EQ(tooltipOf(picker.segment(0))->text(), "About Only");
    EXPECT_EQ(tooltipOf(picker.segment(0))->effectiveWidth(), 180.0);
    EXPECT_EQ(tooltipOf(picker.segment(0))->alignment(), Qt::AlignTop | Qt::AlignLeft)
        << "a picker with one option aligns it top-leading";
    EXPECT_TRUE(picker.segment(0)->toolTip().isEmpty()) << "no plain tooltip beside the bubble";
    Picker three(titled({"A", "B", "C"}), Picker::LayoutPreset::fill, 30, 2, 8);
    // With several options the bubble lines up with the key's place in the row: the first to the
    // left, the middle centred, the last to the right, so the outer bubbles extend inwards.
    EXPECT_EQ(tooltipOf(three.segment(0))->alignment(), Qt::AlignTop | Qt::AlignLeft);
    EXPECT_EQ(tooltipOf(three.segment(1))->alignment(), Qt::AlignTop | Qt::AlignHCenter);
    EXPECT_EQ(tooltipOf(three.segment(2))->alignment(), Qt::AlignTop | Qt::AlignRight);
    // An option without help text gets no tooltip object at all, while the pointing hand cursor
    // below does not depend on the text.
    Picker silent({{"Plain", {}, {}}}, Picker::LayoutPreset::fill, 30, 2, 8);
    EXPECT_FALSE(tooltipOf(silent.segment(0)));
    for (QWidget* key : {picker.segment(0), silent.segment(0)}) {
        auto* cursor = key->findChild<PointerCursorModifier*>();
        ASSERT_TRUE(cursor);
        EXPECT_EQ(cursor->kind(), PointerCursorKind::pointingHand);
        EXPECT_EQ(key->cursor().shape(), Qt::PointingHandCursor);
    }
}

TEST_F(SegmentedTest, ADisabledPickerTakesNoClicks) {
    Picker picker(titled({"A", "B"}), Picker::LayoutPreset::fill, 30, 2, 8);
    picker.resize(200, 30);
    picker.setEnabled(false);
    picker.show();
    QSignalSpy picked(&picker, &Picker::optionPicked);
    // The click goes to the key, which is disabled only through its parent; Qt passes the disabled
    // state down to child widgets.
    QTest::mouseClick(picker.segment(0), Qt::LeftButton);
    EXPECT_EQ(picked.count(), 0);
}

TEST_F(SegmentedTest, AScrollingPickerCentresTheSelectedKey) {
    Picker picker(titled({"One", "Two", "Three", "Four", "Five", "Six", "Seven", "Eight", "Nine"}),
                  Picker::LayoutPreset::scrollable, 30, 2, 10);
    // Selected before the picker has its size, so the centring has to be worked out again once the
    // row is laid out and shown.
    picker.setSelectedIndex(4);
    picker.resize(160, 30);
    picker.show();
    QApplication::processEvents();
    // A key's geometry does not include scrolling, so the offset is subtracted to get its place in
    // the view; 80 is the middle of the 160 wide picker. A key centred at 200 with an offset of
    // 120 gives 0.
    const auto centreOffset = [&](int index) {
        return picker.segment(index)->geometry().center().x() - picker.scrollOffset() - 80;
    };
    // Shown, the selected key comes to the centre at once.
    EXPECT_LE(std::abs(centreOffset(4)), 1);
    // Keys keep their natural widths.
    EXPECT_EQ(picker.segment(2)->width(), picker.segment(2)->sizeHint().width());
    // No events are processed between this call and the check, so a visible picker must scroll
    // within the call itself.
    picker.setSelectedIndex(6);
    EXPECT_LE(std::abs(centreOffset(6)), 1);
    // The first key cannot be centred past the start.
    picker.setSelectedIndex(0);
    EXPECT_EQ(picker.scrollOffset(), 0);
}

// A fitting row: natural widths where they fit, shares of the width down to the smallest label
// size, and scrolling past that.
TEST_F(SegmentedTest, AFittingPickerShowsEveryKeyWholeWhileTheLabelsCanShrink) {
    Picker picker(titled({"Automatic", "High Quality", "Balanced", "Low Power"}),
                  Picker::LayoutPreset::fit, 32, 2, 9);
    // The natural widths are summed from the size hints instead of being written down, so the
    // cases below hold whatever font is in use.
    int natural = 0;
    for (int i = 0; i < 4; ++i) natural += picker.segment(i)->sizeHint().width();
    const int inset = 2 * Picker::rowPadding + 3 * 2;
    picker.show();
    struct Case {
        const char* name;
        int width;
        bool scrolls;
    };
    // The three widths aim at the three layouts: natural widths, shrunken shares and scrolling.
    // The boundary lies where labels would have to go below four fifths of their size, so a tenth
    // less still fits and half does not.
    const Case cases[] = {
        {"room to spare", natural + inset + 40, false},
        {"a tenth too narrow", int((natural + inset) * 0.9), false},
        {"half as wide", (natural + inset) / 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        picker.resize(c.width, 32);
        QApplication::processEvents();
        // A copy taken before the selection changes; the scrolling case below reuses it because
        // scrolling moves the offset and not the key's geometry.
        const QRect last = picker.segment(3)->geometry();
        if (!c.scrolls) {
            EXPECT_LE(last.right() + Picker::rowPadding, c.width) << "the last key is whole";
            // The same 18 comes off the actual and the natural width, so the limit of 0.8 applies
            // to the remainder: a key naturally 78 wide may shrink to 66, since 0.8 of 60 is 48.
            for (int i = 0; i < 4; ++i)
                EXPECT_GE(picker.segment(i)->width() - 18,
                          0.8 * (picker.segment(i)->sizeHint().width() - 18));
        } else {
            EXPECT_EQ(picker.segment(2)->width(), picker.segment(2)->sizeHint().width());
            picker.setSelectedIndex(3);
            EXPECT_LE(last.right() - picker.scrollOffset(), c.width) << "scrolled into view";
        }
    }
    // Widened again right after the scrolling case, the row must return to natural widths, so
    // neither the shrinking nor the scrolling may stick.
    picker.resize(natural + inset + 40, 32);
    QApplication::processEvents();
    EXPECT_EQ(picker.segment(1)->width(), picker.segment(1)->sizeHint().width());
}

TEST_F(SegmentedTest, AWrappingPickerKeepsEveryKeyWholeInsideItsWell) {
    Picker picker(
        titled({"Clean", "Bold", "Karaoke", "Flashy", "Pop", "Shorts", "Highlight", "Minimal"}),
        Picker::LayoutPreset::wrapping, 28, 2, 12);
    picker.show();
    // Down to its narrowest: the widest key and the insets.
    for (int width : {1000, 300, 200, picker.minimumSizeHint().width()}) {
        SCOPED_TRACE(width);
        // The height is the one the picker asks for at this width; with less, the lower rows would
        // fall outside the rectangle checked below.
        picker.resize(width, picker.heightForWidth(width));
        QApplication::processEvents();
        const auto rows = picker.rowsAt(width);
        // Both sides are truth values, so this fails if 1000 wraps and equally if one of the
        // narrower widths stays on a single row.
        EXPECT_EQ(rows.size() == 1, width == 1000);
        for (const std::vector<int>& row : rows) {
            const QRect first = picker.segment(row.front())->geometry();
            const QRect last = picker.segment(row.back())->geometry();
            // Each row reaches from inset to inset; its keys keep their labels whole.
            EXPECT_EQ(first.left(), Picker::rowPadding);
            // QRect::right() is the last pixel inside the key, so 1 is added to get the edge that
            // should meet the inset.
            EXPECT_NEAR(last.right() + 1, width - Picker::rowPadding, 1);
            for (int i : row) {
                const QRect key = picker.segment(i)->geometry();
                EXPECT_EQ(key.top(), first.top());
                EXPECT_GE(key.width(), picker.segment(i)->sizeHint().width()) << i;
                EXPECT_TRUE(picker.rect().contains(key)) << i;
            }
        }
    }
    // Every option is on some row, in order, and a click still reports it.
    std::vector<int> order;
    // The picker still has its narrowest width from the last round, so the order and the click on
    // the last key are checked with the most wrapping.
    for (const std::vector<int>& row : picker.rowsAt(picker.width()))
        order.insert(order.end(), row.begin(), row.end());
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    QSignalSpy picked(&picker, &Picker::optionPicked);
    QTest::mouseClick(picker.segment(7), Qt::LeftButton);
    ASSERT_EQ(picked.count(), 1);
    EXPECT_EQ(picked.at(0).at(0).toInt(), 7);
}

TEST_F(SegmentedTest, AButtonGroupLightsWhatItsOwnerSaysAndReportsPresses) {
    KelvarPhysicalButtonGroup group({{"Undo", {}, "Undo the last edit", QKeySequence("Ctrl+Z")},
                                     {"Play", {}, {}, {}},
                                     {"Out", {}, {}, QKeySequence("O")}},
                                    36);
    group.resize(300, 36);
    group.show();
    group.activateWindow();
    // Shortcuts reach only the active window, so the key presses below would be lost without this
    // wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&group));
    // Two keys are lit at once: the flags are independent, unlike the picker's single selection.
    group.setActive(0, true);
    group.setActive(1, true);
    EXPECT_TRUE(group.isActive(0));
    EXPECT_TRUE(group.isActive(1));
    EXPECT_FALSE(group.isActive(2));
    QSignalSpy triggered(&group, &KelvarPhysicalButtonGroup::triggered);
    QTest::mouseClick(group.key(1), Qt::LeftButton);
    ASSERT_EQ(triggered.count(), 1);
    EXPECT_EQ(triggered.at(0).at(0).toInt(), 1);
    // The group never changes what is lit itself.
    EXPECT_TRUE(group.isActive(1));
    auto* help = group.key(0)->findChild<KelvarTooltipModifier*>();
    ASSERT_TRUE(help);
    EXPECT_EQ(help->text(), "Undo the last edit");
    // Unlike the picker's bubbles, the group's have no fixed width and are centred even over the
    // first key.
    EXPECT_EQ(help->effectiveWidth(), std::nullopt);
    EXPECT_EQ(help->alignment(), Qt::AlignTop | Qt::AlignHCenter);
    EXPECT_FALSE(group.key(1)->findChild<KelvarTooltipModifier*>());

    // A shortcut presses its key the way Qt presses buttons: shown down, then clicked.
    QTest::keyClick(&group, Qt::Key_Z, Qt::ControlModifier);
    // The click follows a moment after the key press, because the button is first held down, so
    // the count has to be waited for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return triggered.count() == 2; }, 2000));
    EXPECT_EQ(triggered.at(1).at(0).toInt(), 0);
    // A disabled key takes neither clicks nor its shortcut.
    group.setOptionEnabled(2, false);
    QTest::mouseClick(group.key(2), Qt::LeftButton);
    QTest::keyClick(&group, Qt::Key_O);
    // A shortcut's click arrives late, so an immediate check would pass even if one were on its
    // way; the wait gives it time to show up.
    QTest::qWait(250);
    EXPECT_EQ(triggered.count(), 2);
}

TEST_F(SegmentedTest, AButtonGroupsKeysFillTheRowInsideTheInset) {
    KelvarPhysicalButtonGroup single({{"Play", {}, {}, {}}}, 32);
    single.resize(200, 32);
    single.show();
    // An inset of 6 on all four sides turns 200 by 32 into 188 by 20, and a single key takes all
    // of it.
    EXPECT_EQ(single.key(0)->geometry(), QRect(6, 6, 188, 20));
    // A group without options is allowed and keeps the height it was given.
    KelvarPhysicalButtonGroup empty({}, 32);
    EXPECT_EQ(empty.height(), 32);
    EXPECT_EQ(empty.optionCount(), 0);
    KelvarPhysicalButtonGroup pair({{"A", {}, {}, {}}, {"B", {}, {}, {}}}, 32);
    pair.resize(200, 32);
    pair.show();
    // The two keys and the gap of 2 between them add up to the same 188, so each key is about 93
    // wide.
    EXPECT_EQ(pair.key(0)->width() + pair.key(1)->width() + 2, 188);
    enter(pair.key(0));
    enter(pair.key(1));
    leave(pair.key(0));
    EXPECT_EQ(pair.hoveredIndex(), 1);
}

// The key covers x 10 to 50 and y 10 to 30 of a 60 by 50 image, which leaves a transparent margin
// on each side where stray shadow would show.
QImage paintedFace(double shadowMaskBottomExtension) {
    QImage image(60, 50, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintKelvarPhysicalSegmentedInactiveSegment(painter, QRectF(10, 10, 40, 20),
                                                KelvarPalette::graphiteLime(), true, 0,
                                                shadowMaskBottomExtension);
    return image;
}

TEST(KelvarSegmentLook, TheInactiveShadowShowsOnlyBelowTheKeyAndWithinItsMask) {
    const QImage masked = paintedFace(8);
    const QImage unmasked = paintedFace(0);
    // Below the key, within the mask: shadow; without a mask: nothing.
    EXPECT_GT(qAlpha(masked.pixel(30, 32)), 20);
    EXPECT_EQ(qAlpha(unmasked.pixel(30, 32)), 0);
    // Never above or beside the key, and nothing past the mask.
    EXPECT_EQ(qAlpha(masked.pixel(30, 8)), 0);
    EXPECT_EQ(qAlpha(masked.pixel(8, 20)), 0);
    // The key ends at y 30 and the mask adds 8, so shadow may reach row 37; row 39 is past it.
    EXPECT_EQ(qAlpha(masked.pixel(30, 39)), 0);
}

TEST(KelvarSegmentLook, ADisabledFaceIsDesaturated) {
    const auto face = [](bool enabled) {
        QImage image(60, 40, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        paintKelvarPhysicalSegmentedActiveSegment(painter, QRectF(10, 10, 40, 20),
                                                  KelvarPalette::midnightNeon(), enabled, 0, false,
                                                  false);
        return image.pixelColor(30, 20);
    };
    // The enabled colour must be clearly saturated first, or the ratio below would say little: at
    // 200, the disabled face has to stay under 60.
    EXPECT_GT(face(true).hsvSaturation(), 80);
    EXPECT_LT(face(false).hsvSaturation(), face(true).hsvSaturation() * 0.3);
}

TEST(KelvarSegmentLook, FadesAreDarkAtTheirOwnEdge) {
    QImage image(18, 10, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintKelvarPhysicalSegmentedOverflowFade(painter, QRectF(0, 0, 18, 10),
                                             KelvarFadeEdge::leading);
    // The painter is ended before the pixels are read, so that all drawing has reached the image.
    painter.end();
    EXPECT_GT(qAlpha(image.pixel(1, 5)), 200);
    EXPECT_LT(qAlpha(image.pixel(16, 5)), 30);
}

TEST(VexelLogo, FitsItsRectangleAndKeepsItsAspect) {
    const QRectF square = vexelLogoPath(QRectF(0, 0, 100, 100)).boundingRect();
    // At width 100 the mark is 57.94 high and centred, which puts its top at (100 - 57.94) / 2 =
    // 21.03.
    EXPECT_NEAR(square.width(), 100, 0.01);
    EXPECT_NEAR(square.height(), 57.94, 0.01);
    EXPECT_NEAR(square.top(), 21.03, 0.01);
    // On the design canvas the path is in design units: the dot sits at (106.17, 61.80).
    const QPainterPath design =
        vexelLogoPath(QRectF(0, 0, vexelLogoDesignWidth, vexelLogoDesignHeight));
    EXPECT_TRUE(design.contains(QPointF(106.17, 61.80)));
    // The same x 27 units higher must be empty, so the dot is a shape of limited height and not
    // part of a filled area.
    EXPECT_FALSE(design.contains(QPointF(106.17, 61.80 - 27)));
    EXPECT_NEAR(design.boundingRect().right(), vexelLogoDesignWidth, 0.01);
    // The tips of the chevrons are at the edges, at mid-height.
    EXPECT_TRUE(design.contains(QPointF(1.5, 61.8)));
    EXPECT_TRUE(design.contains(QPointF(211.8, 61.8)));
    const VexelLogoMark mark(20, Qt::white);
    // The same aspect applied to a width of 20: 20 * 0.5794 is 11.59.
    EXPECT_NEAR(mark.markSize().height(), 11.59, 0.01);
}

TEST(VexelToolbarBrandNaming, IsOneElementNamedByItsTitle) {
    // Plain TEST cases have no UITest fixture, and Qt needs an application object before a widget
    // is made.
    ensureUITestApplication();
    const VexelToolbarBrand brand("Vexelo", 20);
    EXPECT_EQ(brand.accessibleName(), "Vexelo");
    const VexelToolbarBrand empty({}, 20);
    // Even without a title the brand asks for more width than the 20 it was given.
    EXPECT_GT(empty.sizeHint().width(), 20);
}

TEST(KelvarSymbolPictures, CoverTheThemeMenuAndDrawInTheGivenColour) {
    ensureUITestApplication();
    // Walks the whole list of theme ids, so a theme added there without a drawable symbol fails
    // here with its raw value printed.
    for (KelvarThemeID id : allKelvarThemeIDs)
        EXPECT_TRUE(hasKelvarSymbol(kelvarThemeSystemImage(id)))
            << kelvarThemeRawValue(id).toStdString();
    EXPECT_FALSE(hasKelvarSymbol("no.such.symbol"));
    EXPECT_TRUE(kelvarSymbolIcon("no.such.symbol", Qt::red).isNull());
    QImage image(24, 24, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintKelvarSymbol(painter, QRectF(0, 0, 24, 24), "rectangle.fill", QColor(10, 200, 30));
    painter.end();
    EXPECT_EQ(image.pixelColor(12, 12), QColor(10, 200, 30));
    // The rectangle symbol does not fill its square: near the top edge the picture stays
    // transparent.
    EXPECT_EQ(qAlpha(image.pixel(12, 1)), 0);

    // The pictures kept between paints are told apart by colour and size.
    struct Case {
        double side;
        QColor colour;
    };
    // The last case repeats the first after another colour and another size have been drawn, so a
    // kept picture handed back for the wrong request shows up as a wrong colour.
    for (const Case& c : {Case{24, QColor(200, 20, 40)}, Case{24, QColor(10, 200, 30)},
                          Case{12, QColor(30, 30, 220)}, Case{24, QColor(200, 20, 40)}}) {
        QImage again(24, 24, QImage::Format_ARGB32_Premultiplied);
        again.fill(Qt::transparent);
        QPainter p(&again);
        paintKelvarSymbol(p, QRectF(0, 0, c.side, c.side), "rectangle.fill", c.colour);
        p.end();
        EXPECT_EQ(again.pixelColor(int(c.side) / 2, int(c.side) / 2), c.colour) << c.side;
        // x 18 lies inside a 24 wide symbol but outside a 12 wide one, so a large picture reused
        // for the small size would be caught here.
        EXPECT_EQ(qAlpha(again.pixel(18, 12)) > 0, c.side > 18) << c.side;
    }
}

TEST(KelvarSymbolPictures, OneSetDrawsTheRecordingWindowsAndTheShellsSymbolsToo) {
    ensureUITestApplication();
    // The recording window's toolbar and rows, and the menus and the shortcut window.
    for (const char* name :
         {"record.circle", "stop.fill", "pause.fill", "play.fill", "gearshape", "film.stack",
          "clock.arrow.circlepath", "arrow.up.forward", "checklist", "keyboard", "power",
          "questionmark.circle", "arrow.triangle.2.circlepath"}) {
        EXPECT_TRUE(hasKelvarSymbol(name)) << name;
        // The size is in logical pixels and the last argument is the pixel ratio, so 16 by 16 at 2
        // gives an image of 32 by 32.
        const QImage picture = kelvarSymbolImage(name, QSize(16, 16), 2);
        ASSERT_EQ(picture.size(), QSize(32, 32)) << name;
        int drawn = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) drawn += qAlpha(picture.pixel(x, y)) > 0;
        // More than 20 of the 1024 pixels must be touched, which a known name with an empty
        // picture would not reach.
        EXPECT_GT(drawn, 20) << name << " draws something";
    }
    EXPECT_TRUE(kelvarSymbolImage("no.such.symbol", QSize(16, 16), 1).isNull());
}

}  // namespace
}  // namespace vexelo
