#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <algorithm>
#include <limits>
#include <memory>

#include "../../ViewsTestApplication.h"
#include "../OverlaysLaneTestStore.h"
#include "Vexelo/Editor/Features/Annotations/Views/OverlayLaneBarView.h"
#include "Vexelo/Editor/Features/Annotations/Views/OverlaysLaneView.h"
#include "Vexelo/Editor/Session/TimelineLaneScale.h"
#include "Vexelo/Editor/Timeline/Views/CollapsedLaneStrip.h"
#include "Vexelo/UI/Theme/KelvarContrast.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeID.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {
namespace overlays_lane_view_tests {

using fixtures::fixtureID;
using overlays_lane_testing::laneAnnotation;
using overlays_lane_testing::OverlaysLaneHarness;
using overlays_lane_testing::placedAsset;

// 20 s over 406 points: 20 points a second.
constexpr double laneWidth = 406;

void sendLaneMouse(QWidget* widget, QEvent::Type type, QPointF local, Qt::MouseButtons buttons,
                   Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const QPointF global = local + QPointF(1000, 500);
    QMouseEvent event(type, local, local, global, Qt::LeftButton, buttons, modifiers);
    QApplication::sendEvent(widget, &event);
}

class OverlaysLaneViewTest : public ViewsTest {
protected:
    void make(std::vector<TimelineVisualAsset> assets, std::vector<TimelineAnnotation> annotations,
              std::optional<std::string> watermark = std::nullopt) {
        harness = std::make_unique<OverlaysLaneHarness>(std::move(assets), std::move(annotations),
                                                        std::move(watermark));
        view = std::make_unique<OverlaysLaneView>(*harness->lane, laneWidth);
    }

    OverlayLaneBarView* bar(const Uuid& id) const { return view->barView(id); }
    OverlayLaneBarView* bar(std::uint8_t n) const { return view->barView(fixtureID(n)); }

