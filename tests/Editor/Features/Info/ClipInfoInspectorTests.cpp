/*
 * Checks the clip information inspector's logic without widgets: the rows describing the
 * recording, which part the selected clip calls for, and the texts, slider scale and edits of the
 * clip speed. Most tests change a project directly and pass it to a function that only reads it.
 * The speed edits go through a real store, so their undo steps are checked as well. Duplicate IDs,
 * missing tracks and values that are not finite are covered next to the normal cases.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "EditorFixtures.h"
#include "Vexelo/Editor/Features/Info/ClipInfoInspector.h"
#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {
namespace clip_info_inspector_tests {

using fixtures::fixtureID;
using fixtures::makeEditorFixture;

// Leaves the relative path unset, which is what makes an item a candidate for the primary
// recording. All items share one ID, so the tests tell them apart by name.
TimelineMediaItem recording(std::string name) {
    TimelineMediaItem item;
    item.id = fixtureID(90);
    item.displayName = std::move(name);
    return item;
}

std::vector<std::string> labels(const std::vector<RecordingDetailRow>& rows) {
    std::vector<std::string> found;
    for (const auto& row : rows) found.push_back(row.label);
    return found;
}

// Returns a marker text for a missing row, so a failed comparison shows plainly that the row was
// absent and not just empty.
std::string valueOf(const std::vector<RecordingDetailRow>& rows, std::string_view label) {
    for (const auto& row : rows)
        if (row.label == label) return row.value;
    return "<absent>";
}

TEST(ClipInfoDetailsTests, RowsFollowTheDataThereIs) {
    TimelineProject project = makeEditorFixture().project;
    // 75.5 s is one minute and 15.5 seconds, written as "1:15.50".
    project.sourceDuration = 75.5;
    project.sourceVideoHasBakedCursor = false;
    // No primary item and no capture metadata: only the three rows that are always there.
    auto rows = recordingDetailsRows(project, nullptr, nullptr);
    EXPECT_EQ(labels(rows), (std::vector<std::string>{"Duration", "Camera", "Cursor"}));
    EXPECT_EQ(valueOf(rows, "Duration"), "1:15.50");
    EXPECT_EQ(valueOf(rows, "Camera"), "Included");
    EXPECT_EQ(valueOf(rows, "Cursor"), "Captured separately");

    const TimelineMediaItem item = recording("Demo take");
    // The capture data adds the rows for resolution, frame rate and source, while the item adds
    // only the name.
    TimelineMediaCaptureMetadata capture{
        .width = 1920, .height = 1080, .frameRate = 29.97, .sourceType = "Display 1"};
    rows = recordingDetailsRows(project, &item, &capture);
    EXPECT_EQ(labels(rows), (std::vector<std::string>{"Name", "Duration", "Resolution",
                                                      "Frame Rate", "Source", "Camera", "Cursor"}));
    EXPECT_EQ(valueOf(rows, "Name"), "Demo take");
    EXPECT_EQ(valueOf(rows, "Resolution"), "1920 \u00D7 1080");
    EXPECT_EQ(valueOf(rows, "Frame Rate"), "30 fps");
    EXPECT_EQ(valueOf(rows, "Source"), "Display 1");

    // An empty source type hides only "Source"; an absent rate hides only "Frame Rate".
    capture.sourceType = "";
    capture.frameRate.reset();
    rows = recordingDetailsRows(project, &item, &capture);
    EXPECT_EQ(labels(rows),
              (std::vector<std::string>{"Name", "Duration", "Resolution", "Camera", "Cursor"}));

    // A negative duration is shown as zero, not with a minus sign.
    project.sourceDuration = -3;
    project.sourceVideoHasBakedCursor = true;
    rows = recordingDetailsRows(project, nullptr, nullptr);
    EXPECT_EQ(valueOf(rows, "Duration"), "0:00.00");
    EXPECT_EQ(valueOf(rows, "Cursor"), "Baked into recording");
}

TEST(ClipInfoDetailsTests, OnlyATrackOfKindWebcamCountsAsCamera) {
    TimelineProject project;
    // Both kinds have to do with the webcam but are not the camera track itself, so neither may
    // turn the row to "Included".
    project.tracks = {fixtures::fixtureTrack("p", TimelineTrackKind::webcamPresentation),
                      fixtures::fixtureTrack("s", TimelineTrackKind::webcamStyle)};
    EXPECT_EQ(valueOf(recordingDetailsRows(project, nullptr, nullptr), "Camera"), "Not recorded");
}

TEST(ClipInfoDetailsTests, AnEmptyCameraTrackIsNoCameraRecording) {
    // A recording made without a camera still has its camera track, empty.
    TimelineProject project;
    TimelineTrack webcam = fixtures::fixtureTrack("webcam", TimelineTrackKind::webcam);
    // The track exists but has neither content nor clips, which must read the same as having no
    // camera track.
    webcam.hasContent = false;
    project.tracks = {webcam};
    EXPECT_EQ(valueOf(recordingDetailsRows(project, nullptr, nullptr), "Camera"), "Not recorded");
    // A clip on the track is enough by itself, even while `hasContent` is still false.
    project.trackClips.push_back(
        TimelineTrackClip{.id = Uuid::random(), .trackID = "webcam", .start = 0, .end = 5});
    EXPECT_EQ(valueOf(recordingDetailsRows(project, nullptr, nullptr), "Camera"), "Included");
    project.trackClips.clear();
    // The reverse case: no clips, but the track says it has content, which is enough as well.
    project.tracks[0].hasContent = true;
    EXPECT_EQ(valueOf(recordingDetailsRows(project, nullptr, nullptr), "Camera"), "Included");
}

TEST(ClipInfoDetailsTests, FrameRateTexts) {
    // Rates are rounded to whole frames, with 23.5 going up to 24. A value that is not finite, or
    // one like 1e300 that is far too large for a whole number, gives "Unknown" instead of being
    // converted.
    const struct {
        double rate;
        const char* text;
    } cases[] = {
        {29.97, "30 fps"},
        {23.5, "24 fps"},
        {59.94, "60 fps"},
        {24, "24 fps"},
        {std::numeric_limits<double>::quiet_NaN(), "Unknown"},
        {std::numeric_limits<double>::infinity(), "Unknown"},
        {1e300, "Unknown"},
    };
    for (const auto& c : cases) EXPECT_EQ(recordingFrameRateText(c.rate), c.text) << c.rate;
}

TEST(ClipInfoDetailsTests, PrimaryItemIsTheFirstWithoutARelativePath) {
    TimelineProject project;
    // An empty library has no primary item, and callers get null.
    EXPECT_EQ(primaryMediaItem(project), nullptr);
    TimelineMediaItem imported = recording("Imported");
    imported.relativePath = "assets/media/a.mov";
    TimelineMediaItem first = recording("First");
    TimelineMediaItem second = recording("Second");
    // The imported item comes first in the library but has a relative path, so the search passes
    // over it; of the two that remain, the earlier one wins.
    project.mediaLibrary = {imported, first, second};
    ASSERT_NE(primaryMediaItem(project), nullptr);
    EXPECT_EQ(primaryMediaItem(project)->displayName, "First");
}

TEST(ClipInfoPartTests, TheSelectionDecidesThePart) {
    auto fixture = makeEditorFixture();
    // A reference into the fixture, so each change below adds to the ones before it.
    TimelineProject& project = fixture.project;
    project.selectedClipID.reset();
    EXPECT_EQ(clipInfoPart(project).kind, ClipInfoPartKind::none);

    project.selectedClipID = fixture.screenClipA;
    ClipInfoPart part = clipInfoPart(project);
    ASSERT_EQ(part.kind, ClipInfoPartKind::speedCard);
    EXPECT_EQ(part.clip->id, fixture.screenClipA);
    EXPECT_EQ(part.track->id, "screen");

    // The speed card is not limited to the screen track: a microphone clip gets it too.
    project.selectedClipID = fixture.micClip;
    EXPECT_EQ(clipInfoPart(project).kind, ClipInfoPartKind::speedCard);

    // A hold on the screen track gets the note.
    for (auto& clip : project.trackClips)
        if (clip.id == fixture.screenClipA) clip.isHold = true;
    project.selectedClipID = fixture.screenClipA;
    EXPECT_EQ(clipInfoPart(project).kind, ClipInfoPartKind::frameHoldNote);

    // An id that matches no clip, and a clip whose track is gone, show nothing.
    project.selectedClipID = fixtureID(200);
    EXPECT_EQ(clipInfoPart(project).kind, ClipInfoPartKind::none);
    // This clip names a track that the project does not have. The clip itself is found, but
    // without its track there is no part to show.
    TimelineTrackClip orphan = fixtures::fixtureClip(fixtureID(201), "nowhere", 0, 1, 0, 1);
    project.trackClips.push_back(orphan);
    project.selectedClipID = orphan.id;
    EXPECT_EQ(clipInfoPart(project).kind, ClipInfoPartKind::none);

    // A clip on a track of another kind shows nothing.
    TimelineTrackClip other = fixtures::fixtureClip(fixtureID(202), "subtitles", 0, 1, 0, 1);
    project.trackClips.push_back(other);
    project.selectedClipID = other.id;
    EXPECT_EQ(clipInfoPart(project).kind, ClipInfoPartKind::none);
}

TEST(ClipInfoPartTests, DuplicateIdsResolveToTheFirst) {
    TimelineProject project;
    project.tracks = {fixtures::fixtureTrack("a", TimelineTrackKind::subtitles),
                      fixtures::fixtureTrack("a", TimelineTrackKind::screencast)};
    TimelineTrackClip first = fixtures::fixtureClip(fixtureID(1), "a", 0, 1, 0, 1);
    // The copy has the same ID and differs only in being a hold. If the lookup took the second
    // clip, the part would be the hold note instead of the speed card.
    TimelineTrackClip second = first;
    second.isHold = true;
    project.trackClips = {first, second};
    project.selectedClipID = first.id;
    // The first track with the id is of a kind without a speed.
    EXPECT_EQ(clipInfoPart(project).kind, ClipInfoPartKind::none);
    // Swapping puts the screencast track first under the shared ID "a", and the result changes
    // although the clips and the selection stay the same.
    std::swap(project.tracks[0], project.tracks[1]);
    const ClipInfoPart part = clipInfoPart(project);
    EXPECT_EQ(part.kind, ClipInfoPartKind::speedCard);
    EXPECT_FALSE(part.clip->isHold);
}

TEST(ClipSpeedTextTests, ValueTexts) {
    // The larger the speed, the fewer decimals are shown: 0.25 keeps two, 1.26 becomes 1.3 and
    // 10.7 becomes 11. Zeros at the end are dropped, and a value that is not finite shows a dash.
    const struct {
        double speed;
        const char* text;
    } cases[] = {
        {1.0, "1x"},
        {1.5, "1.5x"},
        {0.25, "0.25x"},
        {0.2, "0.2x"},
        {12, "12x"},
        {1.26, "1.3x"},
        {10.7, "11x"},
        {1.0000001, "1x"},
        {2, "2x"},
        {std::numeric_limits<double>::quiet_NaN(), "\u2013x"},
        {std::numeric_limits<double>::infinity(), "\u2013x"},
    };
    for (const auto& c : cases) EXPECT_EQ(clipSpeedValueText(c.speed), c.text) << c.speed;
}

TEST(ClipSpeedTextTests, PresetsHighlightOnlyOnExactEquality) {
    std::vector<std::string> labelsShown;
    for (const auto& preset : clipSpeedCardPresets) labelsShown.emplace_back(preset.label);
    EXPECT_EQ(labelsShown,
              (std::vector<std::string>{"0.25x", "0.5x", "1x", "2x", "4x", "8x", "12x"}));
    const auto selectedAt = [](double speed) {
        std::vector<std::string> found;
        for (const auto& preset : clipSpeedCardPresets)
            if (isClipSpeedPresetSelected(speed, preset)) found.emplace_back(preset.label);
        return found;
    };
    EXPECT_EQ(selectedAt(2), std::vector<std::string>{"2x"});
    EXPECT_TRUE(selectedAt(1.5).empty());
    // 1.0000001 reads "1x" as a text but highlights no preset, since the presets are compared
    // without any tolerance.
    EXPECT_TRUE(selectedAt(1.0000001).empty());
}

TEST(ClipSpeedScaleTests, TheSliderMovesOnTheLogarithm) {
    // The slider works on base 10 logarithms of the speed, so equal distances multiply the speed
    // by equal factors. 1x sits at 0.
    EXPECT_DOUBLE_EQ(clipSpeedSliderMinimum, std::log10(0.2));
    EXPECT_DOUBLE_EQ(clipSpeedSliderMaximum, std::log10(12.0));
    EXPECT_EQ(clipSpeedSliderValue(1), 0);
    EXPECT_DOUBLE_EQ(clipSpeedSliderValue(0.25), std::log10(0.25));
    // The way through the logarithm and back can lose the last digits, so the ends are compared
    // with a tolerance; position 0 gives exactly 1.
    EXPECT_NEAR(clipSpeedFromSliderValue(clipSpeedSliderMinimum), 0.2, 1e-12);
    EXPECT_NEAR(clipSpeedFromSliderValue(clipSpeedSliderMaximum), 12, 1e-12);
    EXPECT_EQ(clipSpeedFromSliderValue(0), 1.0);
    // No logarithm of what is not a positive number.
    EXPECT_EQ(clipSpeedSliderValue(0), 0);
    // Zero, negative numbers and NaN all go to position 0, the place of 1x, so the slider never
    // receives an infinite or undefined value.
    EXPECT_EQ(clipSpeedSliderValue(-2), 0);
    EXPECT_EQ(clipSpeedSliderValue(std::numeric_limits<double>::quiet_NaN()), 0);
}

TEST(ClipSpeedEditTests, EachChangeIsOneStoredUndoStep) {
    auto fixture = makeEditorFixture();
    fixture.project.selectedClipID = fixture.screenClipA;
    TimelineEditorStore store(fixture.project);
    const std::size_t steps = store.undoStack().size();

    // Setting a speed adds exactly one entry to the undo stack.
    applyClipSpeed(store, fixture.screenClipA, 2);
    EXPECT_EQ(clipSpeedOf(store.project(), fixture.screenClipA), 2.0);
    EXPECT_EQ(store.undoStack().size(), steps + 1);

    // The slider's ends give the store's limits.
    applyClipSpeedFromSlider(store, fixture.screenClipA, clipSpeedSliderMinimum);
    EXPECT_NEAR(*clipSpeedOf(store.project(), fixture.screenClipA), 0.2, 1e-9);
    // One whole unit past the slider's end would mean ten times the speed, 120; the stored speed
    // still stops at 12.
    applyClipSpeedFromSlider(store, fixture.screenClipA, clipSpeedSliderMaximum + 1);
    EXPECT_NEAR(*clipSpeedOf(store.project(), fixture.screenClipA), 12, 1e-9);

    // Reset from 4x: exactly 1.
    applyClipSpeed(store, fixture.screenClipA, 4);
    // Slider position 0 must store exactly 1, because the 1x preset is highlighted only on exact
    // equality.
    applyClipSpeedFromSlider(store, fixture.screenClipA, 0);
    EXPECT_EQ(clipSpeedOf(store.project(), fixture.screenClipA), 1.0);

    // One undo takes back only the reset and returns to the 4x set just before it.
    store.undo();
    EXPECT_EQ(clipSpeedOf(store.project(), fixture.screenClipA), 4.0);

    // Read first and then inverted, so the test does not depend on the fixture's default for this
    // setting.
    const bool ripple = store.project().rippleOnSpeedChange;
    setRippleOnSpeedChange(store, !ripple);
    EXPECT_EQ(store.project().rippleOnSpeedChange, !ripple);
}

TEST(ClipSpeedCardTests, CaptionNamesTheLane) {
    const auto fixture = makeEditorFixture();
    for (const TimelineTrack& track : fixture.project.tracks) {
        if (track.id != "microphone") continue;
        const InspectorCard card = clipSpeedCard(track);
        // The row is found by its identifier, not by its place in the card, so other rows may be
        // added around it. A null result means that the card has no such row.
        const InspectorRow* caption = findInspectorRow(card, clip_speed_row::caption);
        ASSERT_NE(caption, nullptr);
        EXPECT_EQ(caption->label, "Microphone clip");
        EXPECT_EQ(card.title, "Clip Speed");
    }
}

}  // namespace clip_info_inspector_tests
}  // namespace vexelo
