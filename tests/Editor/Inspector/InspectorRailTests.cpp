/*
 * Covers the logic behind the inspector's tab rail and its scroll-to-focus requests, using plain
 * values and no widgets. The rail part goes from the project to the offered tabs, then to the
 * hover title's height, the hovered tab and the button opacity. The focus part covers the string
 * keys that name a target, when a request is cleared, and the scroll offset that brings a target
 * into view.
 */
#include <gtest/gtest.h>

#include "Vexelo/Editor/Inspector/InspectorFocus.h"
#include "Vexelo/Editor/Inspector/InspectorRail.h"
#include "Vexelo/Model/TimelineProject.h"

namespace vexelo {
namespace {

using Tab = InspectorTab;

TEST(InspectorRail, OffersTwelveTabsWithoutActivityAndExtensionsBeforeInfoWithIt) {
    TimelineProject project;
    // Holds the project by reference, so calling it again after an event is added asks about the
    // changed project.
    auto offered = [&] {
        return availableInspectorTabs(
            [&](InspectorTab tab) { return isInspectorTabAvailable(project, tab); });
    };
    std::vector<Tab> tabs = offered();
    // An ASSERT, since front and back need a list that is not empty and the indices 10 to 12 used
    // further down need thirteen entries.
    ASSERT_EQ(tabs.size(), 12u);
    EXPECT_EQ(tabs.front(), Tab::background);
    EXPECT_EQ(tabs.back(), Tab::info);
    EXPECT_EQ(std::count(tabs.begin(), tabs.end(), Tab::ide), 0);

    project.browserEvents.push_back({});
    tabs = offered();
    ASSERT_EQ(tabs.size(), 13u);
    EXPECT_EQ(tabs[10], Tab::animation);
    EXPECT_EQ(tabs[11], Tab::ide);
    EXPECT_EQ(tabs[12], Tab::info);
    EXPECT_EQ(inspectorTabHelpText(Tab::ide),
              "Review editor and browser activity from the recording.");
    for (Tab tab : allInspectorTabs()) EXPECT_FALSE(inspectorTabHelpText(tab).empty());
}

TEST(InspectorRail, TheHoverTitleSitsLevelWithItsButtonAndOnlyForOfferedTabs) {
    const std::vector<Tab> tabs = {Tab::background, Tab::zoom, Tab::camera, Tab::info};
    // The title's height follows the tab's place in the offered list, 48 per button from a start
    // of 9: background at place 0 gives 9, camera at place 2 gives 9 + 2 * 48 = 105.
    EXPECT_EQ(inspectorRailHoverTitleY(tabs, Tab::background), 9);
    EXPECT_EQ(inspectorRailHoverTitleY(tabs, Tab::camera), 105);
    EXPECT_EQ(inspectorRailHoverTitleY(tabs, Tab::ide), std::nullopt);
    EXPECT_EQ(inspectorRailHoverTitleY(tabs, std::nullopt), std::nullopt);
}

TEST(InspectorRail, AQuickMoveLeavesOnlyTheNewButtonHoveredInEitherOrder) {
    // Enter the next button before leaving the first, and the other way round.
    std::optional<Tab> hovered = Tab::zoom;
    hovered = inspectorRailHoverAfter(hovered, Tab::camera, true);
    // This late leave names zoom while camera is already hovered, so it must change nothing.
    // Clearing on any leave would lose the hover here.
    hovered = inspectorRailHoverAfter(hovered, Tab::zoom, false);
    EXPECT_EQ(hovered, Tab::camera);

    hovered = Tab::zoom;
    hovered = inspectorRailHoverAfter(hovered, Tab::zoom, false);
    hovered = inspectorRailHoverAfter(hovered, Tab::camera, true);
    EXPECT_EQ(hovered, Tab::camera);
    EXPECT_EQ(inspectorRailHoverAfter(hovered, Tab::camera, false), std::nullopt);

    EXPECT_EQ(inspectorTabButtonOpacity(true, true), 1.0);
    EXPECT_EQ(inspectorTabButtonOpacity(false, true), 0.82);
    EXPECT_EQ(inspectorTabButtonOpacity(false, false), 0.54);
}

TEST(InspectorFocus, KeysNameTheCaseAndItsValue) {
    const Uuid id = Uuid::random();
    EXPECT_EQ(inspectorFocusKey(TimelineSelectionItem::zoomSegment(id)),
              "zoomSegment:" + id.uuidString());
    EXPECT_NE(inspectorFocusKey(TimelineSelectionItem::zoomSegment(id)),
              inspectorFocusKey(TimelineSelectionItem::punch3DSegment(id)));
    EXPECT_EQ(inspectorKeyframeFocusKey(id), "zoomCameraKeyframe:" + id.uuidString());
    // A gap is described by its lane and times rather than by one id, so the check stops at the
    // prefix; rfind from position 0 is a starts-with test.
    const std::string gap = inspectorFocusKey(
        TimelineSelectionItem::gap({TimelineGapLane::zoomSegment, std::nullopt, 2.0, 3.5}));
    EXPECT_EQ(gap.rfind("gap:", 0), 0u);
}

TEST(InspectorFocus, AScrollClearsOnlyTheRequestItServed) {
    const Uuid first = Uuid::random();
    const Uuid second = Uuid::random();
    EXPECT_EQ(inspectorFocusAfterScroll<Uuid>(first, first), std::nullopt);
    // A newer request for `second` arrived before the scroll to `first` finished, so it has to
    // survive.
    EXPECT_EQ(inspectorFocusAfterScroll<Uuid>(second, first), second);
    EXPECT_EQ(inspectorFocusAfterScroll<Uuid>(std::nullopt, first), std::nullopt);

    using A = InspectorFocusAnchor;
    EXPECT_EQ(inspectorFocusScrollValue(500, 80, 400, 2000, A::top), 500);
    // Centring leaves half of the spare height above the target: 500 - (400 - 80) / 2 = 340.
    EXPECT_EQ(inspectorFocusScrollValue(500, 80, 400, 2000, A::center), 340);
    // Results are held between 0 and the largest scroll value: 1900 is cut to 1200, and below, 20
    // - 160 = -140 becomes 0.
    EXPECT_EQ(inspectorFocusScrollValue(1900, 80, 400, 1200, A::top), 1200);
    EXPECT_EQ(inspectorFocusScrollValue(20, 80, 400, 1200, A::center), 0);
}

}  // namespace
}  // namespace vexelo
