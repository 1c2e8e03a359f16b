/*
 * Builds the starting project for a fresh recording, tells whether a selected item exists in a
 * project, and manages how the project's lists are stored. makeNewRecordingProject copies the
 * recorded values and fills in defaults, taking the export rate from nearestExportFPS. The storage
 * functions work on copies of a project: shareListsEqualTo lets equal lists share storage, and
 * packChangedListsAgainst packs the lists that differ against an earlier copy.
 * releaseUnpackedLists and unpackLists then act on the same packable lists within one project.
 */
#include "Vexelo/Model/TimelineProject.h"

#include <algorithm>
#include <cstdlib>

namespace vexelo {

// Defaulted here, so the code for copying, comparing and destroying a project is compiled in this
// file and not wherever the header is included. The noexcept moves let std::vector move projects
// instead of copying them when it grows.
TimelineProject::TimelineProject() = default;
TimelineProject::TimelineProject(const TimelineProject&) = default;
TimelineProject::TimelineProject(TimelineProject&&) noexcept = default;
TimelineProject& TimelineProject::operator=(const TimelineProject&) = default;
TimelineProject& TimelineProject::operator=(TimelineProject&&) noexcept = default;
TimelineProject::~TimelineProject() = default;
bool TimelineProject::operator==(const TimelineProject&) const = default;

TimelineRecordingImportValues::TimelineRecordingImportValues() = default;
TimelineRecordingImportValues::TimelineRecordingImportValues(const TimelineRecordingImportValues&) =
    default;
TimelineRecordingImportValues::TimelineRecordingImportValues(
    TimelineRecordingImportValues&&) noexcept = default;
TimelineRecordingImportValues& TimelineRecordingImportValues::operator=(
    const TimelineRecordingImportValues&) = default;
TimelineRecordingImportValues& TimelineRecordingImportValues::operator=(
    TimelineRecordingImportValues&&) noexcept = default;
TimelineRecordingImportValues::~TimelineRecordingImportValues() = default;

TimelineExportFPS nearestExportFPS(int recordedFrameRate) {
    // The floor of 1 keeps the subtractions below from overflowing on a very negative rate. Zero
    // and negative rates end at 24.
    int g = recordedFrameRate < 2 ? 1 : recordedFrameRate;
    int base;
    if (recordedFrameRate <= 24)
        base = 24;
    else if (recordedFrameRate > 30)
        base = 30;
    else
        base = (30 - g) < (g - 24) ? 30 : 24;
    // Ties go to the lower rate, here and in the choice above: 27 gives 24 and 28 gives 30, while
    // 45 stays at 30 and 46 moves to 60. Higher rates such as 120 also give 60.
    if (std::abs(60 - g) < std::abs(base - g)) return TimelineExportFPS::fps60;
    return base == 24 ? TimelineExportFPS::fps24 : TimelineExportFPS::fps30;
}

TimelineProject makeNewRecordingProject(const TimelineRecordingImportValues& recorded) {
    TimelineProject p;
    p.packageURL = recorded.packageURL;
    p.mediaURL = recorded.mediaURL;
    p.sidecarURL = recorded.sidecarURL;
    p.mediaLibrary = recorded.mediaLibrary;
    p.tracks = recorded.tracks;
    // The source length, the duration and the out point start equal and the in point is 0, so the
    // new project spans the whole recording.
    p.sourceDuration = recorded.duration;
    p.duration = recorded.duration;
    p.outPoint = recorded.duration;
    p.inPoint = 0;
    p.playhead = 0;
    p.trackClips = recorded.trackClips;
    p.zoomKeyframes = recorded.zoomKeyframes;
    p.zoomSegments = recorded.zoomSegments;
    p.activityPoints = recorded.activityPoints;
    p.webcamPresentationSegments = recorded.webcamPresentationSegments;
    p.webcamStyleKeyframes = recorded.webcamStyleKeyframes;
    p.keystrokeEvents = recorded.keystrokeEvents;
    p.contextEvents = recorded.contextEvents;
    p.ideEvents = recorded.ideEvents;
    p.browserEvents = recorded.browserEvents;
    p.agentEvents = recorded.agentEvents;
    p.agentClockOffset = recorded.agentClockOffset.value_or(0);

    p.masterVolume = 1.0;
    p.audioSettings = TimelineAudioSettings::defaultValue();
    p.backgroundMusicSelection = {recorded.defaultMusicStyleID, std::nullopt, 0.18};
    p.soundEffectsSettings = SoundEffectsSettings::defaultValue();

    // Sides below 1 are refused before the division, and 16:9 stands in for them or for a missing
    // size. Only the lower bound is applied here; outputAspectRatio limits the ratio to 10 when it
    // is read.
    if (recorded.pixelSize && recorded.pixelSize->width >= 1 && recorded.pixelSize->height >= 1)
        p.sourceAspectRatio = std::max(0.1, recorded.pixelSize->width / recorded.pixelSize->height);
    else
        p.sourceAspectRatio = 16.0 / 9.0;
    p.outputAspectPreset = TimelineOutputAspectPreset::source;
    p.exportSettings = TimelineExportSettings::defaultValue();
    // Must follow the defaults, which would overwrite the rate. The cursor and zoom settings below
    // depend on the same order.
    p.exportSettings.fps = nearestExportFPS(recorded.frameRate);
    p.backgroundSettings = TimelineBackgroundSettings::defaultValue();
    p.redactionSettings = TimelineRedactionSettings::defaultValue();

    // The first keyframe's look becomes the override for the project. Without keyframes the
    // overrides keep the values they were constructed with.
    if (!recorded.webcamStyleKeyframes.empty()) {
        const TimelineWebcamStyleKeyframe& first = recorded.webcamStyleKeyframes.front();
        p.webcamPipSizeOverride = first.size;
        p.webcamPipShapeOverride = first.shape;
        p.webcamPipCornerRadiusOverride = first.cornerRadius;
        p.webcamPipPositionX = first.positionX;
        p.webcamPipPositionY = first.positionY;
    }
    p.webcamPipStrokeEnabled = true;
    p.webcamPipStrokeWidth = 1.0 / 220;
    p.webcamPipStrokeOpacity = 0.9;
    p.webcamPipStrokeColor = {0.761, 0.906, 0.851, 1.0};
    p.webcamPipShadowEnabled = true;
    p.webcamPipShadowRadius = 8.0 / 220;
    p.webcamPipShadowOpacity = 0.35;
    p.webcamPipShadowOffsetX = 0;
    p.webcamPipShadowOffsetY = 0;
    p.webcamBackgroundMode = TimelineWebcamBackgroundMode::normal;
    p.webcamMatteMethod = TimelineWebcamMatteMethod::personSegmentation;
    p.greenScreenSettings = TimelineGreenScreenSettings::defaultValue();
    p.webcamColorCorrectionSettings = TimelineWebcamColorCorrectionSettings::defaultValue();
    p.webcamCrop = TimelineWebcamCropInsets{};

    bool synthetic = recorded.cursorCaptureMode == CursorCaptureMode::syntheticOverlay;
    // Any capture mode other than the synthetic overlay counts as having the cursor in the picture
    // already.
    p.sourceVideoHasBakedCursor = !synthetic;
    p.cursorSettings = TimelineCursorSettings::defaultValue();
    // With synthetic capture and the cursor off both flags are false, so a cursor is neither in
    // the picture nor drawn over it.
    p.cursorSettings.syntheticCursorEnabled = synthetic && recorded.cursorEnabled == true;
    if (p.cursorSettings.syntheticCursorEnabled) {
        bool hasBeat = std::any_of(
            recorded.agentEvents.begin(), recorded.agentEvents.end(),
            [](const AgentSessionEvent& e) { return e.kind == AgentSessionEventKind::beat; });
        // One beat among the agent events is enough; when no cursor is drawn they are not
        // searched.
        if (hasBeat) {
            p.cursorSettings.hideWhenIdle = true;
            p.cursorSettings.idleTimeout = 0.75;
        }
    }
    p.zoomSettings = TimelineZoomSettings{};
    p.zoomSettings.transitionDuration = 0.45;
    p.cursorSamples = recorded.cursorSamples;
    p.clickEvents = recorded.clickEvents;
    p.scrollEvents = recorded.scrollEvents;

    p.annotations = recorded.derivedAnnotations;
    p.annotationDefaultPresets = TimelineAnnotationDefaultPresets::defaultValue();
    p.subtitleSettings = SubtitleStyleSettings::defaultValue();
    p.keyboardOverlaySettings = TimelineKeyboardOverlaySettings::defaultValue();
    p.watermarkSettings = TimelineWatermarkSettings::defaultValue();
    p.redactionsLaneCollapsed = false;
    p.overlaysLaneCollapsed = false;
    p.rippleOnSpeedChange = true;
    p.revision = 0;
    return p;
}

namespace {

// A result of indexOfStored counts as a hit only below size(), so an empty lane contains nothing.
// The requires test is settled at compile time for each lane type, and the lambda inside it is
// never run.
template <class Lane>
bool laneContainsID(const Lane& lane, const Uuid& id) {
    // A piece-table lane is searched in its arrays, without copying each item out.
    if constexpr (requires { lane.indexOfStored([](const auto&) { return true; }); })
        return lane.indexOfStored([&](const auto& item) { return item.id == id; }) < lane.size();
    else
        return std::any_of(lane.begin(), lane.end(),
                           [&](const auto& item) { return item.id == id; });
}

}  // namespace

// Storage is checked first, which spares comparing the items of lists that are already shared. The
// assignment puts in an equal list, so the project's value stays the same. A list not named in the
// .def file is left as it is.
void TimelineProject::shareListsEqualTo(const TimelineProject& other) {
#define VEXELO_PROJECT_LIST(member) \
    if (!member.sharesStorageWith(other.member) && member == other.member) member = other.member;
#include "Vexelo/Model/TimelineProjectLists.def"
#undef VEXELO_PROJECT_LIST
}

namespace {

// A list the change replaced packs against the one it replaced, packed first when it was not.
template <class List>
void packListAgainst(List& list, List& before) {
    // A list that still shares storage has no difference to pack. Otherwise `before` has to be
    // packed first, because `list` is packed relative to it; nullptr packs `before` with no
    // earlier list to refer to.
    if (!list.sharesStorageWith(before)) {
        if (!before.isPacked()) before.keepPacked(nullptr);
        list.keepPacked(&before);
    }
    // Done in both cases, and only for `before`: the unpacked form of `list` is left to
    // releaseUnpackedLists.
    before.releaseUnpacked();
}

}  // namespace

// The lists whose items have CowPacking: those a ripple cut re-times, and the presets, which
// grow long without times. The others are held whole.
#define VEXELO_PACKABLE_LISTS(X)  \
    X(browserEvents)              \
    X(trackClips)                 \
    X(annotationPresets)          \
    X(zoomKeyframes)              \
    X(webcamPresentationSegments) \
    X(webcamStyleKeyframes)       \
    X(autoEditSuggestions)

// Changes how `before` is stored as well, so it cannot be const. This function and the two below
// expand one macro list, so a list added there is packed, released and unpacked together.
void TimelineProject::packChangedListsAgainst(TimelineProject& before) {
#define VEXELO_PACK(member) packListAgainst(member, before.member);
    VEXELO_PACKABLE_LISTS(VEXELO_PACK)
#undef VEXELO_PACK
}

void TimelineProject::releaseUnpackedLists() {
#define VEXELO_RELEASE(member) member.releaseUnpacked();
    VEXELO_PACKABLE_LISTS(VEXELO_RELEASE)
#undef VEXELO_RELEASE
}

void TimelineProject::unpackLists() const {
#define VEXELO_UNPACK(member) member.unpackNow();
    VEXELO_PACKABLE_LISTS(VEXELO_UNPACK)
#undef VEXELO_UNPACK
}

#undef VEXELO_PACKABLE_LISTS

bool TimelineProject::containsSelectionItem(const TimelineSelectionItem& item) const {
    using I = TimelineSelectionItem;
    const auto& v = item.value;
    // The numbers must follow the order of the alternatives in TimelineSelectionItem: std::get
    // throws std::bad_variant_access when the type named in a case is not the one held.
    switch (item.casePosition()) {
        case 0:
            return laneContainsID(trackClips, std::get<I::Clip>(v).value);
        case 1:
            return laneContainsID(clipTransitions, std::get<I::ClipTransition>(v).value);
        // A boundary transition is found by its edge, not by an ID, and an edge other than intro
        // is read as outro.
        case 2:
            return std::get<I::BoundaryTransition>(v).value == TimelineBoundaryTransitionEdge::intro
                       ? introTransition.has_value()
                       : outroTransition.has_value();
        case 3:
            return laneContainsID(zoomSegments, std::get<I::ZoomSegment>(v).value);
        case 4:
            return laneContainsID(punch3DSegments, std::get<I::Punch3DSegment>(v).value);
        case 5:
            return laneContainsID(annotations, std::get<I::Annotation>(v).value);
        case 6:
            return laneContainsID(visualAssets, std::get<I::VisualAsset>(v).value);
        case 7:
            return laneContainsID(subtitleSegments, std::get<I::SubtitleSegment>(v).value);
        case 8:
            return laneContainsID(redactionDetections, std::get<I::RedactionDetection>(v).value);
        case 9:
            return laneContainsID(textReplacementOverlays,
                                  std::get<I::TextReplacementOverlay>(v).value);
        case 10:
            return laneContainsID(webcamLayoutSegments, std::get<I::WebcamLayoutSegment>(v).value);
        case 11:
            return laneContainsID(cursorVisibilitySegments,
                                  std::get<I::CursorVisibilitySegment>(v).value);
        default:
            // Positions past 11 arrive here without a lookup, so a new kind of item counts as
            // present until it gets its own case.
            return true;  // a gap
    }
}

}  // namespace vexelo
