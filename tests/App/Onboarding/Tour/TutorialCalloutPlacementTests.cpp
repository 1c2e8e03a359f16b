#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Vexelo/App/Onboarding/Tour/TutorialCalloutPlacement.h"

namespace vexelo {
namespace {

using A = TutorialAnchorID;

struct PlacementCase {
    const char* name;
    A anchor;
    std::optional<QRectF> anchorRect;
    QSizeF container;
    double calloutHeight;
    std::optional<QRectF> spotlight;
    QPointF cardCenter;
};

// Card 340 wide (hw 170) and 200 high (hh 100) unless the container is narrower.
const PlacementCase placementCases[] = {
    // The chooser's key is highlighted exactly; the card goes to its right.
    {"chooser key, card to the right", A::chooserNewRecording, QRectF(100, 300, 200, 40),
     QSizeF(1400, 860), 200, QRectF(100, 300, 200, 40), QPointF(300 + 16 + 170, 320)},
    // Grown by 10 and clipped at the content's left edge; room on the right.
    {"picker at the left edge", A::sourcePicker, QRectF(0, 20, 280, 700), QSizeF(1400, 860), 200,
     QRectF(0, 10, 290, 720), QPointF(290 + 16 + 170, 370)},
    // Near the bottom-right corner: right and below fail, left fits, y kept 16 above the bottom.
    {"bottom-right corner, card to the left", A::zoomLane, QRectF(1200, 780, 150, 60),
     QSizeF(1400, 860), 200, QRectF(1190, 770, 170, 80), QPointF(1190 - 16 - 170, 860 - 16 - 100)},
    // Too wide for either side: below, then above.
    {"wide anchor, card below", A::editorPreview, QRectF(40, 40, 1320, 300), QSizeF(1400, 860), 200,
     QRectF(30, 30, 1340, 320), QPointF(700, 350 + 16 + 100)},
    {"wide anchor low down, card above", A::timelineClips, QRectF(40, 600, 1320, 200),
     QSizeF(1400, 860), 200, QRectF(30, 590, 1340, 220), QPointF(700, 590 - 16 - 100)},
    // Nowhere fits: the card covers the spotlight, clamped inside the margins.
    {"no side fits, card over it", A::editorPreview, QRectF(20, 20, 560, 560), QSizeF(600, 600),
     200, QRectF(10, 10, 580, 580), QPointF(300, 300)},
    // A width of exactly 1 is no anchor: no cut-out, the card in the middle.
    {"anchor one wide", A::privacyInspector, QRectF(500, 200, 1, 40), QSizeF(1400, 860), 200,
     std::nullopt, QPointF(700, 430)},
    {"no anchor", A::backgroundAndRatio, std::nullopt, QSizeF(1400, 860), 200, std::nullopt,
     QPointF(700, 430)},
    // Wholly outside the content (a lane scrolled away): as if missing, nothing non-finite.
    {"anchor outside the content", A::zoomLane, QRectF(100, 2000, 300, 40), QSizeF(1400, 860), 200,
     std::nullopt, QPointF(700, 430)},
    {"anchor not finite", A::zoomLane,
     QRectF(std::numeric_limits<double>::quiet_NaN(), 10, 300, 40), QSizeF(1400, 860), 200,
     std::nullopt, QPointF(700, 430)},
    // Toolbar steps: no cut-out whatever was published; the card hangs from the top at the right.
    {"record button", A::recordButton, QRectF(1300, 0, 80, 30), QSizeF(1400, 860), 200,
     std::nullopt, QPointF(1400 - 16 - 170, 100)},
    {"export button", A::exportButton, std::nullopt, QSizeF(600, 400), 180, std::nullopt,
     QPointF(600 - 16 - 170, 90)},
    // 250 wide: the card is 260, wider than the content, and sits at W - M - 130.
    {"narrow toolbar step", A::exportButton, std::nullopt, QSizeF(250, 400), 200, std::nullopt,
     QPointF(104, 100)},
};

void PrintTo(const PlacementCase& c, std::ostream* out) {
    *out << c.name;
}

class TutorialCalloutPlacementTest : public testing::TestWithParam<PlacementCase> {};

TEST_P(TutorialCalloutPlacementTest, PlacesTheCardBesideTheAnchor) {
    const PlacementCase& c = GetParam();
    const TutorialCalloutPlacement placed =
        tutorialCalloutPlacement(c.anchor, c.anchorRect, c.container, c.calloutHeight);
    EXPECT_EQ(placed.spotlight, c.spotlight);
    EXPECT_DOUBLE_EQ(placed.cardCenter.x(), c.cardCenter.x());
    EXPECT_DOUBLE_EQ(placed.cardCenter.y(), c.cardCenter.y());
    EXPECT_TRUE(std::isfinite(placed.cardCenter.x()) && std::isfinite(placed.cardCenter.y()));
    EXPECT_EQ(placed.cornerRadius, c.anchor == A::chooserNewRecording ? 2 : 14);
}

INSTANTIATE_TEST_SUITE_P(Cases, TutorialCalloutPlacementTest, testing::ValuesIn(placementCases),
                         [](const testing::TestParamInfo<PlacementCase>& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

// The editor's window, 1600 x 940: the preview at the top left, the inspector at its right (its
// tab rail first), the playback bar with its readouts under the preview, the lanes under that.
TEST(TutorialCalloutKeepClearTest, TheCardLeavesTheInspectorAndTheReadoutsInView) {
    const QSizeF editor(1600, 940);
    const QRectF inspector(1110, 80, 450, 600), playbackBar(20, 700, 1440, 40);
    const std::vector<QRectF> keepClear = {inspector, playbackBar};
    struct Case {
        const char* name;
        A anchor;
        QRectF anchorRect;
        QPointF cardCenter;
    };
    const Case cases[] = {
        // Beside the preview is the inspector, below it the bar: inside the preview's corner.
        {"preview", A::editorPreview, QRectF(20, 80, 1070, 600),
         QPointF(1090 + 10 - 16 - 170, 680 + 10 - 16 - 100)},
        // Above the lane lies the bar: the card goes above the bar, over the preview.
        {"zoom lane", A::zoomLane, QRectF(20, 820, 1440, 30), QPointF(740, 700 - 16 - 100)},
        // A tab of the inspector's rail: its right is the inspector, its left is clear.
        {"privacy tab", A::privacyInspector, QRectF(1110, 300, 40, 40),
         QPointF(1100 - 16 - 170, 320)},
    };
    for (const Case& c : cases) {
        const TutorialCalloutPlacement placement =
            tutorialCalloutPlacement(c.anchor, c.anchorRect, editor, 200, keepClear);
        EXPECT_EQ(placement.cardCenter, c.cardCenter) << c.name;
        const QRectF card(placement.cardCenter - QPointF(170, 100), QSizeF(340, 200));
        for (const QRectF& clear : keepClear) EXPECT_FALSE(card.intersects(clear)) << c.name;
    }
    // Where nothing is clear the sides' order holds, as without anything to keep clear.
    const QRectF everything(0, 0, 1600, 940);
    EXPECT_EQ(tutorialCalloutPlacement(A::editorPreview, QRectF(20, 80, 1070, 600), editor, 200,
                                       {everything})
                  .cardCenter,
              tutorialCalloutPlacement(A::editorPreview, QRectF(20, 80, 1070, 600), editor, 200)
                  .cardCenter);
}

TEST(TutorialCalloutGeometryTest, CardWidthAndTheRecordArrow) {
    EXPECT_EQ(tutorialCalloutWidth(600), 340);
    EXPECT_EQ(tutorialCalloutWidth(250), 260);
    EXPECT_EQ(tutorialCalloutWidth(332), 300);
    const auto record =
        tutorialCalloutPlacement(A::recordButton, std::nullopt, QSizeF(1400, 860), 200);
    ASSERT_TRUE(record.arrowCenter);
    EXPECT_EQ(*record.arrowCenter, QPointF(1400 - 16 - 36, 12));
    EXPECT_FALSE(tutorialCalloutPlacement(A::exportButton, std::nullopt, QSizeF(1400, 860), 200)
                     .arrowCenter);
    // An unmeasured card counts as 210 high.
    EXPECT_EQ(tutorialCalloutPlacement(A::exportButton, std::nullopt, QSizeF(1400, 860), 0)
                  .cardCenter.y(),
              105);
}

}  // namespace
}  // namespace vexelo
