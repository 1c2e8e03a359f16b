/*
 * Checks the rules of area selection as plain calculations, with no window and no event loop. The
 * model tests give a model its panel, call prepareInitialSelection, then feed it pointer events or
 * field edits and compare the rectangle. That order matters: before the selection is prepared
 * there is none, so edits do nothing and applying gives nothing. The model's rectangle is local to
 * its display, while stored and applied areas are global, and the tests cross that border both
 * ways. Where a table drives a model, each row gets a new one. The remaining tests cover layout,
 * pointer kinds and cursors, the choice of a display and the step from a stored area to a capture
 * rectangle.
 */
#include <gtest/gtest.h>

#include <functional>

#include "Vexelo/App/AreaSelection/AreaSelectionGeometry.h"

namespace vexelo {
namespace {

// The first check guards the reads below it. As it is an ASSERT in a helper, a missing rectangle
// ends only this function, and the calling test goes on. The sides are compared with a tolerance
// of a few rounding steps, not bit by bit.
void expectRect(const std::optional<AreaRect>& actual, AreaRect expected) {
    ASSERT_TRUE(actual.has_value());
    EXPECT_DOUBLE_EQ(actual->x, expected.x);
    EXPECT_DOUBLE_EQ(actual->y, expected.y);
    EXPECT_DOUBLE_EQ(actual->width, expected.width);
    EXPECT_DOUBLE_EQ(actual->height, expected.height);
}

// An overlay over a display of this size at the origin, with a selection already drawn.
AreaSelectionOverlayModel overlayWith(double width, double height, std::optional<AreaRect> area) {
    AreaSelectionOverlayModel model({0, 0, width, height}, area);
    // Without this call the model would have no selection at all. The panel lies at the origin, so
    // local and global points are the same in tests that use this helper.
    model.prepareInitialSelection();
    return model;
}

// Equal points give a click, a press and a release with no move between them. Otherwise the
// pointer passes through the middle first, so a result that depended on the number of moves would
// show up.
void drag(AreaSelectionOverlayModel& model, AreaPoint from, AreaPoint to) {
    model.handleMouseDown(from);
    if (from != to) {
        model.handleMouseDragged({(from.x + to.x) / 2, (from.y + to.y) / 2});
        model.handleMouseDragged(to);
    }
    model.handleMouseUp(to);
}

TEST(AreaSelectionOverlayModel, OpensOnTheStoredAreaOrTheCentredHalfDisplay) {
    struct Case {
        const char* name;
        AreaRect panel;
        std::optional<AreaRect> stored;
        AreaRect expectedLocal;
        AreaSelectionPreset expectedPreset;
    };
    // With nothing stored the area is half the panel each way and centred: 1512 x 982 gives 756 x
    // 491 at x (1512 - 756) / 2 = 378 and y (982 - 491) / 2 = 245.5. A stored 400 x 300 at (1200,
    // 700) on 1440 x 900 keeps its size and moves to 1440 - 400 = 1040 and 900 - 300 = 600.
    const Case cases[] = {
        {"no stored area",
         {0, 0, 1512, 982},
         std::nullopt,
         {378, 245.5, 756, 491},
         AreaSelectionPreset::halfDisplay},
        {"stored inside",
         {0, 0, 1440, 900},
         AreaRect{100, 120, 640, 360},
         {100, 120, 640, 360},
         AreaSelectionPreset::custom},
        // Keeps its size and is pushed back inside.
        {"partly outside",
         {0, 0, 1440, 900},
         AreaRect{1200, 700, 400, 300},
         {1040, 600, 400, 300},
         AreaSelectionPreset::custom},
        // Grows to the minimum side, moved left only as far as the display needs.
        {"too small near the edge",
         {0, 0, 1440, 900},
         AreaRect{1400, 20, 40, 30},
         {1360, 20, 80, 80},
         AreaSelectionPreset::custom},
        // On a second display the stored global area is read against that display's corner.
        {"secondary display",
         {1920, 0, 1440, 900},
         AreaRect{2020, 50, 400, 300},
         {100, 50, 400, 300},
         AreaSelectionPreset::custom},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AreaSelectionOverlayModel model(c.panel, c.stored);
        model.prepareInitialSelection();
        expectRect(model.localRect(), c.expectedLocal);
        EXPECT_EQ(model.preset(), c.expectedPreset);
    }
}

TEST(AreaSelectionOverlayModel, ApplyGivesTheSelectionInGlobalPointsUnrounded) {
    // Right after opening on a stored area, the caller gets that area back.
    AreaSelectionOverlayModel stored({1920, 0, 1440, 900}, AreaRect{2020.25, 50.5, 400, 300});
    stored.prepareInitialSelection();
    // The quarter and half points survive the way to local points and back: 2020.25 - 1920 =
    // 100.25, and adding 1920 again gives the stored value.
    expectRect(stored.applySelection(), {2020.25, 50.5, 400, 300});

    // A selection drawn at local (100, 50) on that display lands at x 2020.
    AreaSelectionOverlayModel drawn({1920, 0, 1440, 900}, std::nullopt);
    drawn.prepareInitialSelection();
    drawn.setRectWidth(400);
    drawn.setRectHeight(300);
    drawn.setRectX(100);
    drawn.setRectY(50);
    expectRect(drawn.applySelection(), {2020, 50, 400, 300});

    // prepareInitialSelection is left out on purpose, so there is no selection to apply.
    AreaSelectionOverlayModel none({0, 0, 800, 600}, std::nullopt);
    EXPECT_FALSE(none.applySelection());
}

TEST(AreaSelectionOverlayModel, PointerGesturesCreateMoveAndResize) {
    // The rectangle reaches from 400 to 800 across and from 300 to 600 down. The display is 1440 x
    // 900.
    const AreaRect start{400, 300, 400, 300};
    struct Case {
        const char* name;
        AreaPoint from;
        AreaPoint to;
        AreaRect expected;
    };
    // An edge moves by the distance dragged and does not jump to the pointer: pressing at 390 and
    // dragging 100 left takes the left edge from 400 to 300. The opposite edge stays put, so a
    // left edge dragged too far right stops at 800 - 80 = 720, and a top edge dragged too far down
    // stops at 600 - 80 = 520. A right edge dragged by 1200 would make the area 1600 wide; it is
    // cut to 1440 and pushed to x 0.
    const Case cases[] = {
        {"click outside without moving", {100, 100}, {100, 100}, start},
        {"tiny drag outside becomes 80 x 80 at the press",
         {100, 100},
         {105, 103},
         {100, 100, 80, 80}},
        {"tiny drag near the bottom-right border is moved inside",
         {1400, 880},
         {1405, 883},
         {1360, 820, 80, 80}},
        {"drag up and left spans press to pointer", {300, 250}, {100, 100}, {100, 100, 200, 150}},
        {"move stops at the border and keeps the size",
         {600, 450},
         {2000, 1500},
         {1040, 600, 400, 300}},
        {"left edge past the right edge stays 80 wide",
         {400, 450},
         {1000, 450},
         {720, 300, 80, 300}},
        {"press 10 outside the left edge resizes", {390, 450}, {290, 450}, {300, 300, 500, 300}},
        {"press 17 outside the left edge draws anew", {383, 450}, {283, 550}, {283, 450, 100, 100}},
        {"top edge resizes downwards to the minimum", {600, 300}, {600, 900}, {400, 520, 400, 80}},
        // Wider than the display: as wide as it, pushed back to its left edge.
        {"right edge past the display", {800, 450}, {2000, 450}, {0, 300, 1440, 300}},
        // Within 16 points of both the left and the top edge: the left edge wins.
        {"corner grabs the left edge", {405, 305}, {355, 255}, {350, 300, 450, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto model = overlayWith(1440, 900, start);
        drag(model, c.from, c.to);
        expectRect(model.localRect(), c.expected);
        EXPECT_EQ(model.preset(), AreaSelectionPreset::custom);
        // The release must end the gesture, or the next press would meet a drag that is still
        // running.
        EXPECT_FALSE(model.interactionMode());
    }
}

TEST(AreaSelectionOverlayModel, DragsRecomputeFromTheSeedNotThePreviousStep) {
    auto model = overlayWith(1440, 900, AreaRect{400, 300, 400, 300});
    model.handleMouseDown({600, 450});
    // These steps take the pointer 100 points to the right, and the next move brings it back to
    // 50. Only the distance from the press counts, so the area ends at 400 + 50 = 450 and 300 + 20
    // = 320. Adding each distance to the rectangle of the step before would already have piled up
    // 10 + 20 + ... + 100 = 550 points.
    for (int step = 1; step <= 10; ++step) model.handleMouseDragged({600.0 + step * 10, 450});
    model.handleMouseDragged({650, 470});
    expectRect(model.localRect(), {450, 320, 400, 300});
}

TEST(AreaSelectionOverlayModel, APressOnTheToolbarIsIgnoredUntilRelease) {
    auto model = overlayWith(1440, 900, AreaRect{400, 300, 400, 300});
    // This preset covers y 90 to 810 here, so the press below at y 850 is neither inside the area
    // nor near its edge. If the toolbar did not block it, the drag would draw a new area.
    model.setPreset(AreaSelectionPreset::hd720);
    const auto before = model.localRect();
    // The model knows the toolbar only through this frame, given in the same local points as the
    // pointer. The press at (600, 850) falls inside it.
    model.updateControlsFrame(AreaRect{170, 820, 1100, 64});
    model.handleMouseDown({600, 850});
    EXPECT_TRUE(model.interactionBlockedByToolbar());
    model.handleMouseDragged({100, 100});
    EXPECT_EQ(model.localRect(), before);
    model.handleMouseUp({100, 100});
    EXPECT_FALSE(model.interactionBlockedByToolbar());
    // The preset has gone back to custom by now, although the blocked drag did not change the
    // rectangle.
    EXPECT_EQ(model.preset(), AreaSelectionPreset::custom);
}

TEST(AreaSelectionOverlayModel, PresetsAreCentredAndCutToTheDisplay) {
    struct Case {
        AreaSelectionPreset preset;
        double width;
        double height;
        AreaRect expected;
    };
    // Each side is cut to the display on its own and the result is then centred. 1280 x 720 on
    // 1920 x 1080 lands at (640 / 2, 360 / 2) = (320, 180). The 1080 square on 1440 x 900 keeps
    // its width, loses height to 900 and lands at x 360 / 2 = 180, so it is no longer square.
    const Case cases[] = {
        {AreaSelectionPreset::hd1080, 1440, 900, {0, 0, 1440, 900}},
        {AreaSelectionPreset::hd720, 1920, 1080, {320, 180, 1280, 720}},
        {AreaSelectionPreset::square1080, 1440, 900, {180, 0, 1080, 900}},
        {AreaSelectionPreset::halfDisplay, 1512, 982, {378, 245.5, 756, 491}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(rawValue(c.preset)));
        auto model = overlayWith(c.width, c.height, AreaRect{10, 10, 100, 100});
        model.setPreset(c.preset);
        expectRect(model.localRect(), c.expected);
    }
    // Choosing custom changes nothing.
    auto model = overlayWith(1440, 900, AreaRect{10, 10, 100, 100});
    // Another preset is chosen first, so that keeping its rectangle can be told apart from going
    // back to the stored area.
    model.setPreset(AreaSelectionPreset::hd720);
    model.setPreset(AreaSelectionPreset::custom);
    expectRect(model.localRect(), {80, 90, 1280, 720});
}

TEST(AreaSelectionOverlayModel, FieldsRoundAndEditsAreClamped) {
    auto model = overlayWith(1512, 982, std::nullopt);
    // The centred half display starts at y 245.5. The field rounds this to 246, while the badge
    // text below cuts it to 245, so the two may differ by one.
    EXPECT_EQ(model.rectFieldValue(AreaRectComponent::minY), 246);
    EXPECT_EQ(model.rectFieldValue(AreaRectComponent::width), 756);
    EXPECT_EQ(areaCoordinateBadgeText(*model.localRect()), "x:378 y:245  756\u00D7491");

    auto edits = overlayWith(1440, 900, AreaRect{100, 100, 400, 300});
    // A width below the minimum is raised to 80 and not refused.
    edits.setRectWidth(20);
    EXPECT_DOUBLE_EQ(edits.localRect()->width, 80);
    // The limit for x depends on the current width, so the width is set back first: 1440 - 400 =
    // 1040.
    edits.setRectWidth(400);
    edits.setRectX(5000);
    EXPECT_DOUBLE_EQ(edits.localRect()->x, 1040);
    // The height is cut to the display's 900, which leaves no room below y 0, so the area also
    // moves up from 100.
    edits.setRectHeight(5000);
    expectRect(edits.localRect(), {1040, 0, 400, 900});
    edits.setRectY(-50);
    EXPECT_DOUBLE_EQ(edits.localRect()->y, 0);

    // This model was never prepared. Edits do not create a selection, and a field without one
    // reads 0.
    AreaSelectionOverlayModel empty({0, 0, 1440, 900}, std::nullopt);
    empty.setRectX(10);
    empty.setRectWidth(500);
    EXPECT_FALSE(empty.localRect());
    EXPECT_EQ(empty.rectFieldValue(AreaRectComponent::height), 0);
}

TEST(AreaSelectionOverlayModel, PresetRawValuesAndTitles) {
    EXPECT_EQ(areaSelectionPresetFromRawValue("square1080"), AreaSelectionPreset::square1080);
    // Raw values are matched with their exact case, and a text that does not match gives no
    // preset.
    EXPECT_FALSE(areaSelectionPresetFromRawValue("Square1080"));
    EXPECT_EQ(areaSelectionPresetTitle(AreaSelectionPreset::hd1080), "1920\u00D71080");
    EXPECT_EQ(areaSelectionPresetTitle(AreaSelectionPreset::halfDisplay), "Half Display");
}

TEST(AreaSelectionLayout, HandlesBadgeAndToolbarFollowTheSelectionAndDisplay) {
    struct Case {
        AreaRect selection;
        AreaRect leftStrip;
        AreaRect topStrip;
    };
    // A strip is 22 thick and centred on its edge, so at x 100 it starts at 100 - 11 = 89. Its
    // length here is 30 percent of the side, but at least 90: a side of 80 gives 90, 600 gives 180
    // and 1000 gives 300. It is centred along the side as well, so 180 on a side from 100 to 700
    // starts at 400 - 90 = 310.
    const Case cases[] = {
        {{100, 100, 80, 80}, {89, 95, 22, 90}, {95, 89, 90, 22}},
        {{100, 100, 1000, 600}, {89, 310, 22, 180}, {450, 89, 300, 22}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(areaEdgeHandleStrip(AreaSelectionEdge::left, c.selection), c.leftStrip);
        EXPECT_EQ(areaEdgeHandleStrip(AreaSelectionEdge::top, c.selection), c.topStrip);
    }
    const AreaRect r{100, 100, 80, 80};
    // The visible bar is much thinner than the strip around it: 3 points centred on the right edge
    // at 180 give x 178.5, and 38 points centred on y 140 give y 121.
    EXPECT_EQ(areaEdgeHandleBar(AreaSelectionEdge::right, r), (AreaRect{178.5, 121, 3, 38}));
    EXPECT_EQ(areaEdgeHandleBar(AreaSelectionEdge::bottom, r), (AreaRect{121, 178.5, 38, 3}));
    // Touching the top, the badge lies above the panel.
    EXPECT_LT(areaCoordinateBadgeOrigin({50, 0, 200, 200}).y, 0);
    // The toolbar leaves 16 points on each side, 1000 - 32 = 968, and stops growing at 1100.
    EXPECT_DOUBLE_EQ(areaToolbarWidth(1000), 968);
    EXPECT_DOUBLE_EQ(areaToolbarWidth(1920), 1100);
}

TEST(AreaPointerSurface, ClassifiesPointsForTheCursor) {
    const std::optional<AreaRect> selection = AreaRect{200, 200, 400, 300};
    const std::optional<AreaRect> toolbar = AreaRect{100, 800, 800, 60};
    const double height = 900;
    struct Case {
        const char* name;
        std::optional<AreaRect> selection;
        std::optional<AreaRect> excluded;
        AreaPoint point;
        AreaPointerKind expected;
    };
    // An edge reaches 10 points to either side, but only along its own length, so a point
    // diagonally outside a corner draws a new area. The toolbar's frame also counts when measured
    // from the bottom: y 500 to 560 in a height of 900 mirrors to 340 to 400, which holds the
    // point at 370. Without a toolbar the lowest 170 points, from y 730, belong to the controls.
    const Case cases[] = {
        {"no selection", std::nullopt, std::nullopt, {50, 50}, AreaPointerKind::create},
        {"10 left of the left edge",
         selection,
         toolbar,
         {190, 300},
         AreaPointerKind::resizeHorizontal},
        {"11 left of the left edge", selection, toolbar, {189, 300}, AreaPointerKind::create},
        {"inside near a corner", selection, toolbar, {205, 205}, AreaPointerKind::resizeHorizontal},
        {"diagonally outside a corner", selection, toolbar, {195, 195}, AreaPointerKind::create},
        {"near the bottom edge", selection, toolbar, {400, 495}, AreaPointerKind::resizeVertical},
        {"just inside", selection, toolbar, {250, 250}, AreaPointerKind::move},
        {"toolbar given mirrored",
         selection,
         AreaRect{100, 500, 800, 60},
         {150, 370},
         AreaPointerKind::arrow},
        {"beside the unmirrored toolbar",
         selection,
         AreaRect{100, 500, 800, 60},
         {150, 420},
         AreaPointerKind::create},
        {"bottom strip without a toolbar",
         selection,
         std::nullopt,
         {50, 731},
         AreaPointerKind::arrow},
        {"above the bottom strip", selection, std::nullopt, {50, 729}, AreaPointerKind::create},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(classifyAreaPointer(c.point, c.selection, c.excluded, height), c.expected);
    }
    // The toolbar counts as 2 points larger on each side, so x 98 is still in the zone of a
    // toolbar that starts at 100, and x 97 is not.
    EXPECT_TRUE(areaPointerInExcludedZone({98, 830}, toolbar, height, false));
    EXPECT_FALSE(areaPointerInExcludedZone({97, 830}, toolbar, height, false));
    // The grown toolbar declines the hit; the bottom strip takes it.
    AreaPointerSurfaceState surface;
    surface.setInputs(toolbar, selection, height);
    EXPECT_FALSE(surface.takesHit({98.5, 799}));
    EXPECT_FALSE(surface.takesHit({300, 102}));
    EXPECT_TRUE(surface.takesHit({50, 880}));
    // With the toolbar's frame gone nothing declines this point any more, and the bottom strip
    // takes it.
    surface.setInputs(std::nullopt, selection, height);
    EXPECT_TRUE(surface.takesHit({500, 850}));
}

TEST(AreaPointerSurface, TheCursorChosenAtThePressLastsUntilRelease) {
    AreaPointerSurfaceState surface;
    surface.setInputs(std::nullopt, AreaRect{200, 200, 400, 300}, 900);
    // Hovering does not start a drag. The hand closes only with the press.
    EXPECT_EQ(surface.cursorForHover({300, 300}), AreaPointerCursor::openHand);
    EXPECT_EQ(surface.press({300, 300}), AreaPointerCursor::closedHand);
    EXPECT_EQ(surface.drag({20, 20}), AreaPointerCursor::closedHand);
    // The release ends the drag and picks the cursor for the place where the pointer now is. (20,
    // 20) lies outside the selection, so it shows the cursor for drawing.
    EXPECT_EQ(surface.release({20, 20}), AreaPointerCursor::crosshair);

    EXPECT_EQ(surface.press({200, 300}), AreaPointerCursor::resizeLeftRight);
    // This point lies well away from the left edge, yet the cursor stays the one of the pressed
    // edge.
    EXPECT_EQ(surface.drag({400, 800}), AreaPointerCursor::resizeLeftRight);
    surface.release({400, 800});
    EXPECT_FALSE(surface.activeDragKind());
    // A press in the bottom strip is the surface's, with the arrow.
    EXPECT_EQ(surface.press({50, 880}), AreaPointerCursor::arrow);
    // The arrow is stored as the kind of this drag, so a press on the strip still counts as an
    // active one.
    EXPECT_EQ(surface.activeDragKind(), AreaPointerKind::arrow);
}

// The number becomes part of the id, and it is what ties a stored area to its display in the tests
// below.
CaptureSourceItem displayItem(std::uint32_t number, AreaRect frame, std::string title = "Screen") {
    CaptureSourceItem item;
    item.id = CaptureSourceType::display(number);
    item.title = std::move(title);
    item.frame = frame;
    return item;
}

// Windows and displays are numbered apart, so a window may carry the same number as a display. One
// case below uses this to show that the type counts too.
CaptureSourceItem windowItem(std::uint32_t number) {
    CaptureSourceItem item;
    item.id = CaptureSourceType::window(number);
    item.title = "Editor";
    item.frame = {10, 10, 800, 600};
    return item;
}

TEST(AreaSelectionStart, ChoosesTheDisplayOrSaysWhyNot) {
    const auto one = displayItem(1, {0, 0, 1920, 1080});
    const auto two = displayItem(2, {1920, 0, 1440, 900});
    // The screen lookup is handed in as a function, so both of its answers can be tried without a
    // real screen.
    const auto anyScreen = [](std::uint32_t) { return true; };
    const auto noScreen = [](std::uint32_t) { return false; };
    struct Case {
        const char* name;
        bool recording;
        std::vector<CaptureSourceItem> displays;
        std::optional<CaptureSourceItem> selected;
        std::function<bool(std::uint32_t)> hasScreen;
        std::optional<std::string> error;
        std::optional<std::uint32_t> display;
        // True when the decision also asks for the display to be selected, which happens when
        // there is a single display and nothing is selected yet.
        bool preselects;
    };
    // During a recording the answer is empty: no display and no message either. With two displays
    // a selected window does not say which one is meant, so the user is asked to choose. A single
    // display without a screen still gets preselected, although the start ends with a message.
    const Case cases[] = {
        {"recording", true, {one}, std::nullopt, anyScreen, std::nullopt, std::nullopt, false},
        {"no displays",
         false,
         {},
         std::nullopt,
         anyScreen,
         noDisplaysForAreaMessage,
         std::nullopt,
         false},
        {"one display, nothing selected",
         false,
         {one},
         std::nullopt,
         anyScreen,
         std::nullopt,
         1u,
         true},
        {"two displays and a window",
         false,
         {one, two},
         windowItem(9),
         anyScreen,
         selectScreenFirstMessage,
         std::nullopt,
         false},
        {"two displays, the second selected",
         false,
         {one, two},
         two,
         anyScreen,
         std::nullopt,
         2u,
         false},
        {"no screen for it",
         false,
         {one},
         std::nullopt,
         noScreen,
         screenNotFoundForAreaMessage,
         std::nullopt,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto start =
            decideAreaSelectionStart(c.recording, c.displays, c.selected, c.hasScreen);
        EXPECT_EQ(start.errorMessage, c.error);
        EXPECT_EQ(start.display.has_value(), c.display.has_value());
        // The check above does not stop the test, so both values are tested again before they are
        // read.
        if (start.display && c.display) {
            EXPECT_EQ(start.display->id.number, *c.display);
        }
        EXPECT_EQ(start.preselect.has_value(), c.preselects);
    }
}

TEST(AreaCaptureGeometry, StoredAreaBecomesTheDisplaysOwnRectangle) {
    const auto primary = displayItem(1, {0, 0, 1920, 1080}, "Built-in Display");
    // A second display above the primary one.
    const auto above = displayItem(2, {0, -900, 1440, 900}, "Studio");
    struct Case {
        const char* name;
        CaptureSourceItem item;
        std::optional<ContentAreaSelection> area;
        std::optional<AreaRect> expected;
    };
    // An area that sticks out is cut at the display's border: 1600 + 640 ends at 1920, which
    // leaves 320, and 900 + 360 ends at 1080, which leaves 180. Starting at 1918 leaves only 2
    // points, too few for an area. On the upper display y is counted from its top at -900, so -800
    // becomes 100.
    const Case cases[] = {
        {"inside", primary, ContentAreaSelection{1, {100, 200, 640, 360}},
         AreaRect{100, 200, 640, 360}},
        {"partly outside is clipped", primary, ContentAreaSelection{1, {1600, 900, 640, 360}},
         AreaRect{1600, 900, 320, 180}},
        {"2 points wide is no area", primary, ContentAreaSelection{1, {1918, 100, 640, 360}},
         std::nullopt},
        {"measured from the upper display's top", above,
         ContentAreaSelection{2, {100, -800, 400, 300}}, AreaRect{100, 100, 400, 300}},
        {"another display", primary, ContentAreaSelection{2, {100, -800, 400, 300}}, std::nullopt},
        {"a window", windowItem(1), ContentAreaSelection{1, {100, 200, 640, 360}}, std::nullopt},
        {"no area", primary, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(areaCaptureRect(c.item, c.area, c.item.frame), c.expected);
    }
    // The measured content rectangle stands for the selected display's frame.
    const AreaRect measured{0, 0, 1280, 720};
    // The measured rectangle is used only when both items are the same display. Otherwise the
    // first item keeps its own frame.
    EXPECT_EQ(sourceContentRect(primary, primary, measured), measured);
    EXPECT_EQ(sourceContentRect(primary, above, measured), primary.frame);
    // A stored area is offered again only on the display whose number it carries. On another one
    // the overlay starts without it.
    EXPECT_EQ(initialAreaRect(ContentAreaSelection{2, {1, 2, 300, 400}}, 1), std::nullopt);
    EXPECT_EQ(initialAreaRect(ContentAreaSelection{2, {1, 2, 300, 400}}, 2),
              (AreaRect{1, 2, 300, 400}));
}

TEST(AreaCaptureGeometry, SummaryNamesTheDisplayAndCutsTheNumbers) {
    const std::vector<CaptureSourceItem> displays = {
        displayItem(1, {0, 0, 1920, 1080}, "Built-in Display")};
    EXPECT_EQ(areaSelectionSummary(ContentAreaSelection{1, {0, 360, 1280, 720}}, displays),
              "Area on Built-in Display: x 0 y 360 \u2022 1280 \u00D7 720");
    // The numbers are cut towards zero and not rounded, so 12.9 gives 12 and -4.5 gives -4.
    // Display 7 is not in the list, so the general name takes the place of its title.
    EXPECT_EQ(areaSelectionSummary(ContentAreaSelection{7, {12.9, -4.5, 640.7, 360.2}}, displays),
              "Area on selected screen: x 12 y -4 \u2022 640 \u00D7 360");
    // Without an area there is no summary at all, not an empty text.
    EXPECT_EQ(areaSelectionSummary(std::nullopt, displays), std::nullopt);
}

}  // namespace
}  // namespace vexelo
