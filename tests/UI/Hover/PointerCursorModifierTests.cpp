/*
 * Checks the two ways a view gets its pointer cursor: some kinds are set on the widget itself,
 * others are pushed on the application's override cursor stack on entry and popped on exit. That
 * stack is shared by the whole application, so a push without its pop would reach other views and
 * later tests; the fixture checks after each test that it is empty. Diagonal kinds also need a
 * picture, looked up in a list of known cursors with fallbacks, and its choice is tested without
 * any view.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

#include "../UITestApplication.h"
#include "Vexelo/UI/Hover/PointerCursorModifier.h"

namespace vexelo {
namespace pointerCursorTests {

// Keep this list complete and free of repeats: the count of pushed kinds below is taken from it.
constexpr PointerCursorKind everyKind[] = {
    PointerCursorKind::iBeam,
    PointerCursorKind::pointingHand,
    PointerCursorKind::openHand,
    PointerCursorKind::closedHand,
    PointerCursorKind::crosshair,
    PointerCursorKind::resizeLeftRight,
    PointerCursorKind::resizeUpDown,
    PointerCursorKind::resizeDiagonalNWSE,
    PointerCursorKind::resizeDiagonalNESW,
    PointerCursorKind::operationNotAllowed,
};

class PointerCursorTest : public UITest {
protected:
    // Sends the event directly to the view, which need not be shown or lie under the real pointer.
    static void hover(QWidget* view, bool entering) {
        QEvent event(entering ? QEvent::Enter : QEvent::Leave);
        QApplication::sendEvent(view, &event);
    }

    // Qt offers the top of the stack but not its depth, so the cursors are popped to be counted.
    // The stack is empty afterwards, so one left behind fails its own test and not the next.
    static int overrideDepth() {
        int depth = 0;
        while (QGuiApplication::overrideCursor()) {
            QGuiApplication::restoreOverrideCursor();
            ++depth;
        }
        return depth;
    }

    void TearDown() override { EXPECT_EQ(overrideDepth(), 0) << "a cursor was left pushed"; }
};

TEST_F(PointerCursorTest, StyledKindsSetTheViewsCursorAndNeverPush) {
    const struct {
        PointerCursorKind kind;
        Qt::CursorShape shape;
    } styled[] = {
        {PointerCursorKind::pointingHand, Qt::PointingHandCursor},
        {PointerCursorKind::openHand, Qt::OpenHandCursor},
        {PointerCursorKind::closedHand, Qt::ClosedHandCursor},
        {PointerCursorKind::crosshair, Qt::CrossCursor},
        {PointerCursorKind::resizeLeftRight, Qt::SizeHorCursor},
        {PointerCursorKind::resizeUpDown, Qt::SizeVerCursor},
    };
    for (const auto& c : styled) {
        QWidget view;
        pointerCursor(&view, c.kind);
        EXPECT_EQ(view.cursor().shape(), c.shape);
        hover(&view, true);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        hover(&view, false);
    }
    int pushedKinds = 0;
    for (const PointerCursorKind kind : everyKind) pushedKinds += !pointerCursorStyle(kind);
    // Of the ten kinds six have a style, as listed above. The four without one are the I-beam, the
    // two diagonals and the not-allowed sign.
    EXPECT_EQ(pushedKinds, 4);
}

TEST_F(PointerCursorTest, PushedKindsPushOneCursorOnEntryAndPopItOnExit) {
    const struct {
        PointerCursorKind kind;
        Qt::CursorShape shape;
    } pushed[] = {
        {PointerCursorKind::iBeam, Qt::IBeamCursor},
        {PointerCursorKind::operationNotAllowed, Qt::ForbiddenCursor},
    };
    for (const auto& c : pushed) {
        QWidget view;
        auto* modifier = pointerCursor(&view, c.kind);
        hover(&view, true);
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), c.shape);
        EXPECT_TRUE(modifier->hasPushedCursor());
        hover(&view, false);
        // One exit pops one cursor, so a second push on entry would still show here.
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "exactly one was pushed";
    }
}

TEST_F(PointerCursorTest, AViewGoneUnderThePointerTakesItsCursorWithIt) {
    {
        QWidget view;
        pointerCursor(&view, PointerCursorKind::iBeam);
        hover(&view, true);
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    }
    // The view was destroyed without a leave event, so the pop has to come from its destruction.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(PointerCursorTest, DiagonalKindsTakeTheCatalogueArtworkOrFallBackToTheArrow) {
    // Each picture is one plain colour, so a single pixel tells which entry was chosen.
    const auto picture = [](QColor colour, CanvasPoint hotSpot) {
        QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
        image.fill(colour);
        return SyntheticCursorAsset{image, hotSpot};
    };
    std::vector<SyntheticCursorCatalog::KnownCursor> known;
    known.push_back({SyntheticCursorKind::arrow, picture(Qt::black, {1, 1}), {}});
    known.push_back({SyntheticCursorKind::resizeDiagonalNWSE, picture(Qt::red, {4, 4}), {}});
    // A second entry of the same kind, in blue, shows that the list is searched from the front.
    known.push_back({SyntheticCursorKind::resizeDiagonalNWSE, picture(Qt::blue, {2, 2}), {}});
    const auto resourceArrow =
        [&](SyntheticCursorKind kind) -> std::optional<SyntheticCursorAsset> {
        if (kind == SyntheticCursorKind::arrow) return picture(Qt::green, {0, 0});
        return std::nullopt;
    };

    const auto first =
        pointerCursorDiagonalAsset(known, SyntheticCursorKind::resizeDiagonalNWSE, resourceArrow);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->image.pixelColor(0, 0), QColor(Qt::red)) << "the first entry of the kind";
    const auto missing =
        pointerCursorDiagonalAsset(known, SyntheticCursorKind::resizeDiagonalNESW, resourceArrow);
    ASSERT_TRUE(missing);
    // The known list has an arrow too, in black. Green shows that a missing diagonal falls back to
    // the lookup function and not to that entry.
    EXPECT_EQ(missing->image.pixelColor(0, 0), QColor(Qt::green)) << "the resources' arrow";
    EXPECT_FALSE(pointerCursorDiagonalAsset({}, SyntheticCursorKind::resizeDiagonalNESW, {}))
        << "nothing: the platform's arrow";

    const QCursor made = pointerCursorFromAsset(first);
    EXPECT_EQ(made.shape(), Qt::BitmapCursor);
    // The hot spot comes from the red entry, so picture and hot spot stay together from the list
    // to the cursor.
    EXPECT_EQ(made.hotSpot(), QPoint(4, 4));
    EXPECT_EQ(pointerCursorFromAsset(std::nullopt).shape(), Qt::ArrowCursor);
}

}  // namespace pointerCursorTests
}  // namespace vexelo
