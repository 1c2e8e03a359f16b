/*
 * Drives the camera inspector's rows and buttons against an editor store and checks the edit
 * operations they send, the resulting project and the inspector's transient state. A test adjusts
 * a fixture project, builds a CameraInspectorTestStore over it, performs a user action, then reads
 * the operation log before looking at the project the reducer left. The log keeps growing until a
 * test clears it, so several actions on one store need sent->clear() between them. Which operation
 * a picture-in-picture control sends depends on two project values together: the layout switch and
 * the selected segment.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "CameraInspectorTestStore.h"
#include "EditorFixtures.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineSelectionSync.h"

namespace vexelo {
namespace camera_inspector_edits_tests {

using fixtures::CameraInspectorTestStore;
using Op = TimelineEditOperation;
namespace rows = fixtures::camera_rows;

// Only the switch is turned off; the fixture's layout segments stay in the project. With it off,
// the picture-in-picture rows edit project-wide settings even when a segment ID is still selected.
fixtures::EditorFixture layoutOffFixture() {
    fixtures::EditorFixture f = fixtures::makeEditorFixture();
    f.project.webcamLayoutEnabled = false;
    return f;
}

// The fixture with its layout timeline on and segment A (size 0.25, circle, at 0.8, 0.8)
// selected.
fixtures::EditorFixture segmentFixture() {
    fixtures::EditorFixture f = fixtures::makeEditorFixture();
    f.project.selectedWebcamLayoutSegmentID = f.webcamLayoutA;
    // 0.3 differs from the project-wide 0.24, so a slider reading 30% can only have taken its
    // value from the segment.
    f.project.webcamLayoutSegments.update(0, [](TimelineWebcamLayoutSegment& s) { s.size = 0.3; });
    return f;
}

// Covers both ways of having no segment to edit. The same assertions run over the two fixtures, so
// the switch and the selection are each shown to be required before a control targets a segment.
TEST(CameraInspectorEditsTests, PipControlsWriteTheProjectWithoutASelectedSegment) {
    // Layout on with nothing selected, and a segment selected with the layout off: both edit the
    // project-wide settings.
    fixtures::EditorFixture onNothingSelected = fixtures::makeEditorFixture();
    fixtures::EditorFixture offSelected = layoutOffFixture();
    offSelected.project.selectedWebcamLayoutSegmentID = offSelected.webcamLayoutA;
    // The loop goes over addresses, so the fixtures are not copied and f->project remains the
    // untouched baseline for the segment comparison at the end.
    for (const fixtures::EditorFixture* f : {&onNothingSelected, &offSelected}) {
        CameraInspectorTestStore t(f->project);
        EXPECT_DOUBLE_EQ(t.inspector.displayedWebcamPipSize(), 0.24);
        EXPECT_EQ(t.slider(rows::pipSize).valueText, "24%");
        EXPECT_EQ(t.slider(rows::pipCornerRadius).valueText, "10 px");
        // Picker values are option indexes: 0 is square, 1 is roundedRect and 2 is circle, as the
        // picks in this test and the next one show. Reordering the options breaks these numbers.
        EXPECT_EQ(t.selected(rows::pipShape), 1);

        t.setSlider(rows::pipSize, 0.5);
        EXPECT_DOUBLE_EQ(t.onlySentAs<Op::SetWebcamPipSize>().value, 0.5);
        // The inspector state's scale follows a project-wide size edit, going from 0.24 to 0.5
        // here. An edit to a segment leaves it alone, which the next test checks.
        EXPECT_DOUBLE_EQ(t.state.pipSizeScale, 0.5);
        // Without this the next onlySentAs would count the size edit as well and fail on two
        // logged operations.
        t.sent->clear();
        t.setSlider(rows::pipCornerRadius, 40);
        EXPECT_DOUBLE_EQ(t.onlySentAs<Op::SetWebcamPipCornerRadius>().value, 40);
        t.sent->clear();
        t.pick(rows::pipShape, 0);
        EXPECT_EQ(t.onlySentAs<Op::SetWebcamPipShape>().value, "square");
        // Comparing the whole list shows that none of the three edits leaked into a layout
        // segment, including the one selected in the second fixture.
        EXPECT_EQ(t.store.project().webcamLayoutSegments, f->project.webcamLayoutSegments);
    }
}

// With the layout on and a segment selected, the same three rows send a full replacement segment
// instead of a project setting. The last part removes the selection and shows the rows falling
// back to the project.
TEST(CameraInspectorEditsTests, PipControlsEditOnlyTheSelectedSegmentsField) {
    fixtures::EditorFixture f = segmentFixture();
    CameraInspectorTestStore t(f.project);
    const TimelineWebcamLayoutSegment before = f.project.webcamLayoutSegments[0];
    EXPECT_EQ(t.slider(rows::pipSize).valueText, "30%");
    EXPECT_EQ(t.selected(rows::pipShape), 2);  // circle

    // edits and expected are parallel arrays: entry i of the second states the one field that
    // entry i of the first may change. Add or reorder entries in both together.
    const std::function<void()> edits[] = {
        [&] { t.setSlider(rows::pipSize, 0.5); },
        [&] { t.setSlider(rows::pipCornerRadius, 33); },
        [&] { t.pick(rows::pipShape, 1); },
    };
    const std::function<void(TimelineWebcamLayoutSegment&)> expected[] = {
        [](TimelineWebcamLayoutSegment& s) { s.size = 0.5; },
        [](TimelineWebcamLayoutSegment& s) { s.cornerRadius = 33; },
        [](TimelineWebcamLayoutSegment& s) { s.shape = "roundedRect"; },
    };
    for (std::size_t i = 0; i < std::size(edits); ++i) {
        // Copied before the edit and read afresh on every pass, because the edits build on each
        // other: by the corner radius pass the segment already has size 0.5, and the wanted value
        // must contain it.
        const TimelineWebcamLayoutSegment current = *selectedWebcamLayoutSegment(t.store.project());
        t.sent->clear();
        edits[i]();
        TimelineWebcamLayoutSegment wanted = current;
        expected[i](wanted);
        // Equality over the whole segment catches a control that drops or resets a neighbouring
        // field, which a check of the edited field alone would miss.
        EXPECT_EQ(t.onlySentAs<Op::UpdateWebcamLayoutSegment>().value, wanted) << i;
    }
    // The segment's size went from 0.3 to 0.5, yet the project-wide scale and override keep their
    // starting values.
    EXPECT_DOUBLE_EQ(t.state.pipSizeScale, 0.24);
    EXPECT_EQ(t.store.project().webcamPipSizeOverride, f.project.webcamPipSizeOverride);
    EXPECT_EQ(selectedWebcamLayoutSegment(t.store.project())->start, before.start);

    // The selection gone between build and edit: the write goes to the project.
    t.store.apply(Op::SelectWebcamLayoutSegment{.value = std::nullopt});
    // Drops whatever the deselection logged, so that the count below covers the slider edit alone.
    t.sent->clear();
    t.setSlider(rows::pipSize, 0.4);
    EXPECT_DOUBLE_EQ(t.onlySentAs<Op::SetWebcamPipSize>().value, 0.4);
}

// The switch is carried out through per-track toggles, so a track already in the wanted state must
// be skipped: toggling the hidden webcam3 would make it visible. Hiding therefore sends two
// operations for three webcam tracks.
TEST(CameraInspectorEditsTests, ShowWebcamPipTogglesOnlyTracksThatDiffer) {
    fixtures::EditorFixture f = layoutOffFixture();
    f.project.tracks.push_back(fixtures::fixtureTrack("webcam2", TimelineTrackKind::webcam));
    TimelineTrack hidden = fixtures::fixtureTrack("webcam3", TimelineTrackKind::webcam);
    hidden.isVisible = false;
    f.project.tracks.push_back(hidden);
    CameraInspectorTestStore t(f.project);

    t.inspector.setShowWebcamPip(false);
    // Fatal on a wrong count, because the next two lines index the log. They also fix the order,
    // which is the order of the tracks in the project.
    ASSERT_EQ(t.sent->size(), 2u);
    EXPECT_EQ((*t.sent)[0].payloadIf<Op::ToggleTrackVisibility>()->id, "webcam");
    EXPECT_EQ((*t.sent)[1].payloadIf<Op::ToggleTrackVisibility>()->id, "webcam2");
    // This flag belongs to the test store and was handed to the inspector when it was built, so
    // the change shows that the inspector writes through to its owner.
    EXPECT_FALSE(t.showWebcamPip);
    EXPECT_FALSE(anyWebcamTrackVisible(t.store.project()));

    // Every webcam track is hidden by now, so repeating the same request has nothing left to
    // toggle.
    t.sent->clear();
    t.inspector.setShowWebcamPip(false);
    EXPECT_TRUE(t.sent->empty());
}

// Checks that a slider row is wired to its own operation and passes the number on without rounding
// or scaling. Shadow offset and crop rows share one operation per group, so they must also carry
// along the current values of the fields they don't edit.
TEST(CameraInspectorEditsTests, EverySliderSendsItsOperationWithTheValueUnchanged) {
    fixtures::EditorFixture f = layoutOffFixture();
    // The two offsets differ from each other, as do the four crop insets below, so a row that
    // swaps fields or sends zeros for the others can't pass by chance.
    f.project.webcamPipShadowOffsetX = 0.1;
    f.project.webcamPipShadowOffsetY = -0.2;
    // The inset order is left, top, right, bottom, as the crop cases below show: the right slider
    // changes the third number and the top slider the second.
    f.project.webcamCrop = {0.2, 0.1, 0.05, 0.3};
    struct Case {
        fixtures::CameraRowRef slider;
        double value;
        std::function<bool(const Op&)> sentRight;
    };
    // P appears only in the body and can't be deduced from the argument, which is why the table
    // calls it as single.operator()<P>(value). The check compares with plain ==, since the value
    // should arrive bit for bit. An operation of another kind gives a null payload and counts as
    // wrong.
    const auto single = []<class P>(double expected) {
        return [expected](const Op& op) {
            const P* p = op.payloadIf<P>();
            return p && p->value == expected;
        };
    };
    const auto crop = [](TimelineWebcamCropInsets expected) {
        return [expected](const Op& op) {
            const auto* p = op.payloadIf<Op::SetWebcamCrop>();
            return p && p->value == expected;
        };
    };
    const auto offset = [](double x, double y) {
        return [x, y](const Op& op) {
            const auto* p = op.payloadIf<Op::SetWebcamPipShadowOffset>();
            return p && p->x == x && p->y == y;
        };
    };
    // For the grouped rows the expected value is the fixture's with one number replaced. Shadow X
    // at 0.25 must send (0.25, -0.2), and crop left at 0.45 must send {0.45, 0.1, 0.05, 0.3}.
    const Case cases[] = {
        {rows::greenScreenStrength, 0.7, single.operator()<Op::SetGreenScreenStrength>(0.7)},
        {rows::greenScreenTolerance, 0.02, single.operator()<Op::SetGreenScreenTolerance>(0.02)},
        {rows::greenScreenEdgeSoftness, 0.3,
         single.operator()<Op::SetGreenScreenEdgeSoftness>(0.3)},
        {rows::greenScreenSpillReduction, 0.9,
         single.operator()<Op::SetGreenScreenSpillReduction>(0.9)},
        {rows::webcamBrightness, -0.5, single.operator()<Op::SetWebcamBrightness>(-0.5)},
        {rows::webcamContrast, 1.25, single.operator()<Op::SetWebcamContrast>(1.25)},
        {rows::webcamSaturation, 2, single.operator()<Op::SetWebcamSaturation>(2)},
        {rows::webcamTemperature, -0.3, single.operator()<Op::SetWebcamTemperature>(-0.3)},
        {rows::strokeWidth, 0.05, single.operator()<Op::SetWebcamPipStrokeWidth>(0.05)},
        {rows::strokeOpacity, 0.4, single.operator()<Op::SetWebcamPipStrokeOpacity>(0.4)},
        {rows::shadowRadius, 0.03, single.operator()<Op::SetWebcamPipShadowRadius>(0.03)},
        {rows::shadowOpacity, 0.6, single.operator()<Op::SetWebcamPipShadowOpacity>(0.6)},
        {rows::shadowOffsetX, 0.25, offset(0.25, -0.2)},
        {rows::shadowOffsetY, 0.15, offset(0.1, 0.15)},
        {rows::cropLeft, 0.45, crop({0.45, 0.1, 0.05, 0.3})},
        {rows::cropRight, 0.3, crop({0.2, 0.1, 0.3, 0.3})},
        {rows::cropTop, 0.2, crop({0.2, 0.2, 0.05, 0.3})},
        {rows::cropBottom, 0.0, crop({0.2, 0.1, 0.05, 0.0})},
    };
    // A new store per case starts with an empty log and the fixture's values. Sharing one would
    // let an earlier offset or crop edit change what later cases should carry along.
    for (const Case& c : cases) {
        CameraInspectorTestStore t(f.project);
        t.setSlider(c.slider, c.value);
        // Must be fatal: the following check reads sent->back(), which needs a logged operation.
        ASSERT_EQ(t.sent->size(), 1u) << t.slider(c.slider).label;
        EXPECT_TRUE(c.sentRight(t.sent->back()))
            << t.slider(c.slider).label << " sent " << t.sent->back().caseName();
    }
}

// Segment edits replace the segment as a whole, so each case names the single change it expects
// and the rest must equal the fixture's segment A. Sliders, toggles, pickers and the position
// preset all end in the same operation.
TEST(CameraInspectorEditsTests, SegmentCardControlsSendTheWholeSegmentWithOneFieldChanged) {
    fixtures::EditorFixture f = segmentFixture();
    using Segment = TimelineWebcamLayoutSegment;
    struct Case {
        const char* name;
        std::function<void(CameraInspectorTestStore&)> act;
        std::function<void(Segment&)> change;
    };
    // Size is the field with a tested clamp: 0.01 is sent as 0.08 and 1.5 as 1.0. Picker cases use
    // option indexes, so 2 means slide and 3 means scale for the kinds, while 0 means top and 1
    // means bottom for the directions. Preset 2 is the center, which sets both coordinates to 0.5.
    const Case cases[] = {
        {"position x", [](auto& t) { t.setSlider(rows::segmentPositionX, 0.1); },
         [](Segment& s) { s.positionX = 0.1; }},
        {"position y", [](auto& t) { t.setSlider(rows::segmentPositionY, 0.9); },
         [](Segment& s) { s.positionY = 0.9; }},
        {"size below range", [](auto& t) { t.setSlider(rows::segmentSize, 0.01); },
         [](Segment& s) { s.size = 0.08; }},
        {"size above range", [](auto& t) { t.setSlider(rows::segmentSize, 1.5); },
         [](Segment& s) { s.size = 1.0; }},
        {"opacity", [](auto& t) { t.setSlider(rows::segmentOpacity, 0.35); },
         [](Segment& s) { s.opacity = 0.35; }},
        {"entrance duration", [](auto& t) { t.setSlider(rows::transitionInDuration, 1.2); },
         [](Segment& s) { s.transitionInDuration = 1.2; }},
        {"exit duration", [](auto& t) { t.setSlider(rows::transitionOutDuration, 0.4); },
         [](Segment& s) { s.transitionOutDuration = 0.4; }},
        {"visible", [](auto& t) { t.setToggle(rows::segmentVisible, false); },
         [](Segment& s) { s.isVisible = false; }},
        {"full frame", [](auto& t) { t.setToggle(rows::segmentFullFrame, true); },
         [](Segment& s) { s.isFullFrame = true; }},
        {"entrance kind", [](auto& t) { t.pick(rows::transitionIn, 2); },
         [](Segment& s) { s.transitionIn = TimelineWebcamLayoutTransition::slide; }},
        {"exit kind", [](auto& t) { t.pick(rows::transitionOut, 3); },
         [](Segment& s) { s.transitionOut = TimelineWebcamLayoutTransition::scale; }},
        {"entrance direction", [](auto& t) { t.pick(rows::transitionInDirection, 0); },
         [](Segment& s) { s.transitionInDirection = TimelineWebcamLayoutSlideDirection::top; }},
        {"exit direction", [](auto& t) { t.pick(rows::transitionOutDirection, 1); },
         [](Segment& s) { s.transitionOutDirection = TimelineWebcamLayoutSlideDirection::bottom; }},
        {"center preset", [](auto& t) { t.inspector.pressPositionPreset(2); },
         [](Segment& s) { s.positionX = s.positionY = 0.5; }},
    };
    for (const Case& c : cases) {
        CameraInspectorTestStore t(f.project);
        c.act(t);
        // The fixture's segment is the right baseline because the store is new for each case and
        // has seen no other edit.
        Segment wanted = f.project.webcamLayoutSegments[0];
        c.change(wanted);
        EXPECT_EQ(t.onlySentAs<Op::UpdateWebcamLayoutSegment>().value, wanted) << c.name;
    }
}

// Duplicating moves the selection to the copy, so the delete that follows must name the copy and
// not segment A. This guards against a button that keeps using the ID it was built with.
TEST(CameraInspectorEditsTests, DuplicateAndDeleteActOnTheShownSegment) {
    fixtures::EditorFixture f = segmentFixture();
    CameraInspectorTestStore t(f.project);
    EXPECT_TRUE(t.press(CameraInspectorCardKind::layoutSegment, "Duplicate"));
    EXPECT_EQ(t.onlySentAs<Op::DuplicateWebcamLayoutSegment>().id, f.webcamLayoutA);
    // Held by value, so its ID can still be compared after the delete has removed the segment from
    // the project.
    const std::optional<TimelineWebcamLayoutSegment> copy = t.inspector.editedLayoutSegment();
    ASSERT_TRUE(copy);
    EXPECT_NE(copy->id, f.webcamLayoutA);
    EXPECT_EQ(t.inspector.cards(true).back().segmentID, copy->id);

    t.sent->clear();
    EXPECT_TRUE(t.press(CameraInspectorCardKind::layoutSegment, "Delete"));
    EXPECT_EQ(t.onlySentAs<Op::DeleteWebcamLayoutSegment>().id, copy->id);
    // Deleting the selected segment leaves nothing selected, and the segment card disappears: the
    // layout card is last again.
    EXPECT_EQ(t.inspector.cards(true).back().kind, CameraInspectorCardKind::layout);
}

// Turning the layout on in a project without segments gives the user something to edit at once: a
// segment from 0 to the end of the project, already shown in the last card.
TEST(CameraInspectorEditsTests, SwitchingTheLayoutTimelineOnCreatesAndShowsASegment) {
    fixtures::EditorFixture f = layoutOffFixture();
    // The fixture's own segments are removed, so the one found later must have been created by the
    // switch.
    f.project.webcamLayoutSegments = {};
    CameraInspectorTestStore t(f.project);
    EXPECT_EQ(t.inspector.layoutTimelineHint(), "Turn on layout timeline.");
    EXPECT_EQ(t.inspector.layoutNote(), std::nullopt);
    t.setToggle(rows::useLayoutTimeline, true);
    // A single operation was logged although a segment appeared as well, so the segment comes from
    // applying that operation and not from a second edit.
    EXPECT_TRUE(t.onlySentAs<Op::SetWebcamLayoutEnabled>().value);
    ASSERT_EQ(t.store.project().webcamLayoutSegments.size(), 1u);
    const TimelineWebcamLayoutSegment& created = t.store.project().webcamLayoutSegments[0];
    EXPECT_EQ(created.start, 0);
    EXPECT_EQ(created.end, t.store.project().duration);
    EXPECT_EQ(t.inspector.cards(true).back().segmentID, created.id);
    // The hint depends on the switch here: it reads this way even though the new segment's card is
    // already showing.
    EXPECT_EQ(t.inspector.layoutTimelineHint(), "Select a layout segment.");
    EXPECT_EQ(t.inspector.layoutNote(),
              "Editing the selected layout segment. Shared style controls still apply to the "
              "camera.");
}

// Separates what lives in the inspector state from what is an edit. Starting or stopping a pick
// and asking for detection change only the state, while a sampled color and a reset each send one
// operation and end the pick.
TEST(CameraInspectorEditsTests, KeyColorButtonsDriveThePickingStateAndTheReset) {
    fixtures::EditorFixture f = layoutOffFixture();
    // Moved away from the default, so that the 45% at the end proves the reset took effect.
    f.project.greenScreenSettings.strength = 0.9;
    CameraInspectorTestStore t(f.project);
    // Both IDs are copied up front, as they are compared later with the live state. A new ID is
    // the signal here; its value doesn't matter.
    const Uuid refresh = t.state.greenScreenControlsRefreshID;
    const Uuid request = t.state.greenScreenAutoDetectRequestID;

    t.inspector.pressKeyColorButton(CameraKeyColorButton::pick);
    EXPECT_TRUE(t.state.isPickingGreenScreenKeyColor);
    EXPECT_EQ(t.inspector.keyColorButtonLook(CameraKeyColorButton::pick).tooltip,
              "Click the preview to sample the key color");
    EXPECT_TRUE(t.inspector.keyColorButtonLook(CameraKeyColorButton::pick).active);
    // The second press of the same button cancels the pick and brings the resting label back.
    t.inspector.pressKeyColorButton(CameraKeyColorButton::pick);
    EXPECT_FALSE(t.state.isPickingGreenScreenKeyColor);
    EXPECT_EQ(t.inspector.keyColorButtonLook(CameraKeyColorButton::pick).accessibilityLabel,
              "Pick from Preview");

    t.inspector.pressKeyColorButton(CameraKeyColorButton::detect);
    // Each press needs an ID of its own. If two presses shared one, a second detection request
    // could not be told from the first.
    const Uuid firstRequest = t.state.greenScreenAutoDetectRequestID;
    t.inspector.pressKeyColorButton(CameraKeyColorButton::detect);
    EXPECT_NE(firstRequest, request);
    EXPECT_NE(t.state.greenScreenAutoDetectRequestID, firstRequest);
    // Covers all four presses so far, two of pick and two of detect.
    EXPECT_TRUE(t.sent->empty());

    t.inspector.pressKeyColorButton(CameraKeyColorButton::pick);
    const TimelineRGBAColor sampled{0.1, 0.8, 0.2, 1};
    t.inspector.applySampledKeyColor(sampled);
    EXPECT_EQ(t.onlySentAs<Op::SetGreenScreenKeyColor>().value, sampled);
    EXPECT_FALSE(t.state.isPickingGreenScreenKeyColor);
    // A sampled color leaves the refresh ID alone; the reset below is what replaces it.
    EXPECT_EQ(t.state.greenScreenControlsRefreshID, refresh);

    t.sent->clear();
    // The pick is started again so that the reset has one to end.
    t.inspector.pressKeyColorButton(CameraKeyColorButton::pick);
    t.inspector.pressKeyColorButton(CameraKeyColorButton::reset);
    EXPECT_NE(t.onlySent().payloadIf<Op::ResetGreenScreenSettings>(), nullptr);
    EXPECT_FALSE(t.state.isPickingGreenScreenKeyColor);
    EXPECT_NE(t.state.greenScreenControlsRefreshID, refresh);
    EXPECT_EQ(t.store.project().greenScreenSettings, TimelineGreenScreenSettings::defaultValue());
    EXPECT_EQ(t.slider(rows::greenScreenStrength).valueText, "45%");
}

// Indexes are translated to enum cases: background 1 is removed and matte 1 is greenScreen. The
// selections are read back together afterwards, so the second pick is also shown not to undo the
// first.
TEST(CameraInspectorEditsTests, PickersSendTheChosenCase) {
    CameraInspectorTestStore t(layoutOffFixture().project);
    t.pick(rows::backgroundMode, 1);
    EXPECT_EQ(t.onlySentAs<Op::SetWebcamBackgroundMode>().value,
              TimelineWebcamBackgroundMode::removed);
    t.sent->clear();
    t.pick(rows::matteMethod, 1);
    EXPECT_EQ(t.onlySentAs<Op::SetWebcamMatteMethod>().value,
              TimelineWebcamMatteMethod::greenScreen);
    EXPECT_EQ(t.selected(rows::backgroundMode), 1);
    EXPECT_EQ(t.selected(rows::matteMethod), 1);
    t.sent->clear();
    // An index outside the options is ignored and sends nothing.
    t.pick(rows::backgroundMode, 7);  // no such option
    EXPECT_TRUE(t.sent->empty());
}

}  // namespace camera_inspector_edits_tests
}  // namespace vexelo