    std::unique_ptr<OverlaysLaneHarness> harness;
    std::unique_ptr<OverlaysLaneView> view;
};

TEST_F(OverlaysLaneViewTest, PlacesBarsOnPackedRowsBelowTheWatermark) {
    make({placedAsset(1, 0, 5), placedAsset(2, 1, 2)}, {laneAnnotation(3, 8, 8.1)},
         "assets/watermark-a.png");
    EXPECT_EQ(view->size(), QSize(406, 58));
    EXPECT_EQ(bar(OverlayLaneItem::watermarkID())->geometry(), QRect(0, 3, 400, 14));
    EXPECT_EQ(bar(1)->geometry(), QRect(0, 22, 100, 14));
    EXPECT_EQ(bar(2)->geometry(), QRect(20, 41, 20, 14));
    EXPECT_EQ(bar(3)->geometry(), QRect(160, 22, 12, 14));  // 2 points wide, drawn 12
    EXPECT_EQ(bar(OverlayLaneItem::watermarkID())->toolTip(),
              "Project-wide watermark spans the full video duration.");
    // Each bar is named for a screen reader, the 2-point one too, whose label is not drawn.
    EXPECT_EQ(bar(OverlayLaneItem::watermarkID())->accessibleName(), "Watermark");
    for (int id : {1, 2, 3}) EXPECT_FALSE(bar(id)->accessibleName().isEmpty()) << id;

    // Removing the watermark takes its bar away and moves every other bar up one row.
    harness->store->apply(TimelineEditOperation::SetWatermarkImageAssetPath{std::nullopt});
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(view->barViewCount(), 3u);
    EXPECT_EQ(bar(1)->geometry().y(), 3);
    EXPECT_EQ(view->height(), 39);
    EXPECT_FALSE(view->grab().isNull());
}

// The editor makes the lane before the canvas knows its width: the bars come with the first
// width the canvas gives, and a first width of none still makes them.
TEST_F(OverlaysLaneViewTest, LaneMadeWithoutAWidthMakesItsBarsWithTheFirstOneGiven) {
    harness = std::make_unique<OverlaysLaneHarness>(
        std::vector<TimelineVisualAsset>{placedAsset(1, 0, 5), placedAsset(2, 1, 2)},
        std::vector<TimelineAnnotation>{laneAnnotation(3, 8, 8.1)}, std::nullopt);
    view = std::make_unique<OverlaysLaneView>(*harness->lane, 0);
    EXPECT_EQ(view->barViewCount(), 0u);
    TimelineLaneScale scale;
    scale.duration = 20;
    scale.width = laneWidth;
    scale.laneContentLeadingInset = harness->lane->state().laneContentLeadingInset;
    view->setLaneScale(scale);
    EXPECT_EQ(view->barViewCount(), 3u);
    EXPECT_EQ(view->size(), QSize(406, 39));
    EXPECT_EQ(bar(1)->geometry(), QRect(0, 3, 100, 14));
    EXPECT_EQ(bar(3)->geometry(), QRect(160, 3, 12, 14));

    view = std::make_unique<OverlaysLaneView>(*harness->lane, 0);
    scale.width = 0;
    view->setLaneScale(scale);
    EXPECT_EQ(view->barViewCount(), 3u);
}

TEST_F(OverlaysLaneViewTest, CollapsedRowSummarisesAndExpands) {
    make({}, {});
    EXPECT_DOUBLE_EQ(view->backgroundOpacity(), 0.04);
    harness->lane->toggleCollapsed();
    QPushButton* row = view->collapsedRow();
    EXPECT_TRUE(row->isVisibleTo(view.get()));
    EXPECT_EQ(row->text(), "no overlays");
    EXPECT_DOUBLE_EQ(view->backgroundOpacity(), 0.05);
    EXPECT_EQ(row->toolTip(), "Expand the overlays lane to edit annotations and imported assets.");
    EXPECT_EQ(view->height(), 20);

    harness->store->apply(TimelineEditOperation::AddVisualAsset{placedAsset(1, 0, 2)});
    EXPECT_EQ(row->text(), "1 asset");
    EXPECT_FALSE(bar(1)->isVisibleTo(view.get()));
    row->click();
    EXPECT_FALSE(harness->project().overlaysLaneCollapsed);
    EXPECT_FALSE(row->isVisibleTo(view.get()));
    EXPECT_TRUE(bar(1)->isVisibleTo(view.get()));
    EXPECT_DOUBLE_EQ(view->backgroundOpacity(), 0.08);
}

// An asset far past what shows has no bar view, but the lane holding it is not empty: its tint,
// expanded and collapsed, is that of a lane with items.
TEST_F(OverlaysLaneViewTest, TheTintCountsItemsThatAreNotShown) {
    harness = std::make_unique<OverlaysLaneHarness>(
        std::vector<TimelineVisualAsset>{placedAsset(1, 15, 16)}, std::vector<TimelineAnnotation>{},
        std::nullopt);
    view = std::make_unique<OverlaysLaneView>(*harness->lane, 20 * 2000 + 6);
    QWidget parent;
    parent.resize(400, 60);
    view->setParent(&parent);
    view->move(0, 0);
    view->rebuild();
    EXPECT_EQ(view->barViewCount(), 0u);
    EXPECT_DOUBLE_EQ(view->backgroundOpacity(), 0.08);
    harness->lane->toggleCollapsed();
    EXPECT_EQ(view->collapsedRow()->text(), "1 asset");
    EXPECT_DOUBLE_EQ(view->backgroundOpacity(), 0.1);
    view->setParent(nullptr);
}

TEST_F(OverlaysLaneViewTest, DraggingTheBodyMovesAndTheEdgesTrim) {
    make({placedAsset(1, 2, 6), placedAsset(2, 8, 9)}, {});
    OverlayLaneBarView* body = bar(1);
    const QRect before = body->geometry();

    sendLaneMouse(body, QEvent::MouseButtonPress, {40, 7}, Qt::LeftButton);
    sendLaneMouse(body, QEvent::MouseMove, {40.4, 7}, Qt::LeftButton);  // under 1 point
    EXPECT_FALSE(harness->lane->state().drag.activeID);
    sendLaneMouse(body, QEvent::MouseMove, {80, 20}, Qt::LeftButton);
    // The bar follows the pointer on its own row; the project waits for the release.
    EXPECT_EQ(body->geometry(), before.translated(40, 0));
    EXPECT_EQ(harness->asset(1).startTime, 2);
    sendLaneMouse(body, QEvent::MouseButtonRelease, {80, 20}, Qt::NoButton);
    EXPECT_DOUBLE_EQ(harness->asset(1).startTime, 4);
    EXPECT_DOUBLE_EQ(harness->asset(1).endTime, 8);
    EXPECT_EQ(harness->persists, 1);

    // The trailing edge trims the end only.
    OverlayLaneBarView* edge = bar(1);
    const double right = edge->width() - 2;
    sendLaneMouse(edge, QEvent::MouseButtonPress, {right, 7}, Qt::LeftButton);
    sendLaneMouse(edge, QEvent::MouseMove, {right + 20, 7}, Qt::LeftButton);
    sendLaneMouse(edge, QEvent::MouseButtonRelease, {right + 20, 7}, Qt::NoButton);
    EXPECT_DOUBLE_EQ(harness->asset(1).startTime, 4);
    EXPECT_DOUBLE_EQ(harness->asset(1).endTime, 9);
    EXPECT_EQ(harness->store->undoStack().size(), 2u);
}

TEST_F(OverlaysLaneViewTest, ClicksSelectAndTheWatermarkDoesNotDrag) {
    make({placedAsset(1, 2, 6)}, {laneAnnotation(2, 8, 12)}, "assets/watermark-a.png");
    OverlayLaneBarView* asset = bar(1);
    sendLaneMouse(asset, QEvent::MouseButtonPress, {30, 7}, Qt::LeftButton);
    sendLaneMouse(asset, QEvent::MouseButtonRelease, {30, 7}, Qt::NoButton);
    EXPECT_TRUE(harness->project().selectedTimelineItems.contains(
        TimelineSelectionItem::visualAsset(fixtureID(1))));
    EXPECT_TRUE(bar(1)->barState().selected);
    EXPECT_FALSE(bar(2)->barState().selected);

    OverlayLaneBarView* watermark = bar(OverlayLaneItem::watermarkID());
    const TimelineProject before = harness->project();
    sendLaneMouse(watermark, QEvent::MouseButtonPress, {100, 7}, Qt::LeftButton);
    sendLaneMouse(watermark, QEvent::MouseMove, {160, 7}, Qt::LeftButton);
    sendLaneMouse(watermark, QEvent::MouseButtonRelease, {160, 7}, Qt::NoButton);
    EXPECT_EQ(harness->project(), before);
    EXPECT_TRUE(harness->lane->state().isWatermarkSelected);
}

TEST_F(OverlaysLaneViewTest, ContextMenusActOnTheirBar) {
    make({placedAsset(1, 2, 6)}, {}, "assets/watermark-a.png");
    std::unique_ptr<QMenu> menu(bar(OverlayLaneItem::watermarkID())->makeContextMenu());
    QStringList texts;
    for (QAction* action : menu->actions())
        texts << (action->isSeparator() ? "--" : action->text());
    EXPECT_EQ(texts, (QStringList{"Disable Watermark", "Remove Watermark"}));
    menu->actions().at(1)->trigger();
    EXPECT_FALSE(harness->project().watermarkSettings.imageAssetPath);

    std::unique_ptr<QMenu> assetMenu(bar(1)->makeContextMenu());
    texts.clear();
    for (QAction* action : assetMenu->actions())
        texts << (action->isSeparator() ? "--" : action->text());
    EXPECT_EQ(texts, (QStringList{"Duplicate", "Set Project End to Segment End", "--", "Delete"}));
    EXPECT_TRUE(assetMenu->actions().at(3)->property("destructive").toBool());
    assetMenu->actions().at(1)->trigger();
    EXPECT_EQ(harness->project().duration, 6);
}

// While playing, a bar is repainted in the playhead's narrow strips: each strip, across its
// label, beside it or at its ends, leaves what painting it whole shows, the second time over
// too (with the look and the elided title kept from the first).
TEST_F(OverlaysLaneViewTest, ABarRepaintedInStripsLooksAsPaintedWhole) {
    make({placedAsset(1, 0, 10)}, {});
    OverlayLaneBarView* b = bar(1);
    ASSERT_GT(b->width(), 150);
    const QImage whole = b->grab().toImage();
    for (int pass = 0; pass < 2; ++pass)
        for (int x = 0; x < b->width(); x += 12) {
            QImage painted = whole.copy();
            const QRect strip(x, 0, 12, b->height());
            QPainter clear(&painted);
            clear.fillRect(strip, Qt::magenta);
            clear.end();
            b->render(&painted, strip.topLeft(), QRegion(strip));
            EXPECT_EQ(painted, whole) << "pass " << pass << ", strip at " << x;
        }
}

// A bar's label reads at 4.5:1 at least against the middle of the bar's gradient as drawn over
// the lane, where the label sits: plain, selected and switched-off bars, in every theme. (A
// selected bar's gradient is too wide in some themes for any one colour to reach 4.5:1 at both
// of its edges.)
TEST(OverlayBarLabel, ContrastsWithItsBarInEveryTheme) {
    struct Theme {
        std::string name;
        OverlaysLanePalette lane;
        QColor canvas;
    };
    std::vector<Theme> themes;
    for (KelvarThemeID id : allKelvarThemeIDs) {
        const KelvarPalette& palette = kelvarThemePalette(id);
        themes.push_back({std::string(rawValue(id)), OverlaysLanePalette::of(palette),
                          palette.timelineCanvasBackground});
    }
    struct Look {
        const char* name;
        double bodyOpacity, fillOpacity;
    };
    const Look looks[] = {{"plain", 0.44, 1}, {"selected", 1, 1}, {"off", 0.44, 0.55}};
    for (const Theme& theme : themes) {
        for (const Look& look : looks) {
            SCOPED_TRACE(theme.name + " " + look.name);
            OverlayLaneBarState bar;
            bar.bodyOpacity = look.bodyOpacity;
            bar.fillOpacity = look.fillOpacity;
            const QColor label = overlayBarLabelColor(theme.lane, bar, theme.canvas);
            EXPECT_TRUE(label == QColor(Qt::white) || label == QColor(Qt::black));
            const auto [top, bottom] = overlayBarBodyColors(theme.lane, bar, theme.canvas);
            const QColor middle = QColor::fromRgbF((top.redF() + bottom.redF()) / 2,
                                                   (top.greenF() + bottom.greenF()) / 2,
                                                   (top.blueF() + bottom.blueF()) / 2);
            EXPECT_GE(kelvarContrastRatio(label, middle), 4.5);
            // Toward the ends the other colour never reads better at both.
            const QColor other = label == QColor(Qt::white) ? QColor(Qt::black) : QColor(Qt::white);
            EXPECT_GE(
                std::max(kelvarContrastRatio(label, top) - kelvarContrastRatio(other, top),
                         kelvarContrastRatio(label, bottom) - kelvarContrastRatio(other, bottom)),
                0);
        }
    }
    // A pale bar takes black.
    OverlaysLanePalette pale = themes.front().lane;
    pale.bodyTop = QColor(150, 205, 255);
    pale.bodyBottom = QColor(130, 190, 250);
    OverlayLaneBarState selected;
    selected.bodyOpacity = 1;
    EXPECT_EQ(overlayBarLabelColor(pale, selected, QColor(20, 20, 24)), QColor(Qt::black));
}

// The lane and its bars paint in their window's theme, the bars' bodies in the theme's metadata
// lane colours; after a theme change the same lane, expanded or collapsed, paints as one made in
// the new theme.
TEST_F(OverlaysLaneViewTest, PaintsInItsWindowsThemeAndFollowsAChange) {
    make({placedAsset(1, 0, 5)}, {laneAnnotation(2, 8, 12)}, "assets/watermark-a.png");
    KelvarThemeStore store(false, allKelvarThemeIDs.front());
    QWidget window;
    KelvarThemeContainer container(&window, store);
    // Made before it joins its window, as the timeline makes its lanes.
    OverlaysLaneView lane(*harness->lane, laneWidth);
    lane.setParent(&window);
    const auto looks = [&](OverlaysLaneView& view) {
        std::vector<QImage> images{view.grab().toImage()};
        harness->lane->toggleCollapsed();
        images.push_back(view.grab().toImage());
        harness->lane->toggleCollapsed();
        return images;
    };
    std::vector<QImage> previous;
    for (KelvarThemeID id : allKelvarThemeIDs) {
        SCOPED_TRACE(std::string(rawValue(id)));
        store.setSelectedThemeID(id);
        const KelvarPalette& theme = kelvarThemePalette(id);
        const KelvarLaneTokens& metadata = theme.laneTokensByRole[KelvarLaneRole::metadata];
        EXPECT_EQ(lane.lanePalette(), OverlaysLanePalette::of(theme));
        for (const Uuid& item : {fixtureID(1), fixtureID(2)}) {
            ASSERT_NE(lane.barView(item), nullptr);
            EXPECT_EQ(lane.barView(item)->lanePalette().bodyTop, metadata.bodyTop);
            EXPECT_EQ(lane.barView(item)->lanePalette().bodyBottom, metadata.bodyBottom);
        }
        EXPECT_EQ(
            lane.barView(fixtureID(2))->lanePalette().annotationTint(laneAnnotation(2, 8, 12).kind),
            theme.annotationCalloutTint);

        KelvarThemeStore freshStore(false, id);
        QWidget freshWindow;
        KelvarThemeContainer freshContainer(&freshWindow, freshStore);
        OverlaysLaneView fresh(*harness->lane, laneWidth, &freshWindow);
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

TEST(OverlayLanePointsTest, ValuesThatAreNotFiniteNeverReachTheIntegerConversion) {
    EXPECT_EQ(segmentLanePoints(12.4), 12);
    EXPECT_EQ(segmentLanePoints(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(segmentLanePoints(std::numeric_limits<double>::infinity()), 0);
    EXPECT_EQ(segmentLanePoints(1e300), 1000000);
}

}  // namespace overlays_lane_view_tests
}  // namespace vexelo
