#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <memory>

#include "../../ViewsTestApplication.h"
#include "../PrivacyLaneTestStore.h"
#include "Vexelo/Editor/Features/Privacy/Views/PrivacyLaneItemView.h"
#include "Vexelo/Editor/Features/Privacy/Views/PrivacyLaneView.h"
#include "Vexelo/Editor/Timeline/Views/CollapsedLaneStrip.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeID.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {
namespace privacy_lane_view_tests {

using fixtures::fixtureID;
using privacy_lane_testing::drawnRedaction;
using privacy_lane_testing::PrivacyLaneHarness;
using privacy_lane_testing::replacementOverlay;

// 20 s over 406 points: 20 points a second.
constexpr double laneWidth = 406;

void sendMouse(QWidget* widget, QEvent::Type type, QPointF local, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const QPointF global = local + QPointF(1000, 500);
    QMouseEvent event(type, local, local, global, Qt::LeftButton, buttons, modifiers);
    QApplication::sendEvent(widget, &event);
}

// Presses at `from` (in the block), moves by each x in `path`, releases.
void dragBlock(QWidget* block, QPointF from, std::initializer_list<double> path) {
    sendMouse(block, QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (double dx : path)
        sendMouse(block, QEvent::MouseMove, from + QPointF(dx, 3), Qt::LeftButton);
    sendMouse(block, QEvent::MouseButtonRelease, from + QPointF(*(path.end() - 1), 3),
              Qt::NoButton);
}

class PrivacyLaneViewTest : public ViewsTest {
protected:
    void make(std::vector<TimelineRedactionDetection> redactions,
              std::vector<TimelineTextReplacementOverlay> replacements, double width = laneWidth) {
        harness =
            std::make_unique<PrivacyLaneHarness>(std::move(redactions), std::move(replacements));
        view = std::make_unique<PrivacyLaneView>(*harness->lane, width);
    }

    QRect blockGeometry(std::uint8_t n) const {
        PrivacyLaneItemView* block = view->itemView(fixtureID(n));
        return block ? block->geometry() : QRect();
    }

    std::unique_ptr<PrivacyLaneHarness> harness;
    std::unique_ptr<PrivacyLaneView> view;
};

TEST_F(PrivacyLaneViewTest, PlacesBlocksOnPackedRowsAtTheLaneScale) {
    make({drawnRedaction(1, 0, 5), drawnRedaction(2, 1, 2)}, {replacementOverlay(3, 3, 4)});
    EXPECT_EQ(view->size(), QSize(406, 39));
    EXPECT_EQ(blockGeometry(1), QRect(0, 2, 100, 16));
    EXPECT_EQ(blockGeometry(2), QRect(20, 21, 20, 16));
    EXPECT_EQ(blockGeometry(3), QRect(60, 21, 20, 16));

    // Zoomed in twice as far: twice the width, same rows; a short block keeps 14 points.
    view->setLaneWidth(806);
    EXPECT_EQ(blockGeometry(1), QRect(0, 2, 200, 16));
    EXPECT_EQ(blockGeometry(3), QRect(120, 21, 40, 16));
    view->setLaneWidth(206);
    EXPECT_EQ(blockGeometry(2), QRect(10, 21, 14, 16));

    // Deleting the long block lets the others move up at the next build.
    harness->store->apply(TimelineEditOperation::DeleteRedactionDetection{fixtureID(1)});
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(view->itemViewCount(), 2u);
    EXPECT_EQ(blockGeometry(2).y(), 2);
    EXPECT_EQ(view->height(), 20);
}

// A lane of many blocks inside a parent that shows 400 points of it: only the blocks in and near
// what shows have views, and a scroll builds those it comes to.
TEST_F(PrivacyLaneViewTest, BuildsBlocksOnlyNearWhatShows) {
    std::vector<TimelineRedactionDetection> redactions;
    for (std::uint8_t n = 1; n <= 200; ++n)
        redactions.push_back(drawnRedaction(n, (n - 1) * 0.1, (n - 1) * 0.1 + 0.05));
    // 2,000 points a second.
    make(redactions, {}, 20 * 2000 + 6);
    QWidget parent;
    parent.resize(400, 60);
    view->setParent(&parent);
    parent.show();
    view->show();
    view->move(0, 0);
    view->rebuild();
    // What shows and a width after it, 0 to 0.4 s: five blocks.
    EXPECT_EQ(view->itemViewCount(), 5u);
    EXPECT_TRUE(view->itemView(fixtureID(1)));
    EXPECT_FALSE(view->itemView(fixtureID(101)));
    view->move(-20000, 0);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(view->itemView(fixtureID(101)));
    EXPECT_FALSE(view->itemView(fixtureID(1)));
    // A width each side of what shows, 9.8 to 10.4 s: seven blocks.
    EXPECT_EQ(view->itemViewCount(), 7u);
    view->setParent(nullptr);
}

TEST_F(PrivacyLaneViewTest, LabelsOnlyWideBlocksAndMarksUntrackedOnes) {
    TimelineRedactionDetection untracked = drawnRedaction(1, 0, 2.85);  // 57 points
    untracked.samples = {};
    make({untracked, drawnRedaction(2, 5, 7.8)}, {});  // 56 points
    const PrivacyLaneBlockState& wide = view->itemView(fixtureID(1))->blockState();
    EXPECT_TRUE(wide.showsLabel);
    EXPECT_TRUE(wide.needsRefresh);
    EXPECT_EQ(view->itemView(fixtureID(1))->toolTip(),
              "Tracking needs to be refreshed for part of this range.");
    EXPECT_FALSE(view->itemView(fixtureID(2))->blockState().showsLabel);
    EXPECT_TRUE(view->itemView(fixtureID(2))->toolTip().isEmpty());
    // Drawing either state goes through without a screen.
    EXPECT_FALSE(view->grab().isNull());
}

// The lane and its blocks paint in their window's theme, the blocks' bodies in the theme's
// metadata lane colour; after a theme change the same lane, expanded or collapsed, paints as one
// made in the new theme.
TEST_F(PrivacyLaneViewTest, PaintsInItsWindowsThemeAndFollowsAChange) {
    make({drawnRedaction(1, 0, 5)}, {replacementOverlay(2, 8, 12)});
    KelvarThemeStore store(false, allKelvarThemeIDs.front());
    QWidget window;
    KelvarThemeContainer container(&window, store);
    // Made before it joins its window, as the timeline makes its lanes.
    PrivacyLaneView lane(*harness->lane, laneWidth);
    lane.setParent(&window);
    const auto looks = [&](PrivacyLaneView& shown) {
        std::vector<QImage> images{shown.grab().toImage()};
        harness->lane->toggleCollapsed();
        images.push_back(shown.grab().toImage());
        harness->lane->toggleCollapsed();
        return images;
    };
    std::vector<QImage> previous;
    for (KelvarThemeID id : allKelvarThemeIDs) {
        SCOPED_TRACE(std::string(rawValue(id)));
        store.setSelectedThemeID(id);
        const KelvarPalette& theme = kelvarThemePalette(id);
        EXPECT_EQ(lane.lanePalette(), PrivacyLanePalette::of(theme));
        for (const Uuid& item : {fixtureID(1), fixtureID(2)}) {
            ASSERT_NE(lane.itemView(item), nullptr);
            EXPECT_EQ(lane.itemView(item)->lanePalette().bodyTop,
                      theme.laneTokensByRole[KelvarLaneRole::metadata].bodyTop);
        }

        KelvarThemeStore freshStore(false, id);
        QWidget freshWindow;
        KelvarThemeContainer freshContainer(&freshWindow, freshStore);
        PrivacyLaneView fresh(*harness->lane, laneWidth, &freshWindow);
        const std::vector<QImage> shown = looks(lane);
        EXPECT_EQ(shown, looks(fresh));
        // The themes look apart, expanded and collapsed.
        if (!previous.empty()) {
            EXPECT_NE(shown[0], previous[0]);
            EXPECT_NE(shown[1], previous[1]);
        }
        previous = shown;
    }
}

TEST_F(PrivacyLaneViewTest, AClickSelectsTheBlock) {
    make({drawnRedaction(1, 2, 6)}, {replacementOverlay(2, 8, 12)});
    PrivacyLaneItemView* block = view->itemView(fixtureID(2));
    sendMouse(block, QEvent::MouseButtonPress, {30, 8}, Qt::LeftButton);
    sendMouse(block, QEvent::MouseButtonRelease, {30, 8}, Qt::NoButton);
    EXPECT_EQ(harness->project().selectedTextReplacementOverlayID, fixtureID(2));
    EXPECT_TRUE(view->itemView(fixtureID(2))->blockState().selected);
    EXPECT_FALSE(view->itemView(fixtureID(1))->blockState().selected);
    EXPECT_EQ(harness->project().playhead, 6);  // a click does not move the playhead
}

TEST_F(PrivacyLaneViewTest, DraggingTheBodyMovesAndTheEdgesTrim) {
    make({drawnRedaction(1, 2, 6), drawnRedaction(2, 3, 4)}, {});
    PrivacyLaneItemView* block = view->itemView(fixtureID(1));
    const QRect before = block->geometry();

    // While the body is dragged the block follows the pointer on its own row.
    sendMouse(block, QEvent::MouseButtonPress, {40, 8}, Qt::LeftButton);
    sendMouse(block, QEvent::MouseMove, {40.4, 8}, Qt::LeftButton);  // under 1 point
    EXPECT_FALSE(harness->lane->state().drag.activeID);
    sendMouse(block, QEvent::MouseMove, {80, 20}, Qt::LeftButton);
    EXPECT_EQ(block->geometry(), before.translated(40, 0));
    EXPECT_EQ(harness->project().redactionDetections[0].start, 2);
    sendMouse(block, QEvent::MouseButtonRelease, {80, 20}, Qt::NoButton);
    EXPECT_DOUBLE_EQ(harness->project().redactionDetections[0].start, 4);
    EXPECT_EQ(harness->persists, 1);

    // The leading strip trims the start.
    block = view->itemView(fixtureID(1));
    dragBlock(block, {2, 8}, {-10, -20});
    std::optional<TimelineRedactionDetection> trimmed;
    for (const TimelineRedactionDetection& d : harness->project().redactionDetections)
        if (d.id == fixtureID(1)) trimmed = d;
    ASSERT_TRUE(trimmed);
    EXPECT_DOUBLE_EQ(trimmed->start, 3);
    EXPECT_DOUBLE_EQ(trimmed->end, 8);
    EXPECT_EQ(harness->persists, 2);
}

TEST_F(PrivacyLaneViewTest, TheContextMenuActsOnItsBlock) {
    make({drawnRedaction(1, 2, 6)}, {replacementOverlay(2, 8, 12)});
    std::unique_ptr<QMenu> menu(view->itemView(fixtureID(1))->makeContextMenu());
    QStringList titles;
    for (QAction* action : menu->actions())
        titles << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(titles, (QStringList{"Jump Here", "Refresh Tracking",
                                   "Set Project End to Segment End", "-", "Delete"}));
    menu->actions().back()->trigger();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(view->itemView(fixtureID(1)), nullptr);
    EXPECT_EQ(harness->project().redactionDetections.size(), 0u);
    EXPECT_EQ(harness->project().textReplacementOverlays.size(), 1u);
}

TEST_F(PrivacyLaneViewTest, TheCollapsedStripSummarisesAndExpands) {
    make({drawnRedaction(1, 2, 6), drawnRedaction(2, 3, 5)}, {replacementOverlay(3, 8, 12)});
    EXPECT_FALSE(view->collapsedStrip()->isVisibleTo(view.get()));
    harness->lane->toggleCollapsed();
    EXPECT_EQ(view->size(), QSize(406, 20));
    EXPECT_TRUE(view->collapsedStrip()->isVisibleTo(view.get()));
    EXPECT_EQ(view->collapsedStrip()->text(), "2 redactions \u00B7 1 replacement");
    EXPECT_FALSE(view->itemView(fixtureID(1))->isVisibleTo(view.get()));
    view->collapsedStrip()->click();
    EXPECT_FALSE(harness->lane->isCollapsed());
    EXPECT_EQ(view->size(), QSize(406, 39));
}

// The strip tells an empty lane from one with items wherever they lie: a lane whose only block is
// far past what shows has no block view, but it is not empty.
TEST_F(PrivacyLaneViewTest, TheCollapsedStripCountsBlocksThatAreNotShown) {
    make({drawnRedaction(1, 15, 16)}, {}, 20 * 2000 + 6);
    QWidget parent;
    parent.resize(400, 60);
    view->setParent(&parent);
    view->move(0, 0);
    harness->lane->toggleCollapsed();
    view->rebuild();
    EXPECT_EQ(view->itemViewCount(), 0u);
    EXPECT_EQ(view->collapsedStrip()->text(), "1 manual redaction");
    EXPECT_DOUBLE_EQ(view->collapsedStrip()->fillOpacity(), 0.1);

    harness->store->apply(TimelineEditOperation::DeleteRedactionDetection{fixtureID(1)});
    EXPECT_EQ(view->collapsedStrip()->text(), "no privacy segments");
    EXPECT_DOUBLE_EQ(view->collapsedStrip()->fillOpacity(), 0.05);
    view->setParent(nullptr);
}

}  // namespace privacy_lane_view_tests
}  // namespace vexelo
