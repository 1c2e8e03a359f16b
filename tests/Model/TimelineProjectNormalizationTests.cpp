/*
 * Checks that normalising a timeline project brings out-of-range, swapped, missing or non-finite
 * values to fixed results, and that doing it again changes nothing. The small builders make a
 * valid project and its items, a test spoils chosen fields, calls `normalized` and compares the
 * returned copy with exact numbers. One group of tests runs the whole pass, another calls the
 * range, colour and lane helpers directly, with rows of inputs and expected outputs. The last
 * group feeds seeded random projects through the pass twice, and also checks that recorded lanes
 * which need no change keep sharing their storage. A null argument to `normalized` means that no
 * music catalogue is given.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "../Support/ProjectPrinting.h"
#include "Vexelo/Model/TimelineProjectNormalization.h"

namespace vexelo {
namespace {

// NaN is unequal to everything, itself included, so a NaN that survived a pass would fail an
// EXPECT_EQ against any number and would also make two otherwise identical projects compare
// unequal.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinite = std::numeric_limits<double>::infinity();

// The number goes into the last byte and the rest stay zero, so two ids are equal exactly when
// their numbers are. The zoom overlap test relies on this layout to read the number back from byte
// 15.
Uuid idNumber(std::uint8_t n) {
    std::array<std::uint8_t, 16> bytes{};
    bytes[15] = n;
    return Uuid(bytes);
}

// Starts the tests from a project whose recording, timeline and out point all have the same
// length, so a test only has to spoil the field it is about. Tests where the recording is shorter
// than the timeline overwrite `sourceDuration` afterwards.
TimelineProject projectOf(double duration) {
    TimelineProject p;
    p.duration = duration;
    p.sourceDuration = duration;
    p.outPoint = duration;
    p.backgroundSettings = TimelineBackgroundSettings::defaultValue();
    return p;
}

// The values are matched to the fields of TimelineTrack by position, so a field added or moved in
// that struct has to be followed here.
TimelineTrack track(std::string id, TimelineTrackKind kind) {
    return {std::move(id), kind, std::nullopt, true, true, true, std::nullopt};
}

// Leaves the speed, the hold flag and the media path at their defaults; tests that need them set
// them on the result. Start and end are stored as given, so a caller can pass swapped or
// non-finite times.
TimelineTrackClip clip(Uuid id, std::string trackID, double start, double end, double sourceStart,
                       double sourceEnd) {
    TimelineTrackClip c;
    c.id = id;
    c.trackID = std::move(trackID);
    c.start = start;
    c.end = end;
    c.sourceStart = sourceStart;
    c.sourceEnd = sourceEnd;
    return c;
}

// `source` and `provenance` can disagree on purpose: a segment whose source is "auto" but whose
// provenance kind is manual is expected to win like a manual one.
TimelineZoomSegment zoom(Uuid id, double start, double end, std::string source,
                         std::optional<TimelineZoomGenerationProvenance> provenance = {}) {
    TimelineZoomSegment s;
    s.id = id;
    s.start = start;
    s.end = end;
    s.source = std::move(source);
    s.generationProvenance = provenance;
    return s;
}

// The region is the full frame, so only the time and the ease matter to the tests using it. An
// empty `ease` is a case of its own and not the same as 0: such a target gets moved in time.
TimelineZoomCameraPathTarget target(std::uint8_t n, double t, std::optional<double> ease) {
    return {idNumber(n), t, {0, 0, 1, 1}, ease, TimelineZoomCurve::smooth};
}

// The kind stays automatic and only the last flag is set, so a segment that wins an overlap with
// this provenance wins because of the flag.
TimelineZoomGenerationProvenance userEdited() {
    return {TimelineZoomGenerationKind::automatic, 1, std::nullopt, std::nullopt, true};
}

// True when no number anywhere in `json` is NaN or infinite (the session file refuses them).
bool allFinite(const JSON& json) {
    // Looks at the value held in the tree rather than at written text, where a non-finite number
    // might no longer be recognisable. Integers need no check, as they cannot be NaN or infinite.
    if (json.is_number_float()) return std::isfinite(json.get<double>());
    // Arrays and objects are both walked by value, to any depth, and the first bad number ends the
    // search.
    if (json.is_structured())
        for (const auto& element : json)
            if (!allFinite(element)) return false;
    return true;
}

// ---- The pass ------------------------------------------------------------------------------

TEST(TimelineProjectNormalization, TimeFrameAudioAndOutput) {
    // The spoiled fields depend on one another. With the in point at 2, the NaN out point becomes
    // 2 as well, which leaves the playhead the range 2 to 2, so 50 turns into 2. The out point
    // therefore has to be settled before the playhead is clamped.
    TimelineProject p = projectOf(10);
    p.inPoint = 2;
    p.outPoint = notANumber;
    p.playhead = 50;
    p.masterVolume = 5;
    p.audioSettings.masterVolume = 0.3;
    p.audioSettings.targetLUFS = -30;
    p.trackAudioSettings["mic"].targetLUFS = notANumber;
    p.trackAudioSettings["mic"].eqHighGain = 20;
    p.outputAspectPreset = TimelineOutputAspectPreset::custom;
    p.customOutputAspectWidth = 1920;
    p.exportSettings.resolutionPreset = TimelineExportResolutionPreset::custom;
    p.exportSettings.customWidth = 8;
    p.exportSettings.customHeight = 720;

    // `normalized` returns a changed copy and leaves `p` as it was. The second half of the test
    // depends on that, as it goes on from the same spoiled project.
    TimelineProject n = p.normalized(nullptr);
    EXPECT_EQ(n.outPoint, 2);
    EXPECT_EQ(n.playhead, 2);
    EXPECT_EQ(n.masterVolume, 2);
    // The project's own master volume is clamped from 5 to 2 and then replaces the one in the
    // audio settings, so the 0.3 stored there is lost.
    EXPECT_EQ(n.audioSettings.masterVolume, 2);
    EXPECT_EQ(n.audioSettings.targetLUFS, -24);
    // A loudness target that is not a number gets the value -16, while a finite one that is too
    // low, such as -30 above, stops at the bound of -24.
    EXPECT_EQ(n.trackAudioSettings["mic"].targetLUFS, -16);
    EXPECT_EQ(n.trackAudioSettings["mic"].eqHighGain, 12);
    // A custom aspect needs both sides. Only the width is set here, so the preset falls back to
    // the source, but the width of 1920 is kept and not erased with it.
    EXPECT_EQ(n.outputAspectPreset, TimelineOutputAspectPreset::source);
    EXPECT_EQ(n.customOutputAspectWidth, 1920);
    // A width of 8 is raised to 16 rather than rejected, and since the height is present too, the
    // custom resolution stays in force.
    EXPECT_EQ(n.exportSettings.customWidth, 16);
    EXPECT_EQ(n.exportSettings.resolutionPreset, TimelineExportResolutionPreset::custom);

    // With a real out point the playhead's range is 2 to 8, so the same 50 now ends at 8. The
    // aspect has both sides this time and stays custom, with 20000 cut to 10000, while the export
    // loses its height and falls back to the source preset.
    p.outPoint = 8;
    p.customOutputAspectWidth = 20000;
    p.customOutputAspectHeight = 1080;
    p.exportSettings.customHeight.reset();
    n = p.normalized(nullptr);
    EXPECT_EQ(n.playhead, 8);
    EXPECT_EQ(n.outputAspectPreset, TimelineOutputAspectPreset::custom);
    EXPECT_EQ(n.customOutputAspectWidth, 10000);
    EXPECT_EQ(n.exportSettings.resolutionPreset, TimelineExportResolutionPreset::source);
}

// The angles wrap round while the other numbers clamp. What replaces a NaN depends on the field:
// it is 0 for the blur but 83 for the wallpaper seed.
TEST(TimelineProjectNormalization, BackgroundSettings) {
    struct Row {
        const char* name;
        double angle;
        double expected;
    };
    // The results lie from 0 up to but not including 360. The tiny negative angle is the hard
    // case: -1e-20 + 360 rounds to exactly 360 in a double, so adding a turn is not enough and the
    // sum has to be brought back to 0.
    for (Row row : {Row{"negative", -30, 330}, Row{"two turns", 720, 0},
                    Row{"infinite", infinite, 0}, Row{"tiny negative", -1e-20, 0}}) {
        TimelineProject p = projectOf(10);
        p.backgroundSettings.gradientAngle = row.angle;
        p.backgroundSettings.shadowAngle = row.angle;
        TimelineProject n = p.normalized(nullptr);
        EXPECT_EQ(n.backgroundSettings.gradientAngle, row.expected) << row.name;
        EXPECT_EQ(n.backgroundSettings.shadowAngle, row.expected) << row.name;
    }

    TimelineProject p = projectOf(10);
    auto& b = p.backgroundSettings;
    b.wallpaperPresetID = "custom";
    b.padding = 0.5;
    b.cornerRadius = 0.5;
    b.blur = notANumber;
    b.proceduralWallpaperSeed = notANumber;
    b.proceduralWallpaperAnimationSpeed = 7;
    b.gradientRadialCenterX = infinite;
    // One colour covers four cases at once: 2 is cut to 1, -1 is raised to 0, NaN becomes 0 and
    // 0.5 passes unchanged.
    b.solidColor = {2, -1, notANumber, 0.5};
    TimelineProject n = p.normalized(nullptr);
    const auto& nb = n.backgroundSettings;
    EXPECT_EQ(nb.wallpaperPresetID, "custom");
    EXPECT_EQ(nb.padding, 0.24);
    EXPECT_EQ(nb.cornerRadius, 0.2);
    EXPECT_EQ(nb.blur, 0);
    EXPECT_EQ(nb.proceduralWallpaperSeed, 83);
    EXPECT_EQ(nb.proceduralWallpaperAnimationSpeed, 2);
    EXPECT_EQ(nb.gradientRadialCenterX, 0);
    EXPECT_EQ(nb.solidColor, (TimelineRGBAColor{1, 0, 0, 0.5}));

    // "custom" was accepted above although it is not the name of a preset to look up, whereas an
    // unknown name is replaced by a fixed one.
    b.wallpaperPresetID = "no-such-wallpaper";
    EXPECT_EQ(p.normalized(nullptr).backgroundSettings.wallpaperPresetID, "minimal-sky-mesh");
}

// Dropping a clip has to reach everything that points at it. The clip lane is settled first, then
// the transitions between clips, then the single selections and the set of selected items, each
// judged against what is left.
TEST(TimelineProjectNormalization, ClipsTransitionsAndTheirSelections) {
    TimelineProject p = projectOf(10);
    p.tracks = {track("screencast", TimelineTrackKind::screencast),
                track("subtitles", TimelineTrackKind::subtitles)};
    // Clip 3 lies on a track of the subtitles kind and is dropped. Clips 4 and 5 name tracks that
    // the project does not list, and they stay, so an unlisted track is no reason to lose a clip.
    p.trackClips = {
        clip(idNumber(1), "screencast", 0, 4, 0, 4), clip(idNumber(2), "screencast", 4, 8, 4, 8),
        clip(idNumber(3), "subtitles", 0, 2, 0, 2), clip(idNumber(4), "nowhere", 8.002, 9, 8, 9),
        clip(idNumber(5), "other", 9, 10, 9, 10)};
    // Clips 1 and 2 meet at 4 s on the transition's own track, so this one stands and only its
    // numbers are changed. Of the two NaN values, the intensity becomes 0 but the sound volume
    // becomes 1.
    TimelineClipTransition good{idNumber(20), "screencast", idNumber(1), idNumber(2)};
    good.duration = 30;
    good.intensity = notANumber;
    good.soundVolume = notANumber;
    good.color = {1.5, 0.5, 0.5, 1};
    // The next three each break a link: `apart` joins clips on different tracks with 0.002 s
    // between them, `otherTrack` names a track that its clips are not on, and `missing` refers to
    // clip 99, which does not exist.
    TimelineClipTransition apart{idNumber(21), "nowhere", idNumber(2), idNumber(4)};
    TimelineClipTransition otherTrack{idNumber(22), "other", idNumber(1), idNumber(2)};
    TimelineClipTransition missing{idNumber(23), "screencast", idNumber(2), idNumber(99)};
    p.clipTransitions = {good, apart, otherTrack, missing};
    p.selectedClipID = idNumber(3);
    p.selectedClipTransitionID = idNumber(21);
    p.selectedTimelineItems = {
        TimelineSelectionItem::clip(idNumber(3)), TimelineSelectionItem::clip(idNumber(1)),
        TimelineSelectionItem::boundaryTransition(TimelineBoundaryTransitionEdge::intro),
        TimelineSelectionItem::gap({TimelineGapLane::clip, {}, 1, 2})};
    TimelineBoundaryTransition intro;
    // The edge contradicts the field that holds the transition. The field decides, so the pass is
    // expected to set the edge back to intro.
    intro.edge = TimelineBoundaryTransitionEdge::outro;
    intro.duration = 9;
    p.introTransition = intro;

    TimelineProject n = p.normalized(nullptr);
    ASSERT_EQ(n.trackClips.size(), 4u);  // the subtitles-lane clip is gone, "nowhere" stays
    // With clip 3 gone, index 2 is clip 4, so the remaining clips keep their order.
    EXPECT_EQ(n.trackClips[2].trackID, "nowhere");
    EXPECT_FALSE(n.selectedClipID);
    ASSERT_EQ(n.clipTransitions.size(), 1u);
    EXPECT_EQ(n.clipTransitions[0].duration, 5);
    EXPECT_EQ(n.clipTransitions[0].intensity, 0);
    EXPECT_EQ(n.clipTransitions[0].soundVolume, 1);
    EXPECT_EQ(n.clipTransitions[0].color.r, 1);
    EXPECT_FALSE(n.selectedClipTransitionID);
    EXPECT_EQ(n.introTransition->edge, TimelineBoundaryTransitionEdge::intro);
    EXPECT_EQ(n.introTransition->duration, 5);
    // Of the four selected items only clip 3 is removed. Clip 1 and the intro transition still
    // exist, and the gap names no item that could have been dropped.
    EXPECT_EQ(n.selectedTimelineItems.size(), 3u);
    EXPECT_FALSE(n.selectedTimelineItems.contains(TimelineSelectionItem::clip(idNumber(3))));
}

TEST(TimelineProjectNormalization, MultiSelectionIsJudgedAgainstTheFinalLanes) {
    // Judged before the later lane steps, a selected subtitle that is then dropped for its
    // empty text would stay selected until the next normalisation.
    TimelineProject p = projectOf(10);
    // The first text is only spaces and a newline, so nothing is left after trimming and the
    // segment is dropped. Both selections of id 1, the single one and the one in the set, must go
    // with it in the same pass.
    p.subtitleSegments = {{idNumber(1), 1, 2, "  \n "}, {idNumber(2), 3, 4, "kept"}};
    p.selectedTimelineItems = {TimelineSelectionItem::subtitleSegment(idNumber(1)),
                               TimelineSelectionItem::subtitleSegment(idNumber(2))};
    p.selectedSubtitleSegmentID = idNumber(1);
    TimelineProject n = p.normalized(nullptr);
    EXPECT_EQ(n.subtitleSegments.size(), 1u);
    EXPECT_EQ(n.selectedTimelineItems,
              TimelineSelectionSet{TimelineSelectionItem::subtitleSegment(idNumber(2))});
    EXPECT_FALSE(n.selectedSubtitleSegmentID);
    EXPECT_EQ(n.normalized(nullptr), n);
}

// What a NaN turns into depends on the kind of field: a position goes to 0.5, the tolerance to
// 0.28, and an optional override becomes empty, so that no override applies.
TEST(TimelineProjectNormalization, WebcamRedactionSettingsAndWatermark) {
    TimelineProject p = projectOf(10);
    p.webcamPipPositionX = notANumber;
    p.webcamPipPositionY = 3;
    p.webcamPipSizeOverride = notANumber;
    p.webcamPipShadowRadius = 1;
    // Each inset is cut to 0.45 on its own. Two opposite insets then take 0.9 of the frame at
    // most, so a tenth of it is left in each direction.
    p.webcamCrop = {0.6, 0.6, 0.6, 0.6};
    p.greenScreenSettings.tolerance = notANumber;
    p.webcamColorCorrectionSettings.contrast = infinite;
    // Id 1 is listed twice and id 7 belongs to no detection. The list keeps one entry for each
    // detection that still exists, so only a single 1 is left.
    p.redactionSettings.dismissedDetectionIDs = {idNumber(1), idNumber(1), idNumber(7)};
    TimelineRedactionDetection d;
    d.id = idNumber(1);
    d.summary = "Email";
    p.redactionDetections = {d};
    p.watermarkSettings.isEnabled = true;
    // A path of only white space counts as no path. The path is cleared and the watermark is
    // switched off as well, so it cannot stay enabled without an image.
    p.watermarkSettings.imageAssetPath = "  \t ";

    TimelineProject n = p.normalized(nullptr);
    EXPECT_EQ(n.webcamPipPositionX, 0.5);
    EXPECT_EQ(n.webcamPipPositionY, 2);
    EXPECT_FALSE(n.webcamPipSizeOverride);
    EXPECT_FALSE(n.webcamPipCornerRadiusOverride);
    EXPECT_EQ(n.webcamPipShadowRadius, 1.0 / 22);
    EXPECT_EQ(n.webcamCrop, (TimelineWebcamCropInsets{0.45, 0.45, 0.45, 0.45}));
    EXPECT_EQ(n.greenScreenSettings.tolerance, 0.28);
    EXPECT_EQ(n.webcamColorCorrectionSettings.contrast, 1);
    EXPECT_EQ(n.redactionSettings.dismissedDetectionIDs, std::vector<Uuid>{idNumber(1)});
    EXPECT_FALSE(n.watermarkSettings.isEnabled);
    EXPECT_FALSE(n.watermarkSettings.imageAssetPath);
}

TEST(TimelineProjectNormalization, SettingClamps) {
    TimelineProject p = projectOf(10);
    p.subtitleSettings.fontSize = 8;
    p.subtitleSettings.maxWidth = 0.1;
    p.subtitleSettings.verticalOffset = -1;
    p.subtitleSettings.backgroundOpacity = notANumber;
    p.cursorSettings.cursorScale = notANumber;
    p.cursorSettings.ringRadius = 500;
    p.keyboardOverlaySettings.scale = 0;
    TimelineProject n = p.normalized(nullptr);
    EXPECT_EQ(n.subtitleSettings.fontSize, 12);
    EXPECT_EQ(n.subtitleSettings.maxWidth, 0.3);
    EXPECT_EQ(n.subtitleSettings.verticalOffset, -0.25);
    EXPECT_EQ(n.subtitleSettings.backgroundOpacity, 0);
    // The expected value is read from the defaults rather than written as a number, so this check
    // still holds if the default scale changes. A finite scale would be clamped instead.
    EXPECT_EQ(n.cursorSettings.cursorScale, TimelineCursorSettings::defaultValue().cursorScale);
    EXPECT_EQ(n.cursorSettings.ringRadius, 200);
    EXPECT_EQ(n.keyboardOverlaySettings.scale, 0.7);
}

// The first half covers suggestions: swapped ends, the minimum length of 0.08 s, the end of the
// project, trimming and sorting. The second half covers how the representative time and region of
// a detection or overlay are taken from its samples.
TEST(TimelineProjectNormalization, SuggestionsDetectionsAndTextReplacements) {
    TimelineProject p = projectOf(5.05);
    auto suggestion = [](std::uint8_t n, double start, double end) {
        TimelineAutoEditSuggestion s;
        s.id = idNumber(n);
        s.start = start;
        s.end = end;
        s.summary = " Dead air ";
        return s;
    };
    // The project is 5.05 s long. Suggestion 1 would stretch to 5.08 and is cut at 5.05,
    // suggestion 2 grows to 2.08, and suggestion 3 is turned round to 3–4. Suggestion 4 is dropped
    // for its blank summary, which also clears the selection that names it.
    p.autoEditSuggestions = {suggestion(1, 5.0, 5.01), suggestion(2, 2.0, 2.01),
                             suggestion(3, 4, 3), suggestion(4, 1, 2)};
    p.autoEditSuggestions[3].summary = "   ";
    p.autoEditSuggestions[2].reasons = {"   ", "  word  "};
    p.selectedAutoEditSuggestionID = idNumber(4);

    TimelineProject n = p.normalized(nullptr);
    ASSERT_EQ(n.autoEditSuggestions.size(), 3u);
    // The result is sorted by start, so the order is now suggestion 2, 3, 1, and the indexes below
    // no longer match those of the input.
    EXPECT_EQ(n.autoEditSuggestions[0].start, 2.0);
    EXPECT_EQ(n.autoEditSuggestions[0].end, 2.0 + 0.08);
    EXPECT_EQ(n.autoEditSuggestions[1].start, 3);
    EXPECT_EQ(n.autoEditSuggestions[1].end, 4);
    EXPECT_EQ(n.autoEditSuggestions[1].reasons, std::vector<std::string>{"word"});
    EXPECT_EQ(n.autoEditSuggestions[2].end, 5.05);
    EXPECT_EQ(n.autoEditSuggestions[2].summary, "Dead air");
    EXPECT_FALSE(n.selectedAutoEditSuggestionID);

    // Samples at 1 s and 3 s, equally near the representative time 2 s: the first decides.
    TimelineRedactionSample early{
        1.0, {0.1, 0.1, 0.2, 0.2}, 0.9, TimelineRedactionSampleSource::tracked};
    TimelineRedactionSample late{
        3.0, {0.5, 0.5, 0.2, 0.2}, 0.9, TimelineRedactionSampleSource::tracked};
    TimelineProject q = projectOf(10);
    TimelineRedactionDetection d;
    d.id = idNumber(1);
    d.start = 1.5;
    d.end = 2.5;
    d.representativeTime = 2.0;
    d.summary = "Token";
    // The samples are stored in the wrong order on purpose. They have to be sorted by time before
    // the nearest one is looked for, or the tie at 2 s would go to the sample at 3 s.
    d.samples = {late, early};
    TimelineRedactionDetection empty = d;
    empty.id = idNumber(2);
    empty.samples = {};
    empty.region = {0.3, 0.3, 0.1, 0.1};
    q.redactionDetections = {d, empty};
    TimelineTextReplacementOverlay o;
    o.id = idNumber(3);
    o.start = 1.5;
    o.end = 2.5;
    o.representativeTime = 2.0;
    o.samples = {early, late};
    q.textReplacementOverlays = {o};

    n = q.normalized(nullptr);
    // The detection takes over the time of the chosen sample, 1.0, although its own range starts
    // at 1.5. An overlay is treated differently: for the same samples its time is clamped into the
    // range and ends at 1.5.
    EXPECT_EQ(n.redactionDetections[0].representativeTime, 1.0);
    EXPECT_EQ(n.redactionDetections[0].region, early.region);
    EXPECT_EQ(n.redactionDetections[0].samples[0], early);
    // A detection without samples is given one, made from its own representative time and region
    // with full confidence. Other code can then count on at least one sample.
    ASSERT_EQ(n.redactionDetections[1].samples.size(), 1u);
    EXPECT_EQ(n.redactionDetections[1].samples[0],
              (TimelineRedactionSample{
                  2.0, {0.3, 0.3, 0.1, 0.1}, 1.0, TimelineRedactionSampleSource::anchor}));
    EXPECT_EQ(n.redactionDetections[1].region, empty.region);
    EXPECT_EQ(n.textReplacementOverlays[0].representativeTime, 1.5);
    EXPECT_EQ(n.textReplacementOverlays[0].region, early.region);
}

TEST(TimelineProjectNormalization, TextReplacementKeepsTheSampleItChose) {
    // The representative time lies before the range: searched from it, the 0 s sample wins, but
    // the clamped time 1.5 s then lies nearer the 2.2 s sample and a second pass would switch.
    TimelineProject p = projectOf(10);
    TimelineTextReplacementOverlay o;
    o.id = idNumber(1);
    o.start = 1.5;
    o.end = 2.5;
    // From 1.0 the samples are 1.0 s and 1.2 s away, so the one at 0 s would win. Clamped to 1.5
    // first, the distances are 1.5 s and 0.7 s, and the one at 2.2 s wins. As 2.2 lies inside the
    // range, the next pass finds the same sample again.
    o.representativeTime = 1.0;
    o.samples = {{0.0, {0.1, 0.1, 0.1, 0.1}, 1, TimelineRedactionSampleSource::tracked},
                 {2.2, {0.6, 0.6, 0.1, 0.1}, 1, TimelineRedactionSampleSource::tracked}};
    p.textReplacementOverlays = {o};
    TimelineProject n = p.normalized(nullptr);
    EXPECT_EQ(n.textReplacementOverlays[0].representativeTime, 2.2);
    EXPECT_EQ(n.textReplacementOverlays[0].region, o.samples[1].region);
    EXPECT_EQ(n.normalized(nullptr), n);
}

// The sampled style holds plain numbers and the overrides hold optional ones. A NaN font size in
// the overrides becomes empty, so it overrides nothing, but a NaN background opacity there becomes
// 0.
TEST(TimelineProjectNormalization, TextReplacementStyles) {
    TimelineProject p = projectOf(10);
    TimelineTextReplacementOverlay o;
    o.id = idNumber(1);
    o.start = 1;
    o.end = 2;
    o.sourceText = "  secret  ";
    o.lockedRegion = TimelineNormalizedRect{notANumber, 2, 0.5, 0.5};
    o.sampledStyle.fontSize = 1;
    o.sampledStyle.padding = notANumber;
    o.styleOverrides.fontSize = notANumber;
    o.styleOverrides.offsetX = 1;
    o.styleOverrides.backgroundOpacity = notANumber;
    p.textReplacementOverlays = {o};
    // The project is kept in a named variable because the reference on the next line points into
    // its overlay list. Taken from a temporary, that reference would dangle at once.
    const TimelineProject normalized = p.normalized(nullptr);
    const auto& n = normalized.textReplacementOverlays[0];
    EXPECT_EQ(n.sourceText, "secret");
    // Each number of the region is clamped by itself. The rectangle is not moved back into the
    // frame: y is 1 with a height of 0.5. The visual asset frames further down are moved so that
    // they fit.
    EXPECT_EQ(n.lockedRegion, (TimelineNormalizedRect{0, 1, 0.5, 0.5}));
    EXPECT_EQ(n.sampledStyle.fontSize, 0.16);
    EXPECT_EQ(n.sampledStyle.padding, 0);
    EXPECT_FALSE(n.styleOverrides.fontSize);
    EXPECT_EQ(n.styleOverrides.offsetX, 0.2);
    EXPECT_EQ(n.styleOverrides.backgroundOpacity, 0);
    EXPECT_FALSE(n.styleOverrides.padding);
}

// A selected event is remembered by a text built from its contents and time, not by an id. The
// selection survives a pass only if an event in the project still produces the same text.
TEST(TimelineProjectNormalization, IDEEventSelectionSignature) {
    IDERecordedEventPayload e;
    e.type = "cursorMove";
    e.file = "/docs/intro.md";
    e.language = "markdown";
    e.visibleStartLine = 10;
    e.visibleEndLine = 40;
    // The parts are joined in a fixed order. One that has no value keeps its place, as an empty
    // part or as "none", so the number of separators stays the same. The event's time is not part
    // of this text.
    EXPECT_EQ(e.semanticFingerprint(), "cursorMove|/docs/intro.md||markdown|none|10-40");
    e.t = 12.3456;
    const std::string signature = "12.346|cursorMove|/docs/intro.md||markdown|none|10-40";
    EXPECT_EQ(e.selectionSignature(), signature);

    // The time is written with three decimals, so only the rounded value has to match: 12.3456 and
    // 12.3464 both give 12.346, while 12.3466 gives 12.347 and loses the selection.
    for (auto [t, survives] :
         {std::pair{12.3456, true}, std::pair{12.3464, true}, std::pair{12.3466, false}}) {
        TimelineProject p = projectOf(20);
        e.t = t;
        p.ideEvents = {e};
        p.selectedIDEEventSignature = signature;
        EXPECT_EQ(p.normalized(nullptr).selectedIDEEventSignature.has_value(), survives) << t;
    }
}

// ---- Lanes and records ---------------------------------------------------------------------

TEST(TimelineRGBAColor, Clamped) {
    // Infinity becomes 0 and not 1: a component that is not finite is replaced rather than clamped
    // to the nearer bound.
    EXPECT_EQ((TimelineRGBAColor{-1, 2, notANumber, infinite}.clamped()),
              (TimelineRGBAColor{0, 1, 0, 0}));
    // Components already in range must come back bit for bit, as a value that drifted slightly
    // would keep a second pass from being equal to the first.
    EXPECT_EQ((TimelineRGBAColor{0.2, 0.4, 0.6, 0.8}.clamped()),
              (TimelineRGBAColor{0.2, 0.4, 0.6, 0.8}));
}

// The two helpers differ only when the minimum length does not fit before the end of the project.
// One then moves the start back, and the other leaves the start alone and accepts a shorter range.
TEST(TimelineProjectNormalizationRules, TimeRanges) {
    struct Row {
        const char* name;
        double start, end, duration;
        TimelineTimeRange bothEnds, endOnly;
    };
    // For 9.98–10.03 in a project of 10 s, the end is cut to 10. The both-ends rule moves the
    // start to 9.92 to keep 0.08 s, while the end-only rule keeps 9.98 and a length of 0.02 s.
    // Without a usable duration the range is 0–0, and the minimum no longer applies. Expected
    // values are written as sums because the comparison is exact.
    const Row rows[] = {
        {"short inside", 3.0, 3.05, 10, {3.0, 3.0 + 0.08}, {3.0, 3.0 + 0.08}},
        {"short at the end", 9.98, 10.03, 10, {10 - 0.08, 10}, {9.98, 10}},
        {"swapped", 4, 3, 10, {3, 4}, {3, 4}},
        {"not finite", notANumber, infinite, 10, {0, 0.08}, {0, 0.08}},
        {"no duration", 2, 3, 0, {0, 0}, {0, 0}},
        {"negative duration", 2, 3, -5, {0, 0}, {0, 0}},
        {"duration not a number", 2, 3, notANumber, {0, 0}, {0, 0}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(normalizedBothEndsRange(row.start, row.end, row.duration, 0.08), row.bothEnds)
            << row.name;
        EXPECT_EQ(normalizedEndOnlyRange(row.start, row.end, row.duration, 0.08), row.endOnly)
            << row.name;
    }
}

TEST(TimelineProjectNormalizationRules, GradientStops) {
    // The red of `end` is 2, out of range on purpose, so comparing with `end.clamped()` shows that
    // colours used for added stops are clamped as well.
    const TimelineRGBAColor start{0.2, 0.2, 0.2, 1}, end{2, 0.5, 0.5, 1}, red{1, 0, 0, 1};
    // A gradient needs two stops. With none given, the start and end colours become stops at 0 and
    // 1, with ids that differ from each other.
    auto empty = normalizedGradientStops({}, {-1, 0, 0, 1}, end);
    ASSERT_EQ(empty.size(), 2u);
    EXPECT_EQ(empty[0].color, (TimelineRGBAColor{0, 0, 0, 1}));
    EXPECT_EQ(empty[0].position, 0);
    EXPECT_EQ(empty[1].color, end.clamped());
    EXPECT_EQ(empty[1].position, 1);
    EXPECT_NE(empty[0].id, empty[1].id);

    // A single stop keeps its id and colour but moves from 0.7 to 0, and the end colour is added
    // at 1. The start colour is not used.
    auto single = normalizedGradientStops({{idNumber(1), red, 0.7}}, start, end);
    ASSERT_EQ(single.size(), 2u);
    EXPECT_EQ(single[0], (TimelineGradientStop{idNumber(1), red, 0}));
    EXPECT_EQ(single[1].color, end.clamped());
    EXPECT_EQ(single[1].position, 1);
    EXPECT_NE(single[1].id, idNumber(1));

    // Added stops are named the same every time, so the same background always gives the same
    // stops and a stop read from an unnormalised background can be named again.
    EXPECT_EQ(normalizedGradientStops({}, {-1, 0, 0, 1}, end), empty);
    EXPECT_EQ(normalizedGradientStops({{idNumber(1), red, 0.7}}, start, end), single);
    // The id of the added stop depends on the id of the stop it joins, so two different
    // backgrounds do not end up with the same added id.
    EXPECT_NE(normalizedGradientStops({{idNumber(2), red, 0.7}}, start, end)[1].id, single[1].id);

    std::vector<TimelineGradientStop> seven;
    // Positions start at 0.9 and fall by 0.1, so the stored order is the reverse of the sorted one
    // before the changes below.
    for (std::uint8_t i = 0; i < 7; ++i) seven.push_back({idNumber(i), red, 0.9 - 0.1 * i});
    seven[2].position = 0.5;
    seven[3].position = 0.5;
    seven[4].position = 1.5;
    seven[1].position = notANumber;
    auto five = normalizedGradientStops(seven, start, end);
    std::vector<Uuid> ids;
    for (const auto& s : five) ids.push_back(s.id);
    // The first five stops as stored are kept, and only then sorted, which is why ids 5 and 6 are
    // missing although their positions, 0.4 and 0.3, are low. The NaN of stop 1 becomes 0 and
    // comes first, stops 2 and 3 share 0.5 and keep their stored order, then follow 0 at 0.9 and
    // 4, cut from 1.5 to 1.
    EXPECT_EQ(ids,
              (std::vector<Uuid>{idNumber(1), idNumber(2), idNumber(3), idNumber(0), idNumber(4)}));
    EXPECT_EQ(five[0].position, 0);
    EXPECT_EQ(five[4].position, 1);
}

// The result depends on how many colours are given. An empty list takes those of the named preset,
// or the defaults if the name is unknown.
TEST(TimelineProjectNormalizationRules, WallpaperColors) {
    const auto& defaults = TimelineBackgroundSettings::defaultValue().proceduralWallpaperColors;
    EXPECT_EQ(normalizedProceduralWallpaperColors({}, "no-such-wallpaper"), defaults);
    EXPECT_EQ(
        normalizedProceduralWallpaperColors({}, "minimal-coral-blobs"),
        TimelineWallpaperImagePreset::preset("minimal-coral-blobs")->proceduralPreset->colors);
    const TimelineRGBAColor a{0.1, 0.2, 0.3, 1}, b{2, 0.5, 0.5, 1};
    // A short list is filled up to four by repeating its last colour: a, b becomes a, b, b, b,
    // with b clamped.
    EXPECT_EQ(normalizedProceduralWallpaperColors({a, b}, "minimal-sky-mesh"),
              (std::vector<TimelineRGBAColor>{a, b.clamped(), b.clamped(), b.clamped()}));
    // A long list is cut after the fourth colour. Putting `b` at index 3 shows that the fourth is
    // the last one kept and that it is clamped too.
    std::vector<TimelineRGBAColor> six(6, a);
    six[3] = b;
    EXPECT_EQ(normalizedProceduralWallpaperColors(six, "custom"),
              (std::vector<TimelineRGBAColor>{a, a, a, b.clamped()}));
}

TEST(TimelineProjectNormalizationRules, AudioAndMusicSelection) {
    TimelineAudioSettings audio;
    audio.targetLUFS = -30;
    audio.eqHighGain = 20;
    audio.noiseReductionAmount = notANumber;
    audio.masterVolume = infinite;
    TimelineAudioSettings n = audio.normalized();
    EXPECT_EQ(n.targetLUFS, -24);
    EXPECT_EQ(n.eqHighGain, 12);
    EXPECT_EQ(n.noiseReductionAmount, 0);
    // An infinite volume gives the neutral 1, not an upper bound, since it counts as not finite
    // rather than as too loud.
    EXPECT_EQ(n.masterVolume, 1);
    audio.targetLUFS = notANumber;
    EXPECT_EQ(audio.normalized().targetLUFS, -16);

    TimelineBackgroundMusicCatalogIndex catalog;
    catalog.styleIDs = {"lofi", "cinematic"};
    catalog.defaultStyleID = "lofi";
    catalog.trackStyleIDs = {{"lofi-1", "lofi"}, {"cine-1", "cinematic"}};
    struct Row {
        const char* name;
        TimelineBackgroundMusicSelection in, out;
    };
    // The style is corrected first and the track is then judged against the corrected style. For
    // "jazz" with "lofi-1", the style becomes "lofi", and the track belongs to it and stays;
    // "cine-1" does not and is cleared. The volume is clamped apart from that, so 1.4 gives 1 and
    // NaN gives 0.
    const Row rows[] = {
        {"unknown style, default-style track", {"jazz", "lofi-1", 1.4}, {"lofi", "lofi-1", 1}},
        {"unknown style, other track", {"jazz", "cine-1", 0.2}, {"lofi", std::nullopt, 0.2}},
        {"track of another style", {"lofi", "cine-1", 0.2}, {"lofi", std::nullopt, 0.2}},
        {"unknown track", {"cinematic", "nope", notANumber}, {"cinematic", std::nullopt, 0}},
        {"fine", {"cinematic", "cine-1", 0.5}, {"cinematic", "cine-1", 0.5}},
    };
    for (const Row& row : rows) EXPECT_EQ(row.in.normalized(catalog), row.out) << row.name;

    // The project's normalisation reads the catalogue it is given and no other.
    TimelineProject p = projectOf(10);
    p.backgroundMusicSelection = {"jazz", "cine-1", 0.2};
    EXPECT_EQ(p.normalized(&catalog).backgroundMusicSelection,
              (TimelineBackgroundMusicSelection{"lofi", std::nullopt, 0.2}));
    // Without a catalogue the style and track names cannot be looked up, so even the unknown
    // "jazz" is left as it is.
    EXPECT_EQ(p.normalized(nullptr).backgroundMusicSelection, p.backgroundMusicSelection);
}

TEST(TimelineProjectNormalizationRules, TrackClips) {
    TimelineProject p = projectOf(10);
    // Runs a single clip through the lane helper with a minimum length of 0.08 s. Taking element 0
    // relies on the helper keeping the clip, which it does for these inputs. `p` is captured by
    // reference, so the limits are those of the 10 s project above.
    auto one = [&](TimelineTrackClip c) { return normalizedTrackClips({c}, p, 0.08)[0]; };

    auto shortClip = one(clip(idNumber(1), "s", 3.0, 3.05, 3, 3.05));
    EXPECT_EQ(shortClip.start, 3.0);
    EXPECT_EQ(shortClip.end, 3.0 + 0.08);
    auto atEnd = one(clip(idNumber(1), "s", 9.98, 10.03, 3, 3.05));
    EXPECT_EQ(atEnd.start, 10 - 0.08);
    EXPECT_EQ(atEnd.end, 10);
    // The timeline times and the source times are put in order separately: 5–4 becomes 4–5, and
    // 6–5 becomes 5–6.
    auto swapped = one(clip(idNumber(1), "s", 5, 4, 6, 5));
    EXPECT_EQ((std::array{swapped.start, swapped.end, swapped.sourceStart, swapped.sourceEnd}),
              (std::array{4.0, 5.0, 5.0, 6.0}));

    TimelineTrackClip emptySource = clip(idNumber(1), "s", 1, 2, 3, 3);
    // The source range is empty, so it is rebuilt from the time on the timeline multiplied by the
    // speed: 1 s at speed 2 needs 2 s of source, which gives 3–5.
    emptySource.speed = 2;
    auto rebuilt = one(emptySource);
    EXPECT_EQ(rebuilt.sourceStart, 3);
    EXPECT_EQ(rebuilt.sourceEnd, 5);
    // Starting at 9, the 2 s would end at 11, beyond the 10 s recording. The whole range moves
    // back to 8–10, so its length is kept rather than cut.
    emptySource.sourceStart = emptySource.sourceEnd = 9;
    rebuilt = one(emptySource);
    EXPECT_EQ(rebuilt.sourceStart, 8);
    EXPECT_EQ(rebuilt.sourceEnd, 10);
    // A held clip is expected to have an empty source range, so 9–9 is left alone instead of being
    // rebuilt.
    emptySource.isHold = true;
    EXPECT_EQ(one(emptySource).sourceEnd, 9);

    TimelineTrackClip fast = clip(idNumber(1), "s", 1, 2, 1, 2);
    fast.speed = 30;
    EXPECT_EQ(one(fast).speed, 12);
    fast.speed = 0.05;
    EXPECT_EQ(one(fast).speed, 0.2);
    fast.speed = notANumber;
    EXPECT_EQ(one(fast).speed, 1);

    // With no duration all four times collapse to 0, and the speed of 30 is returned unchanged
    // although it would be cut to 12 in a longer project.
    TimelineProject empty = projectOf(0);
    TimelineTrackClip c = clip(idNumber(1), "s", 1, 2, 1, 2);
    c.speed = 30;
    auto zero = normalizedTrackClips({c}, empty, 0.08)[0];
    EXPECT_EQ((std::array{zero.start, zero.end, zero.sourceStart, zero.sourceEnd, zero.speed}),
              (std::array{0.0, 0.0, 0.0, 0.0, 30.0}));
}

// The upper limit of a clip's source range depends on its media: the library's duration for a
// listed file, the recording's length for a clip without a path, and no limit for a file that the
// library does not list.
TEST(TimelineProjectNormalizationRules, ClipSourceTimesFollowTheirOwnMedia) {
    // Imported media longer than the recording keeps its source range through save and reopen.
    TimelineProject p = projectOf(40);
    p.sourceDuration = 10;
    TimelineMediaItem imported;
    imported.relativePath = "assets/media/talk.mov";
    imported.kind = TimelineMediaItemKind::imported;
    imported.duration = 25;
    p.mediaLibrary = {imported};
    auto withPath = [](TimelineTrackClip c, std::string path) {
        c.mediaRelativePath = std::move(path);
        return c;
    };
    // Clip 2 has white space round its path and must still find the library item, which cuts its
    // source end from 40 to 25. Clips 3 and 4 have the same times and differ in their media, so
    // one is cut to 10 and the other keeps 25.
    p.trackClips = {withPath(clip(idNumber(1), "s", 10, 35, 0, 25), "assets/media/talk.mov"),
                    withPath(clip(idNumber(2), "s", 10, 35, 5, 40), " assets/media/talk.mov\n"),
                    clip(idNumber(3), "s", 0, 25, 0, 25),
                    withPath(clip(idNumber(4), "v", 0, 25, 0, 25), "vuz/take-1.mov")};
    TimelineProject n = p.normalized(nullptr);
    EXPECT_EQ(n.trackClips[0].sourceEnd, 25);
    EXPECT_EQ(n.trackClips[1].sourceStart, 5);
    EXPECT_EQ(n.trackClips[1].sourceEnd, 25);
    EXPECT_EQ(n.trackClips[2].sourceEnd, 10);  // the recording's own length
    EXPECT_EQ(n.trackClips[3].sourceEnd, 25);  // media the library does not list
    EXPECT_EQ(n.normalized(nullptr), n);

    // A length that is not known clamps nothing, and nothing that is not finite comes of it.
    p.mediaLibrary[0].duration = notANumber;
    // With the duration of the media unknown, the source end of clip 2 keeps its 40. The clip
    // without a path does not depend on the library and is still cut to 10.
    n = p.normalized(nullptr);
    EXPECT_EQ(n.trackClips[1].sourceEnd, 40);
    EXPECT_EQ(n.trackClips[2].sourceEnd, 10);
}

TEST(TimelineProjectNormalizationRules, TransitionDurations) {
    // Makes a clip of a given length starting at 0. The function under test gets the two clips
    // directly, so it does not matter that they share an id and overlap.
    auto c = [](double length) { return clip(idNumber(1), "s", 0, length, 0, length); };
    // The request of 9 s is cut to 2.0, twice the length of the shorter clip. With a clip of 0.03
    // s, twice the length is 0.06, and the result is the floor of 0.08, so the floor wins over the
    // limit.
    EXPECT_EQ(clampedClipTransitionDuration(c(1.0), c(3.0), 9), 2.0);
    EXPECT_EQ(clampedClipTransitionDuration(c(1.0), c(3.0), 0.01), 0.08);
    // A request that is not a number gives the default of 0.45 s, unlike a clip whose length is
    // not finite, which gives the floor of 0.08 s.
    EXPECT_EQ(clampedClipTransitionDuration(c(10), c(10), notANumber), 0.45);
    EXPECT_EQ(clampedClipTransitionDuration(c(1.0), c(0.03), 1), 0.08);
    EXPECT_EQ(clampedClipTransitionDuration(c(1.0), clip(idNumber(1), "s", notANumber, 1, 0, 1), 1),
              0.08);

    TimelineProject p = projectOf(30);
    // The range between the in and out points is about 0.1 s long, yet the result is the floor of
    // 0.08 and not 0.1, so the limit is tighter than the whole range. With 20 s of range the fixed
    // maximum of 5 applies.
    p.inPoint = 1;
    p.outPoint = 1.1;
    EXPECT_EQ(clampedBoundaryTransitionDuration(p, 3), 0.08);
    p.outPoint = 21;
    EXPECT_EQ(clampedBoundaryTransitionDuration(p, 30), 5);
    EXPECT_EQ(clampedBoundaryTransitionDuration(p, infinite), 0.45);
}

TEST(TimelineProjectNormalizationRules, ZoomRegionsAndCameraPaths) {
    // A region may be wider than the frame, up to 4. Its width is cut from 6 to 4 first, and x is
    // then raised from -7 to -3, which is 1 - 4, so that the right edge still reaches the frame's
    // edge. In the next case the region is narrower than the frame, and x falls from 0.9 to 0.5
    // for the same reason.
    auto wide = normalizedZoomRegion({-7, 0.5, 6, 0.5});
    EXPECT_EQ(wide.width, 4);
    EXPECT_EQ(wide.x, -3);
    EXPECT_EQ(wide.y, 0.5);
    EXPECT_EQ(normalizedZoomRegion({0.9, 0, 0.5, 0.5}).x, 0.5);
    EXPECT_EQ(normalizedZoomRegion({notANumber, 0, notANumber, 0.5}),
              (TimelineNormalizedRect{0, 0, 1, 0.5}));

    // A target without an ease is given one of 0.9 s, and its time moves later by as much, from
    // 2.0 to 2.9, so the move still begins at the stored time. From 4.5 it would reach 5.4 and is
    // cut at the segment's end, 5.0.
    auto moved = normalizedCameraPath({target(1, 2.0, std::nullopt)}, 1, 5);
    EXPECT_EQ(moved[0].t, 2.9);
    EXPECT_EQ(moved[0].easeDuration, 0.9);
    EXPECT_EQ(normalizedCameraPath({target(1, 4.5, std::nullopt)}, 1, 5)[0].t, 5.0);

    // Two targets 0.005 s apart become one, and the later in time is kept. Its ease of 1.0 s is
    // still limited to the 0.005 s between them, although the earlier target is gone. The small
    // margin allows for rounding in the subtraction.
    auto merged = normalizedCameraPath({target(2, 2.005, 1.0), target(1, 2.0, 1.0)}, 1, 5);
    ASSERT_EQ(merged.size(), 1u);
    EXPECT_EQ(merged[0].id, idNumber(2));
    EXPECT_LE(*merged[0].easeDuration, 0.005 + 1e-12);

    // An ease ends at the target's time and may not begin before the previous target or the
    // segment's start. The target at 1.5 comes after one at 1, so its 3.0 s becomes 0.5. The other
    // sits at the start itself and has no room, so its ease is 0.
    auto eased = normalizedCameraPath({target(1, 1.5, 3.0), target(2, notANumber, -1)}, 1, 5);
    ASSERT_EQ(eased.size(), 2u);
    EXPECT_EQ(eased[0].t, 1);  // not a number: the segment start
    EXPECT_EQ(eased[0].easeDuration, 0);
    EXPECT_EQ(eased[1].easeDuration, 0.5);
}

// Two things decide who keeps the disputed time: manual or user-edited segments win over automatic
// ones, and between equals the one that starts earlier wins. The loser is cut, moved to begin at
// the winner's end, or dropped.
TEST(TimelineProjectNormalizationRules, ZoomSegmentOverlaps) {
    const auto manual = TimelineZoomGenerationProvenance{TimelineZoomGenerationKind::manual};
    struct Row {
        const char* name;
        std::vector<TimelineZoomSegment> in;
        // Holding the id beside the times shows which segment survived, not only that the
        // remaining ranges are right.
        std::vector<std::array<double, 3>> out;  // id number, start, end
    };
    // Two rows hold the same pair in both storage orders, so the result cannot depend on which was
    // stored first. In the row about the minimum, 4–5.05 has only 5–5.05 left after a manual 1–5,
    // and 0.05 s is less than 0.08, so it is dropped. In the last row the second segment, 2–12, is
    // reduced to 10–12, and the third lies wholly inside the first.
    const Row rows[] = {
        {"automatic gives way to a later manual",
         {zoom(idNumber(1), 1, 5, "auto"), zoom(idNumber(2), 3, 8, "manual")},
         {{1, 1, 3}, {2, 3, 8}}},
        {"automatic after a manual starts at its end",
         {zoom(idNumber(1), 1, 5, "manual"), zoom(idNumber(2), 3, 8, "auto")},
         {{1, 1, 5}, {2, 5, 8}}},
        {"automatic inside a manual is dropped",
         {zoom(idNumber(1), 1, 5, "auto", manual), zoom(idNumber(2), 3, 4, "auto")},
         {{1, 1, 5}}},
        {"user-edited wins, first stored",
         {zoom(idNumber(2), 2, 6, "auto", userEdited()), zoom(idNumber(1), 2, 5, "auto")},
         {{2, 2, 6}}},
        {"user-edited wins, last stored",
         {zoom(idNumber(1), 2, 5, "auto"), zoom(idNumber(2), 2, 6, "auto", userEdited())},
         {{2, 2, 6}}},
        {"equals: the later gives way",
         {zoom(idNumber(1), 1, 5, "auto"), zoom(idNumber(2), 4, 9, "auto")},
         {{1, 1, 5}, {2, 5, 9}}},
        {"a remainder shorter than the minimum is dropped",
         {zoom(idNumber(1), 1, 5, "manual"), zoom(idNumber(2), 4, 5.05, "auto")},
         {{1, 1, 5}}},
        // Compared only with the last kept segment, C would survive inside A.
        {"three-way: no overlap survives",
         {zoom(idNumber(1), 0, 10, "manual"), zoom(idNumber(2), 2, 12, "auto"),
          zoom(idNumber(3), 5, 6, "manual")},
         {{1, 0, 10}, {2, 10, 12}}},
    };
    for (const Row& row : rows) {
        auto result = resolvedZoomSegmentOverlaps(row.in, 0.08);
        std::vector<std::array<double, 3>> got;
        // Byte 15 holds the number given to `idNumber`, widened to double so that it fits in one
        // array with the times.
        for (const auto& s : result) got.push_back({double(s.id.bytes()[15]), s.start, s.end});
        EXPECT_EQ(got, row.out) << row.name;
    }

    // Camera keyframes follow the cut and are eased against the new start.
    TimelineZoomSegment a = zoom(idNumber(1), 1, 5, "auto");
    // The segment is cut from 1–5 to 1–3, so the target at 2 stays and the one at 4, now outside,
    // is removed rather than moved to the new end.
    a.cameraPath = {target(1, 2, 0.5), target(2, 4, 0.5)};
    TimelineZoomSegment b = zoom(idNumber(2), 3, 8, "manual");
    auto cut = resolvedZoomSegmentOverlaps({a, b}, 0.08);
    ASSERT_EQ(cut[0].cameraPath.size(), 1u);
    EXPECT_EQ(cut[0].cameraPath[0].t, 2);
    TimelineZoomSegment c = zoom(idNumber(1), 1, 5, "manual");
    TimelineZoomSegment d = zoom(idNumber(2), 3, 8, "auto");
    // The segment now starts at 5 instead of 3, so the target at 4 is removed. The one at 6 has
    // only 1 s since the new start, which reduces its ease from 3 to 1. The limit must therefore
    // be worked out after the cut, not before.
    d.cameraPath = {target(1, 4, 2), target(2, 6, 3)};
    auto pushed = resolvedZoomSegmentOverlaps({c, d}, 0.08);
    ASSERT_EQ(pushed[1].cameraPath.size(), 1u);
    EXPECT_EQ(pushed[1].cameraPath[0].t, 6);
    EXPECT_EQ(pushed[1].cameraPath[0].easeDuration, 1);
}

TEST(TimelineProjectNormalizationRules, ZoomLaneReachesItsFixedPointInOnePass) {
    TimelineProject p = projectOf(20);
    // The changes follow from one another. The second segment is moved to 10–12 by the first, and
    // only then does it overlap the fourth, which begins at 11.95, by 0.05 s. All of this has to
    // be settled within one pass, or the next would change the lane again.
    p.zoomSegments = {zoom(idNumber(1), 0, 10, "manual"), zoom(idNumber(2), 2, 12, "auto"),
                      zoom(idNumber(3), 5, 6, "manual"), zoom(idNumber(4), 11.95, 14, "auto")};
    TimelineProject n = p.normalized(nullptr);
    EXPECT_EQ(n.normalized(nullptr).zoomSegments, n.zoomSegments);
    for (std::size_t i = 1; i < n.zoomSegments.size(); ++i)
        EXPECT_LE(n.zoomSegments[i - 1].end, n.zoomSegments[i].start);
}

// Each lane has its own limits, and the helpers are called directly, so a failure points at one
// lane and not at the whole pass.
TEST(TimelineProjectNormalizationRules, OtherLanes) {
    TimelineProject p = projectOf(10.05);

    TimelinePunch3DSegment punch;
    punch.start = 2;
    // 0.2 s is below this lane's own minimum of 0.6 s, which is built into the helper instead of
    // being passed in like the 0.1 and 0.08 further down.
    punch.end = 2.2;
    punch.perspective = 100;
    punch.lateralOffset = notANumber;
    auto stretched = normalizedPunch3DSegments({punch}, p)[0];
    EXPECT_EQ(stretched.end, 2.6);
    EXPECT_EQ(stretched.perspective, 400);
    EXPECT_EQ(stretched.lateralOffset, 0);
    punch.end = 2.6;
    // Two ramps of 0.5 s do not fit into 0.6 s, so both shrink to 0.3. The sum is checked with "at
    // most", without a margin: even rounding must not make the ramps longer than the segment.
    punch.entryDuration = 0.5;
    punch.exitDuration = 0.5;
    auto ramps = normalizedPunch3DSegments({punch}, p)[0];
    EXPECT_NEAR(ramps.entryDuration, 0.3, 1e-12);
    EXPECT_NEAR(ramps.exitDuration, 0.3, 1e-12);
    EXPECT_LE(ramps.entryDuration + ramps.exitDuration, ramps.end - ramps.start);

    TimelineAnnotation annotation;
    annotation.startTime = 10.0;
    annotation.endTime = 10.02;
    annotation.position = {notANumber, 2, TimelineAnnotationAnchor::center};
    // A minimum of 0.1 s would need an end at 10.1, past the project's 10.05. The start stays at
    // 10.0 and the annotation is left with 0.05 s, which is the end-only rule.
    auto a = normalizedAnnotations({annotation}, p, 0.1)[0];
    EXPECT_EQ(a.startTime, 10.0);
    EXPECT_EQ(a.endTime, 10.05);
    EXPECT_EQ(a.position.x, 0);
    EXPECT_EQ(a.position.y, 1);

    TimelineVisualAsset image;
    image.startTime = 1;
    image.endTime = 2;
    image.frame = {0.9, 0.5, 0.3, 0.01};
    // The frame is moved, not cut: x goes from 0.9 to 0.7 so that a width of 0.3 fits. The height
    // of 0.01 is raised to a minimum of 0.04.
    auto f = normalizedVisualAssets({image}, p)[0].frame;
    EXPECT_NEAR(f.x, 0.7, 1e-12);
    EXPECT_EQ(f.height, 0.04);

    // A weight has a lower bound of 0 but is not limited to 1, as 5 passes unchanged. Infinity
    // becomes 0 like any other value that is not finite.
    RecordedLane<TimelineActivityPoint> points{{idNumber(1), 1, 0.5, 0.5, -1, "click"},
                                               {idNumber(2), 2, 0.5, 0.5, 5, "click"},
                                               {idNumber(3), 3, 0.5, 0.5, infinite, "click"}};
    auto weights = normalizedActivityPoints(points, p);
    EXPECT_EQ(weights[0].weight, 0);
    EXPECT_EQ(weights[1].weight, 5);
    EXPECT_EQ(weights[2].weight, 0);

    TimelineWebcamLayoutSegment layout;
    layout.start = 1;
    layout.end = 2;
    layout.size = 3;
    layout.cornerRadius = -4;
    layout.transitionInDuration = 9;
    auto l = normalizedWebcamLayoutSegments({layout}, p, 0.08)[0];
    EXPECT_EQ(l.size, 1);
    EXPECT_EQ(l.cornerRadius, 0);
    // The limit of 2 s does not come from the segment's length, which is only 1 s here.
    EXPECT_EQ(l.transitionInDuration, 2);

    // Position and size are settled together: the height is cut from 2 to 1, which leaves only 0
    // for y, and x moves to 0.7 to make room for the width of 0.3.
    EXPECT_EQ(normalizedWatermarkFrame({0.9, -1, 0.3, 2}),
              (TimelineNormalizedRect{0.7, 0, 0.3, 1}));

    TimelineVisualAssetLibraryItem item;
    item.relativePath = "  assets/images/a.png ";
    item.pixelWidth = 0;
    item.importedAt = Date{notANumber};
    auto normalizedItem = normalizedVisualAssetLibraryItem(item);
    EXPECT_EQ(normalizedItem.relativePath, "assets/images/a.png");
    EXPECT_EQ(normalizedItem.pixelWidth, 1);
    EXPECT_EQ(normalizedItem.importedAt, Date{0});
}

// In a project without length the items are kept with an empty range at 0, not removed, and the
// minimum lengths of the lanes do not stretch them past the end.
TEST(TimelineProjectNormalizationRules, ZeroDurationCollapsesRangeLanes) {
    TimelineProject p = projectOf(0);
    p.cursorVisibilitySegments = {{idNumber(1), 2, 3, true}};
    p.subtitleSegments = {{idNumber(2), 2, 3, "hi"}};
    p.zoomSegments = {zoom(idNumber(3), 2, 3, "auto")};
    TimelineProject n = p.normalized(nullptr);
    EXPECT_EQ(n.cursorVisibilitySegments[0].start, 0);
    EXPECT_EQ(n.cursorVisibilitySegments[0].end, 0);
    EXPECT_EQ(n.subtitleSegments[0].end, 0);
    EXPECT_EQ(n.zoomSegments[0].end, 0);
}

TEST(TimelineProjectNormalizationRules, OverlappingClips) {
    TimelineProject p = projectOf(10);
    // The clips overlap by 0.00005 s, less than the tolerance of 0.0001, so times that differ by
    // rounding do not count as an overlap. An end at 1.2 does.
    p.trackClips = {clip(idNumber(1), "a", 0, 1.00005, 0, 1), clip(idNumber(2), "a", 1, 2, 1, 2)};
    EXPECT_FALSE(hasOverlappingClips(p, 0.0001));
    p.trackClips[0].end = 1.2;
    EXPECT_TRUE(hasOverlappingClips(p, 0.0001));
    // The times still overlap, but the clips are now on different tracks, and only clips on the
    // same track are compared.
    p.trackClips[1].trackID = "b";
    EXPECT_FALSE(hasOverlappingClips(p, 0.0001));
    EXPECT_EQ(clipsByTrack(p.trackClips).size(), 2u);
}

// ---- Idempotence, finiteness and sharing ---------------------------------------------------

// Builds random projects with items in every lane, times inside and outside the project,
// overlapping ranges, and numbers that are not finite.
class RandomProjectBuilder {
public:
    // All randomness comes from this one engine, so a seed printed by a failing test builds the
    // same project again with the same toolchain. The standard does not fix the output of its
    // distributions, so another standard library may build a different one. Adding or moving a
    // draw also changes whatever is drawn after it.
    explicit RandomProjectBuilder(std::uint64_t seed) : m_random(seed) {}

    // The order matters in a few places: the asset library is filled before the assets that refer
    // to it, detections come before the list of dismissed ids, and the selections come last
    // because they choose from the ids handed out so far.
    TimelineProject build() {
        TimelineProject p;
        // Repeating 20.0 gives a usable length three times in seven. With mostly broken durations
        // the lanes would collapse to 0 and test little.
        p.duration = pick({20.0, 20.0, 20.0, 0.05, 0.0, -3.0, notANumber});
        p.sourceDuration = pick({20.0, 12.0, 30.0, notANumber, -1.0});
        p.inPoint = time();
        p.outPoint = time();
        p.playhead = time();
        p.masterVolume = number(-1, 4);
        p.audioSettings.targetLUFS = number(-40, 0);
        p.audioSettings.eqLowGain = number(-20, 20);
        p.trackAudioSettings["mic"].compressorAmount = number(-1, 2);
        // Only the volume is varied, as these projects are normalised without a catalogue and the
        // names could not be checked.
        p.backgroundMusicSelection.volume = number(-1, 2);
        p.sourceAspectRatio = number(0, 20);
        p.outputAspectPreset =
            chance(0.5) ? TimelineOutputAspectPreset::custom : TimelineOutputAspectPreset::ratio1x1;
        if (chance(0.5)) p.customOutputAspectWidth = integer(-5, 30000);
        if (chance(0.5)) p.customOutputAspectHeight = integer(-5, 30000);
        // The preset is always custom and only the width is sometimes missing, so both outcomes
        // occur: staying custom and falling back to the source.
        p.exportSettings.resolutionPreset = TimelineExportResolutionPreset::custom;
        if (chance(0.5)) p.exportSettings.customWidth = integer(0, 9000);
        p.exportSettings.customHeight = integer(0, 9000);
        buildBackground(p.backgroundSettings);
        p.redactionSettings.intensity = number(-1, 2);
        p.redactionSettings.bleed = number(-1, 2);
        if (chance(0.5)) p.webcamPipSizeOverride = number(-1, 2);
        if (chance(0.5)) p.webcamPipPositionX = number(-3, 3);
        p.webcamPipStrokeWidth = number(-1, 1);
        p.webcamPipStrokeColor = color();
        p.webcamPipShadowOffsetX = number(-1, 1);
        p.greenScreenSettings.tolerance = number(-1, 2);
        p.greenScreenSettings.keyColor = color();
        p.webcamColorCorrectionSettings.saturation = number(-1, 3);
        p.webcamCrop = {number(-1, 1), number(-1, 1), number(-1, 1), number(-1, 1)};
        p.cursorSettings.cursorScale = number(0, 6);
        p.cursorSettings.ringColor = color();
        p.subtitleSettings.fontSize = number(0, 200);
        p.keyboardOverlaySettings.opacity = number(-1, 2);
        p.watermarkSettings.opacity = number(-1, 2);
        p.watermarkSettings.isEnabled = chance(0.5);
        if (chance(0.7)) p.watermarkSettings.imageAssetPath = pick<std::string>({" ", "wm.png "});
        p.watermarkSettings.frame = rect();

        buildClips(p);
        // The count is drawn once, in the loop's initialiser, and may be 0, so empty lanes are
        // covered too. The loops below work the same way.
        for (int i = count(6); i > 0; --i) p.zoomSegments.push_back(zoomSegment());
        for (int i = count(4); i > 0; --i)
            p.zoomKeyframes.push_back(
                {nextID(), time(), "auto", 1, rect(), TimelineInterpolation::linear});
        for (int i = count(4); i > 0; --i) {
            TimelinePunch3DSegment s;
            s.id = nextID();
            s.start = time();
            s.end = time();
            s.intensity = number(-1, 2);
            s.entryDuration = number(-1, 3);
            s.exitDuration = number(-1, 3);
            s.perspective = number(0, 5000);
            s.lateralOffset = number(-1, 1);
            p.punch3DSegments.push_back(s);
        }
        std::vector<TimelineActivityPoint> points;
        for (int i = count(8); i > 0; --i)
            points.push_back({nextID(), time(), number(-1, 2), number(-1, 2), number(-2, 5), "x"});
        p.activityPoints = RecordedLane<TimelineActivityPoint>(points);
        for (int i = count(4); i > 0; --i) {
            TimelineWebcamLayoutSegment s;
            s.id = nextID();
            s.start = time();
            s.end = time();
            s.size = number(-1, 2);
            s.positionX = number(-1, 2);
            s.cornerRadius = number(-5, 5);
            s.transitionOutDuration = number(-1, 4);
            p.webcamLayoutSegments.push_back(s);
        }
        for (int i = count(4); i > 0; --i)
            p.cursorVisibilitySegments.push_back({nextID(), time(), time(), chance(0.5)});
        for (int i = count(4); i > 0; --i) {
            TimelineAnnotation a;
            a.id = nextID();
            a.startTime = time();
            a.endTime = time();
            a.position = {number(-1, 2), number(-1, 2), TimelineAnnotationAnchor::center};
            p.annotations.push_back(a);
        }
        for (int i = count(3); i > 0; --i) {
            TimelineVisualAssetLibraryItem item;
            item.id = nextID();
            item.relativePath = pick<std::string>({"", " a.png", "b.svg "});
            item.pixelWidth = integer(-3, 3);
            item.importedAt = Date{pick({1.0, 5.0, 3.0, notANumber})};
            p.visualAssetLibrary.push_back(item);
        }
        for (int i = count(4); i > 0; --i) {
            TimelineVisualAsset asset;
            asset.id = nextID();
            // One asset in five, and every one when the library is empty, gets a new id that no
            // library item has. The others refer to an existing item, which the normalisation may
            // still change or drop.
            asset.assetID =
                p.visualAssetLibrary.empty() || chance(0.2)
                    ? nextID()
                    : p.visualAssetLibrary[integer(0, int(p.visualAssetLibrary.size()) - 1)].id;
            asset.startTime = time();
            asset.endTime = time();
            asset.frame = rect();
            p.visualAssets.push_back(asset);
        }
        for (int i = count(4); i > 0; --i)
            p.subtitleSegments.push_back({nextID(), time(), time(), text()});
        for (int i = count(4); i > 0; --i)
            p.transcriptWords.push_back({nextID(), time(), time(), text()});
        for (int i = count(4); i > 0; --i) {
            TimelineAutoEditSuggestion s;
            s.id = nextID();
            s.start = time();
            s.end = time();
            if (chance(0.5)) s.suggestedSpeed = number(-1, 20);
            if (chance(0.5)) s.suggestedRegion = rect();
            s.summary = text();
            s.reasons = {text(), text()};
            s.confidence = number(-1, 2);
            p.autoEditSuggestions.push_back(s);
        }
        for (int i = count(4); i > 0; --i) {
            TimelineRedactionDetection d;
            d.id = nextID();
            d.start = time();
            d.end = time();
            d.representativeTime = time();
            d.region = rect();
            d.summary = text();
            d.canonicalValue = text();
            d.samples = samples();
            d.confidence = number(-1, 2);
            p.redactionDetections.push_back(d);
            // About half of the detections are marked as dismissed. Some of these may themselves
            // be dropped, for instance for a blank text, and their entries must then go too.
            if (chance(0.5)) p.redactionSettings.dismissedDetectionIDs.push_back(d.id);
        }
        // This id belongs to no detection and has to be removed. The call is also unconditional,
        // so at least one id exists when `buildSelections` picks from the list, even if every lane
        // came out empty.
        p.redactionSettings.dismissedDetectionIDs.push_back(nextID());
        for (int i = count(4); i > 0; --i) {
            TimelineTextReplacementOverlay o;
            o.id = nextID();
            o.start = time();
            o.end = time();
            o.representativeTime = time();
            o.region = rect();
            if (chance(0.5)) o.lockedRegion = rect();
            o.sourceText = text();
            o.sampledStyle.fontSize = number(-1, 1);
            o.sampledStyle.textColor = color();
            if (chance(0.5)) o.styleOverrides.fontSize = number(-1, 1);
            if (chance(0.5)) o.styleOverrides.offsetY = number(-1, 1);
            o.samples = samples();
            p.textReplacementOverlays.push_back(o);
        }
        IDERecordedEventPayload event;
        event.t = time();
        event.type = "selection";
        p.ideEvents = {event};
        // Half of the time the signature is the event's own, computed before normalising;
        // otherwise it is one that matches no event and should be cleared.
        p.selectedIDEEventSignature =
            chance(0.5) ? event.selectionSignature() : std::string("1.000|nothing");
        buildSelections(p);
        return p;
    }

private:
    bool chance(double probability) { return std::bernoulli_distribution(probability)(m_random); }
    // Both bounds are included, and `lo` must not be greater than `hi`. Callers that index a list
    // therefore pass size - 1 and must not have an empty list.
    int integer(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_random); }
    int count(int most) { return integer(0, most); }
    // The list must not be empty. Calls with string literals name the type, since otherwise T
    // would be a character pointer and not a std::string.
    template <class T>
    T pick(std::initializer_list<T> values) {
        return *(values.begin() + integer(0, int(values.size()) - 1));
    }
    // Mostly ordinary numbers in lo…hi, sometimes NaN or an infinity.
    double number(double lo, double hi) {
        // About one number in twelve is not finite. Much more often, and few projects would keep
        // enough valid items to overlap, touch or be cut.
        if (chance(0.08)) return pick({notANumber, infinite, -infinite});
        return std::uniform_real_distribution<double>(lo, hi)(m_random);
    }
    // Times reach from -3 to 25 while the longest project has 20 s, so ranges fall before, across
    // and after it. Start and end are drawn independently, so many are swapped. The coarse branch
    // gives multiples of 0.5 from -1 to 12.
    double time() {
        // Coarse steps make ties and touching ranges common.
        if (chance(0.3)) return integer(-2, 24) * 0.5;
        return number(-3, 25);
    }
    TimelineRGBAColor color() {
        return {number(-1, 2), number(-1, 2), number(-1, 2), number(-1, 2)};
    }
    // Sizes go up to 5, above the largest zoom region width of 4, and positions leave the frame on
    // both sides.
    TimelineNormalizedRect rect() {
        return {number(-1, 2), number(-1, 2), number(-1, 5), number(-1, 5)};
    }
    // Two of the five texts are blank, which gets some items dropped, and two have white space
    // round them that has to be trimmed.
    std::string text() { return pick<std::string>({"", "  ", " word ", "\ttwo words\n", "x"}); }
    // Ids are built from the seeded engine and not from a system generator, so a seed repeats them
    // as well. Each one is remembered, whether or not its item survives, so later selections can
    // name items that are gone.
    Uuid nextID() {
        std::array<std::uint8_t, 16> bytes{};
        for (auto& b : bytes) b = std::uint8_t(integer(0, 255));
        Uuid id(bytes);
        m_ids.push_back(id);
        return id;
    }

    // The samples may be empty, out of order, outside the project or at equal times, which are the
    // cases that decide which sample a detection or overlay settles on.
    CowArray<TimelineRedactionSample> samples() {
        std::vector<TimelineRedactionSample> list;
        for (int i = count(4); i > 0; --i)
            list.push_back({time(), rect(), number(-1, 2), TimelineRedactionSampleSource::tracked});
        return CowArray<TimelineRedactionSample>(list);
    }

    void buildBackground(TimelineBackgroundSettings& b) {
        // Starts from the defaults so that the fields not drawn below have valid values.
        b = TimelineBackgroundSettings::defaultValue();
        b.wallpaperPresetID = pick<std::string>({"custom", "minimal-coral-blobs", "nope"});
        b.gradientAngle = number(-720, 720);
        // The tiny negative angle would practically never come out of a uniform draw, so it is put
        // in directly. It is the value that rounds up to a full 360 when a turn is added.
        b.shadowAngle = chance(0.2) ? -1e-20 : number(-720, 720);
        b.padding = number(-1, 1);
        b.cornerRadius = number(-1, 1);
        b.proceduralWallpaperSeed = number(0, 100);
        b.proceduralWallpaperAnimationSpeed = number(-1, 5);
        b.solidColor = color();
        // The default stops are removed first so that lists of none and of one stop occur. Up to
        // seven are added, more than the five that are kept, and up to six colours where four are
        // kept.
        b.gradientStops.clear();
        for (int i = count(7); i > 0; --i)
            b.gradientStops.push_back({nextID(), color(), number(-1, 2)});
        b.proceduralWallpaperColors.clear();
        for (int i = count(6); i > 0; --i) b.proceduralWallpaperColors.push_back(color());
    }

    void buildClips(TimelineProject& p) {
        p.tracks = {track("screencast", TimelineTrackKind::screencast),
                    track("mic", TimelineTrackKind::audio), track("zoom", TimelineTrackKind::zoom)};
        TimelineMediaItem item;
        item.relativePath = "assets/media/a.mov";
        // The library itself is copied unchanged, so a NaN here would make the project unequal
        // to itself; 0 stands for a length that is not known.
        item.duration = pick({25.0, 5.0, 0.0});
        p.mediaLibrary = {item};
        for (int i = count(6); i > 0; --i) {
            // The draws are arguments of a function call, whose order of evaluation the language
            // leaves open, so compilers may give the clip's fields different numbers for the same
            // seed. Inside braces the order is fixed from left to right.
            TimelineTrackClip c =
                clip(nextID(), pick<std::string>({"screencast", "mic", "zoom", "x"}), time(),
                     time(), time(), time());
            c.speed = number(0, 15);
            c.isHold = chance(0.2);
            if (chance(0.3))
                c.mediaRelativePath = pick<std::string>({"assets/media/a.mov", "vuz.mov"});
            if (chance(0.4) && !p.trackClips.empty()) {
                // Touching the previous clip, so that transitions can stand.
                c.trackID = p.trackClips.back().trackID;
                // Only the start is tied to the previous clip. The end remains the random one and
                // may lie before the start, in which case the normalisation swaps them and the
                // clips no longer touch.
                c.start = p.trackClips.back().end;
            }
            p.trackClips.push_back(c);
        }
        // Links each clip to the one stored before it, whether or not the two touch or share a
        // track, so both valid transitions and ones that must be dropped are made.
        for (std::size_t i = 1; i < p.trackClips.size(); ++i) {
            if (!chance(0.6)) continue;
            TimelineClipTransition t;
            t.id = nextID();
            t.trackID = p.trackClips[i].trackID;
            t.leadingClipID = p.trackClips[i - 1].id;
            t.trailingClipID = p.trackClips[i].id;
            t.duration = number(-1, 8);
            t.intensity = number(-1, 2);
            t.color = color();
            t.soundVolume = number(-1, 2);
            p.clipTransitions.push_back(t);
        }
        if (chance(0.6)) {
            TimelineBoundaryTransition b;
            // The wrong edge for an intro, so every project with this transition also checks that
            // the edge is corrected.
            b.edge = TimelineBoundaryTransitionEdge::outro;
            b.duration = number(-1, 10);
            b.intensity = number(-1, 2);
            b.color = color();
            p.introTransition = b;
        }
    }

    TimelineZoomSegment zoomSegment() {
        TimelineZoomSegment s =
            zoom(nextID(), time(), time(), pick<std::string>({"auto", "manual"}));
        // The provenance is drawn independently of the source, so the two disagree in some
        // segments, and some are marked as user-edited.
        if (chance(0.4))
            s.generationProvenance = TimelineZoomGenerationProvenance{
                chance(0.5) ? TimelineZoomGenerationKind::manual
                            : TimelineZoomGenerationKind::automatic,
                std::nullopt, std::nullopt, std::nullopt, chance(0.4)};
        s.region = rect();
        if (chance(0.5)) s.manualCenterX = number(-1, 2);
        for (int i = count(4); i > 0; --i) {
            std::optional<double> ease;
            // About three targets in ten have no ease. Those are moved later when one is filled
            // in, and since the ease is then present, the next pass must not move them again.
            if (chance(0.7)) ease = number(-1, 3);
            s.cameraPath.push_back({nextID(), time(), rect(), ease, std::nullopt});
        }
        return s;
    }

    void buildSelections(TimelineProject& p) {
        // The id may belong to an item of any kind, so a selection often names something from
        // another lane and has to be cleared. The list must not be empty, which `build` sees to.
        auto someID = [&]() { return m_ids[integer(0, int(m_ids.size()) - 1)]; };
        p.selectedClipID = someID();
        p.selectedClipTransitionID = someID();
        p.selectedZoomSegmentID = someID();
        p.selectedPunch3DSegmentID = someID();
        p.selectedAnnotationID = someID();
        p.selectedVisualAssetID = someID();
        p.selectedSubtitleSegmentID = someID();
        p.selectedAutoEditSuggestionID = someID();
        p.selectedRedactionDetectionID = someID();
        p.selectedTextReplacementOverlayID = someID();
        p.selectedWebcamLayoutSegmentID = someID();
        p.selectedCursorVisibilitySegmentID = someID();
        // Equal items collapse in the set, so fewer than the drawn number may be selected.
        for (int i = count(10); i > 0; --i) {
            Uuid id = someID();
            // The draw has 13 outcomes, and the last one lands in the default branch. A new case
            // needs a higher upper bound here, or the default would no longer be reached.
            switch (integer(0, 12)) {
                case 0:
                    p.selectedTimelineItems.insert(TimelineSelectionItem::clip(id));
                    break;
                case 1:
                    p.selectedTimelineItems.insert(TimelineSelectionItem::clipTransition(id));
                    break;
                case 2:
                    p.selectedTimelineItems.insert(TimelineSelectionItem::boundaryTransition(
                        chance(0.5) ? TimelineBoundaryTransitionEdge::intro
                                    : TimelineBoundaryTransitionEdge::outro));
                    break;
                case 3:
                    p.selectedTimelineItems.insert(TimelineSelectionItem::zoomSegment(id));
                    break;
                case 4:
                    p.selectedTimelineItems.insert(TimelineSelectionItem::punch3DSegment(id));
                    break;
                case 5:
                    p.selectedTimelineItems.insert(TimelineSelectionItem::annotation(id));
                    break;
                case 6:
                    p.selectedTimelineItems.insert(TimelineSelectionItem::visualAsset(id));
                    break;
                case 7:
                    p.selectedTimelineItems.insert(TimelineSelectionItem::subtitleSegment(id));
                    break;
                case 8:
                    p.selectedTimelineItems.insert(TimelineSelectionItem::redactionDetection(id));
                    break;
                case 9:
                    p.selectedTimelineItems.insert(
                        TimelineSelectionItem::textReplacementOverlay(id));
                    break;
                case 10:
                    p.selectedTimelineItems.insert(TimelineSelectionItem::webcamLayoutSegment(id));
                    break;
                case 11:
                    p.selectedTimelineItems.insert(
                        TimelineSelectionItem::cursorVisibilitySegment(id));
                    break;
                default:
                    // Gaps are kept as selected, times and all; the timeline only makes finite
                    // ones.
                    p.selectedTimelineItems.insert(TimelineSelectionItem::gap(
                        {TimelineGapLane::clip, {}, integer(0, 40) * 0.5, integer(0, 40) * 0.5}));
            }
        }
    }

    std::mt19937_64 m_random;
    std::vector<Uuid> m_ids;
};

// Every number the normalisation is responsible for, as the session file would hold it.
JSON normalizedFieldsJSON(const TimelineProject& p) {
    JSON j = JSON::array();
    // The fields are listed by hand. A number added to the project has to be added here too, or
    // the check for finite values will not see it. The media library is left out, since the pass
    // copies it unchanged.
    j.push_back({p.sourceDuration, p.duration, p.inPoint, p.outPoint, p.playhead, p.masterVolume,
                 p.sourceAspectRatio, p.webcamPipStrokeWidth, p.webcamPipShadowOffsetX});
    j.push_back(encodeJSON(p.audioSettings));
    j.push_back(encodeJSON(p.trackAudioSettings));
    j.push_back(encodeJSON(p.backgroundMusicSelection));
    j.push_back(encodeJSON(p.backgroundSettings));
    j.push_back(encodeJSON(p.redactionSettings));
    j.push_back(encodeJSON(p.webcamPipSizeOverride));
    j.push_back(encodeJSON(p.webcamPipPositionX));
    j.push_back(encodeJSON(p.webcamPipStrokeColor));
    j.push_back(encodeJSON(p.greenScreenSettings));
    j.push_back(encodeJSON(p.webcamColorCorrectionSettings));
    j.push_back(encodeJSON(p.webcamCrop));
    j.push_back(encodeJSON(p.trackClips));
    j.push_back(encodeJSON(p.clipTransitions));
    j.push_back(encodeJSON(p.introTransition));
    j.push_back(encodeJSON(p.zoomSegments));
    j.push_back(encodeJSON(p.zoomKeyframes));
    j.push_back(encodeJSON(p.punch3DSegments));
    j.push_back(encodeJSON(p.activityPoints));
    j.push_back(encodeJSON(p.cursorSettings));
    j.push_back(encodeJSON(p.cursorVisibilitySegments));
    j.push_back(encodeJSON(p.annotations));
    j.push_back(encodeJSON(p.visualAssetLibrary));
    j.push_back(encodeJSON(p.visualAssets));
    j.push_back(encodeJSON(p.subtitleSegments));
    j.push_back(encodeJSON(p.transcriptWords));
    j.push_back(encodeJSON(p.autoEditSuggestions));
    j.push_back(encodeJSON(p.redactionDetections));
    j.push_back(encodeJSON(p.textReplacementOverlays));
    j.push_back(encodeJSON(p.subtitleSettings));
    j.push_back(encodeJSON(p.keyboardOverlaySettings));
    j.push_back(encodeJSON(p.watermarkSettings));
    j.push_back(encodeJSON(p.webcamLayoutSegments));
    return j;
}

// The comparisons also catch a NaN that survives, as it would be unequal to itself. The first
// failing seed ends the test, and its number is printed so that the project can be built again.
TEST(TimelineProjectNormalizationProperties, NormalisingTwiceChangesNothing) {
    for (std::uint64_t seed = 1; seed <= 300; ++seed) {
        TimelineProject p = RandomProjectBuilder(seed).build();
        TimelineProject once = p.normalized(nullptr);
        TimelineProject twice = once.normalized(nullptr);
        // Field by field first, so that a failure names the lane.
        ASSERT_EQ(twice.trackClips, once.trackClips) << "seed " << seed;
        ASSERT_EQ(twice.zoomSegments, once.zoomSegments) << "seed " << seed;
        ASSERT_EQ(twice.punch3DSegments, once.punch3DSegments) << "seed " << seed;
        ASSERT_EQ(twice.redactionDetections, once.redactionDetections) << "seed " << seed;
        ASSERT_EQ(twice.textReplacementOverlays, once.textReplacementOverlays) << "seed " << seed;
        ASSERT_EQ(twice.backgroundSettings, once.backgroundSettings) << "seed " << seed;
        ASSERT_EQ(twice.selectedTimelineItems, once.selectedTimelineItems) << "seed " << seed;
        // The whole projects are compared last to catch fields that the lines above do not name,
        // and the message lists what differs.
        ASSERT_EQ(twice, once) << "seed " << seed << projectDifferences(once, twice);
        // Needed beside the comparisons because an infinity equals itself and would pass them.
        ASSERT_TRUE(allFinite(normalizedFieldsJSON(once))) << "seed " << seed;
        for (std::size_t i = 1; i < once.zoomSegments.size(); ++i)
            ASSERT_LE(once.zoomSegments[i - 1].end, once.zoomSegments[i].start) << "seed " << seed;
    }
}

TEST(TimelineProjectNormalizationProperties, RecordedLanesAreSharedWhenNothingChanges) {
    // The random project only fills the remaining fields. The lanes under test are replaced below
    // with known contents.
    TimelineProject p = RandomProjectBuilder(7).build().normalized(nullptr);
    std::vector<TimelineActivityPoint> points;
    std::vector<TimelineCursorSample> cursor;
    for (int i = 0; i < 1000; ++i) {
        points.push_back({idNumber(1), i * 0.01, 0.5, 0.5, 1, "click"});
        cursor.push_back({i * 0.01, 0.5, 0.5});
    }
    p.activityPoints = RecordedLane<TimelineActivityPoint>(points);
    p.cursorSamples = RecordedLane<TimelineCursorSample>(cursor);
    TimelineRedactionDetection d;
    d.id = idNumber(9);
    d.start = 1;
    d.end = 2;
    d.representativeTime = 1.5;
    d.summary = "Key";
    d.samples = {{1.5, {0.1, 0.1, 0.1, 0.1}, 1, TimelineRedactionSampleSource::anchor}};
    p.redactionDetections = {d};
    // This pass may still change things, since the length of the seeded project is random and
    // times up to 9.99 s could be clamped. Only the following pass, on a project already
    // normalised, has to leave the storage shared.
    p = p.normalized(nullptr);

    TimelineProject n = p.normalized(nullptr);
    EXPECT_TRUE(n.activityPoints.sharesStorageWith(p.activityPoints));
    EXPECT_TRUE(n.cursorSamples.sharesStorageWith(p.cursorSamples));
    EXPECT_TRUE(n.ideEvents.sharesStorageWith(p.ideEvents));
    EXPECT_TRUE(
        n.redactionDetections[0].samples.sharesStorageWith(p.redactionDetections[0].samples));

    // A point out of order is copied and sorted; the caller's lane is left as it was.
    points[10].t = 50;
    p.activityPoints = RecordedLane<TimelineActivityPoint>(points);
    n = p.normalized(nullptr);
    EXPECT_FALSE(n.activityPoints.sharesStorageWith(p.activityPoints));
    EXPECT_EQ(p.activityPoints[10].t, 50);
    // The comparison accepts equal times, so points that were clamped to the same time still count
    // as sorted.
    EXPECT_TRUE(std::is_sorted(n.activityPoints.begin(), n.activityPoints.end(),
                               [](const auto& a, const auto& b) { return a.t < b.t; }));
}

TEST(TimelineProjectNormalizationProperties, AnActivityLaneIsKeptOnlyWhenEveryPointIsInRange) {
    TimelineProject p;
    p.duration = 10;
    // The rows are built from this value, so it is asserted first: with another length, "at the
    // bounds" and "past the end" would test something else.
    const double D = clampingDuration(p);
    ASSERT_EQ(D, 10);
    struct Row {
        const char* name;
        TimelineActivityPoint point;
        TimelineActivityPoint normalized;
    };
    const TimelineActivityPoint in{idNumber(5), 1, 0.5, 0.5, 2, "click"};
    // Copies the valid point and applies one change to it, so each row differs from it only in
    // what its name says.
    const auto with = [&](auto change) {
        TimelineActivityPoint point = in;
        change(point);
        return point;
    };
    // Each row gives a point and what it must become. Time, position and weight at their bounds
    // are still in range, so that row expects no change, while a step beyond any of them must be
    // corrected.
    const Row rows[] = {
        {"in range", in, in},
        {"at the bounds", with([&](auto& q) { q = {q.id, D, 0, 1, 0, q.source}; }),
         with([&](auto& q) { q = {q.id, D, 0, 1, 0, q.source}; })},
        {"past the end", with([&](auto& q) { q.t = D + 1; }), with([&](auto& q) { q.t = D; })},
        {"time not a number", with([&](auto& q) { q.t = notANumber; }),
         with([&](auto& q) { q.t = 0; })},
        {"left of the frame", with([&](auto& q) { q.x = -0.1; }), with([&](auto& q) { q.x = 0; })},
        {"below the frame", with([&](auto& q) { q.y = 1.5; }), with([&](auto& q) { q.y = 1; })},
        {"weight not a number", with([&](auto& q) { q.weight = notANumber; }),
         with([&](auto& q) { q.weight = 0; })},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The point last of several in range, so a scan that stops early misses it.
        std::vector<TimelineActivityPoint> points(50, in);
        points.back() = row.point;
        const RecordedLane<TimelineActivityPoint> lane(points);
        const auto normalized = normalizedActivityPoints(lane, p);
        // Storage is expected to be shared exactly when the row's point is its own normalised
        // form. For the NaN rows the two sides are unequal, so a copy is expected.
        EXPECT_EQ(normalized.sharesStorageWith(lane), row.point == row.normalized);
        // The changed point is still last, even when its time became 0 and the 49 before it are at
        // 1. This helper therefore clamps without sorting; the sorted order seen in the test above
        // comes from the whole pass.
        EXPECT_EQ(normalized[49], row.normalized);
    }
}

// Both lengths are unusable here, so nothing can be clamped to them, and every time has to come
// out as a plain 0 instead of taking over the NaN or infinity.
TEST(TimelineProjectNormalizationProperties, NothingNotFiniteSurvives) {
    TimelineProject p = projectOf(notANumber);
    p.sourceDuration = infinite;
    p.inPoint = notANumber;
    p.playhead = notANumber;
    p.trackClips = {clip(idNumber(1), "s", notANumber, infinite, notANumber, -infinite)};
    p.trackClips[0].speed = notANumber;
    p.zoomKeyframes = {
        {idNumber(2), notANumber, "auto", 1, {notANumber, notANumber, notANumber, notANumber}}};
    TimelineProject n = p.normalized(nullptr);
    EXPECT_EQ(n.duration, 0);
    EXPECT_EQ(n.sourceDuration, 0);
    // The speed becomes 1 even though the project has no length. A finite speed out of range is
    // left alone in that case, but one that is not a number is replaced.
    EXPECT_EQ(n.trackClips[0].speed, 1);
    EXPECT_EQ(n.zoomKeyframes[0].t, 0);
    EXPECT_TRUE(allFinite(normalizedFieldsJSON(n)));
}

}  // namespace
}  // namespace vexelo
