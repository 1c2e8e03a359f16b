/*
 * Works out what the Info tab shows from the project and turns the speed card's input into store
 * edits. The rows, the part for the selected clip and the speed lookups are read afresh from the
 * project passed in, and the pointers handed back point into it, so they are to be used before the
 * project changes. Slider positions pass through a log10 scale in both directions, while presets
 * give their speed directly; both end in applyClipSpeed.
 */
#include "Vexelo/Editor/Features/Info/ClipInfoInspector.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "Vexelo/Editor/Inspector/InspectorValueText.h"
#include "Vexelo/Editor/Playback/PlaybackClipRules.h"
#include "Vexelo/Editor/Timeline/TimelineLaneMetrics.h"
#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {

namespace {

// Decides which tracks' clips get a part in clipInfoPart(); a clip on any other kind of track
// shows nothing under the card.
bool hasClipSpeed(TimelineTrackKind kind) {
    return kind == TimelineTrackKind::screencast || kind == TimelineTrackKind::webcam ||
           kind == TimelineTrackKind::audio;
}

}  // namespace

// Null when every entry has a relative path; otherwise the result points into the project's own
// library.
const TimelineMediaItem* primaryMediaItem(const TimelineProject& project) {
    for (const TimelineMediaItem& item : project.mediaLibrary)
        if (!item.relativePath) return &item;
    return nullptr;
}

std::string recordingFrameRateText(double frameRate) {
    // Past 2^53 a double no longer counts whole frames, and no recording gets near it.
    constexpr double largest = 9007199254740992.0;
    // Checked before rounding, because NaN and infinity have no whole number to round to. A rate
    // of 29.97 passes and reads "30 fps".
    if (!std::isfinite(frameRate) || std::fabs(frameRate) >= largest) return "Unknown";
    return fmt::format("{} fps", inspectorRoundedInteger(frameRate));
}

// Duration, Camera and Cursor are present even when both pointers are null, so the result is never
// empty.
std::vector<RecordingDetailRow> recordingDetailsRows(const TimelineProject& project,
                                                     const TimelineMediaItem* primary,
                                                     const TimelineMediaCaptureMetadata* capture) {
    std::vector<RecordingDetailRow> rows;
    if (primary) rows.push_back({"Name", primary->displayName});
    rows.push_back({"Duration", formatPlayheadTime(project.sourceDuration)});
    if (capture) {
        rows.push_back(
            {"Resolution", fmt::format("{} \u00D7 {}", capture->width, capture->height)});
        // A missing rate leaves the row out, while a rate that is there but cannot be counted
        // still gets a row reading "Unknown".
        if (capture->frameRate)
            rows.push_back({"Frame Rate", recordingFrameRateText(*capture->frameRate)});
        if (capture->sourceType && !capture->sourceType->empty())
            rows.push_back({"Source", *capture->sourceType});
    }
    // A camera track that holds no picture is no camera recording.
    const bool camera =
        std::any_of(project.tracks.begin(), project.tracks.end(), [&](const auto& t) {
            // Either sign is enough: the track's own content flag, or at least one clip that names
            // the track.
            return t.kind == TimelineTrackKind::webcam &&
                   (t.hasContent ||
                    std::any_of(project.trackClips.begin(), project.trackClips.end(),
                                [&](const TimelineTrackClip& c) { return c.trackID == t.id; }));
        });
    rows.push_back({"Camera", camera ? "Included" : "Not recorded"});
    rows.push_back({"Cursor", project.sourceVideoHasBakedCursor ? "Baked into recording"
                                                                : "Captured separately"});
    return rows;
}

// Any kind but none comes with both pointers set, which lets the view dereference them unchecked.
// A selected id that matches no clip, or a clip whose track is gone, gives none.
ClipInfoPart clipInfoPart(const TimelineProject& project) {
    if (!project.selectedClipID) return {};
    const auto clip = std::find_if(project.trackClips.begin(), project.trackClips.end(),
                                   [&](const auto& c) { return c.id == *project.selectedClipID; });
    if (clip == project.trackClips.end()) return {};
    const auto track = std::find_if(project.tracks.begin(), project.tracks.end(),
                                    [&](const auto& t) { return t.id == clip->trackID; });
    // Tested before isHold, so a frame hold on a track without clip speed gets no note either.
    if (track == project.tracks.end() || !hasClipSpeed(track->kind)) return {};
    return {clip->isHold ? ClipInfoPartKind::frameHoldNote : ClipInfoPartKind::speedCard, &*clip,
            &*track};
}

// Equal ratios become equal distances: 2x gives about 0.301 and 0.5x about -0.301. The guard keeps
// out zero and negative speeds, whose logarithm is infinite or NaN. The result is not clamped to
// the slider's range.
double clipSpeedSliderValue(double speed) {
    if (!std::isfinite(speed) || speed <= 0) return 0;
    return std::log10(speed);
}

// The inverse of clipSpeedSliderValue(). A value of 0 gives exactly 1, which the card's reset
// relies on.
double clipSpeedFromSliderValue(double value) {
    return std::pow(10.0, value);
}

std::string clipSpeedValueText(double speed) {
    if (speed == 1.0) return "1x";
    if (!std::isfinite(speed)) return "\u2013x";
    // So 0.333 reads "0.33x" and 12 reads "12x".
    return fmt::format("{:.2g}x", speed);
}

// The label's rounding plays no part: a dragged speed of 2.003 reads "2x" yet leaves the 2x preset
// unselected.
bool isClipSpeedPresetSelected(double clipSpeed, const ClipSpeedCardPreset& preset) {
    return clipSpeed == preset.speed;
}

std::string clipSpeedCaption(const TimelineTrack& track) {
    return laneTitle(track) + " clip";
}

// The empty result lets a card whose clip was deleted tell that apart from a real speed.
std::optional<double> clipSpeedOf(const TimelineProject& project, const Uuid& clipID) {
    for (const TimelineTrackClip& clip : project.trackClips)
        if (clip.id == clipID) return clip.speed;
    return std::nullopt;
}

void applyClipSpeed(TimelineEditorStore& store, const Uuid& clipID, double speed) {
    store.apply(TimelineEditOperation::SetClipSpeed{.id = clipID, .speed = speed});
}

void applyClipSpeedFromSlider(TimelineEditorStore& store, const Uuid& clipID, double value) {
    applyClipSpeed(store, clipID, clipSpeedFromSliderValue(value));
}

// The setting belongs to the project and not to a clip, so the edit carries no clip id.
void setRippleOnSpeedChange(TimelineEditorStore& store, bool on) {
    store.apply(TimelineEditOperation::SetRippleOnSpeedChange{.value = on});
}

// The makers are moved into the rows. With the default argument they are null, so the table can be
// built without a view.
InspectorCard clipSpeedCard(const TimelineTrack& track, ClipSpeedRowWidgets widgets) {
    InspectorCard card;
    card.name = "clipSpeed";
    card.title = std::string(clipSpeedCardTitle);
    card.rows.push_back(
        inspectorWidgetRow(std::string(clip_speed_row::speed), std::move(widgets.speed)));
    card.rows.push_back(
        inspectorWidgetRow(std::string(clip_speed_row::presets), std::move(widgets.presets)));
    card.rows.push_back(
        inspectorWidgetRow(std::string(clip_speed_row::ripple), std::move(widgets.ripple)));
    InspectorRow caption;
    caption.name = std::string(clip_speed_row::caption);
    caption.label = clipSpeedCaption(track);
    caption.control = InspectorCaption{};
    card.rows.push_back(std::move(caption));
    return card;
}

}  // namespace vexelo
