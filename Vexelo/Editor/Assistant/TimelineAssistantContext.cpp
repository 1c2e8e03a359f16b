/*
 * Turns the open project into the counts, flags and short text lines that a planner request
 * carries. One function fills the whole context and calls the summary functions, which read the
 * project or a single suggestion and return text. Time ranges go through one helper, so they look
 * alike in each line. A missing selection or excerpt is nullopt, while an unset webcam value is
 * spelled out as "default". Nothing here writes to the project or keeps state, so the functions
 * can be called in any order.
 */
#include "Vexelo/Editor/Assistant/TimelineAssistantContext.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "Vexelo/Editor/Assistant/TimelineAssistantState.h"
#include "Vexelo/Editor/Assistant/TimelineAssistantText.h"
#include "Vexelo/Editor/Playback/PlaybackClipRules.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineSelectionSync.h"

namespace vexelo {

namespace {

std::string assistantTimeRange(double start, double end) {
    return formatPlayheadTime(start) + "-" + formatPlayheadTime(end);
}

std::string_view trueOrFalse(bool value) {
    return value ? "true" : "false";
}

// Two decimals, so 0.8 gives "0.80". An unset value gives a word instead of a number, which keeps
// it apart from a stored 0, printed as "0.00".
std::string optionalFraction(const std::optional<double>& value) {
    return value ? fmt::format("{:.2f}", *value) : std::string("default");
}

// An id that matches no clip gives nullopt, just as no id does, so the caller goes on to the other
// kinds of selection.
std::optional<std::string> selectedClipLine(const TimelineProject& project) {
    if (!project.selectedClipID) return std::nullopt;
    const auto clip = std::find_if(project.trackClips.begin(), project.trackClips.end(),
                                   [&](const auto& c) { return c.id == *project.selectedClipID; });
    if (clip == project.trackClips.end()) return std::nullopt;
    // Two significant digits: a speed of 1.5 prints as 1.5x and 2 as 2x, while 1.333 is rounded to
    // 1.3x.
    return "Selected clip " + assistantTimeRange(clip->start, clip->end) +
           fmt::format(", speed {:.2g}x", clip->speed);
}

std::optional<std::string> selectedSubtitleLine(const TimelineProject& project) {
    if (!project.selectedSubtitleSegmentID) return std::nullopt;
    const auto& lane = project.subtitleSegments;
    const std::size_t i = lane.indexOfStored(
        [&](const auto& s) { return s.id == *project.selectedSubtitleSegmentID; });
    // An index at or past the lane's size means that no segment has the id, so this test has to
    // come before lane[i].
    if (i >= lane.size()) return std::nullopt;
    const TimelineSubtitleSegment segment = lane[i];
    return "Selected subtitle " + assistantTimeRange(segment.start, segment.end) + ": " +
           segment.text;
}

}  // namespace

TimelineAssistantPlannerContext assistantPlannerContext(const TimelineProject& project) {
    TimelineAssistantPlannerContext context;
    context.duration = project.duration;
    context.playhead = project.playhead;
    context.selectionSummary = std::string(assistantSelectionLabel(project));
    context.annotationCount = static_cast<std::int64_t>(project.annotations.size());
    context.subtitleCount = static_cast<std::int64_t>(project.subtitleSegments.size());
    context.webcamLayoutEnabled = project.webcamLayoutEnabled;
    // True as soon as the project has one transcript word, even when the excerpt is absent because
    // no word lies near the playhead.
    context.hasTranscript = !project.transcriptWords.empty();
    context.transcriptExcerpt =
        assistantTranscriptExcerpt(project, assistantTranscriptExcerptWordLimit);
    // The smaller number bounds the loop: 12 suggestions give the first 8 in stored order, 3 give
    // all 3, and none leaves the list empty.
    const std::size_t summaries =
        std::min(project.autoEditSuggestions.size(), assistantSmartEditSummaryLimit);
    for (std::size_t i = 0; i < summaries; ++i)
        context.smartEditSummaries.push_back(
            assistantSmartEditSummary(project.autoEditSuggestions[i]));
    context.selectedItemSummary = assistantSelectedItemSummary(project);
    context.webcamStateSummary = assistantWebcamStateSummary(project);
    context.subtitleStyleSummary = assistantSubtitleStyleSummary(project);
    context.clipCount = static_cast<std::int64_t>(project.trackClips.size());
    return context;
}

std::optional<std::string> assistantSelectedItemSummary(const TimelineProject& project) {
    const std::string playhead = formatPlayheadTime(project.playhead);
    if (auto line = selectedClipLine(project)) return line;
    if (const auto zoom = selectedZoomSegment(project)) {
        // The scale is the inverse of the region's width: 0.5 gives 2x and 0.25 gives 4x. A width
        // of zero or less counts as 1x, which keeps the division from giving infinity or a
        // negative scale.
        const double scale = zoom->region.width > 0 ? 1 / zoom->region.width : 1;
        return "Selected zoom " + assistantTimeRange(zoom->start, zoom->end) +
               fmt::format(", scale {:.2g}x", scale) + ", current playhead " + playhead;
    }
    if (const auto punch = selectedPunch3DSegment(project))
        return "Selected 3D punch " + assistantTimeRange(punch->start, punch->end) +
               ", current playhead " + playhead;
    if (const auto webcam = selectedWebcamLayoutSegment(project))
        return "Selected webcam segment " + assistantTimeRange(webcam->start, webcam->end) +
               ", current playhead " + playhead;
    if (auto line = selectedSubtitleLine(project)) return line;
    if (const auto annotation = selectedAnnotation(project))
        return "Selected annotation " +
               assistantTimeRange(annotation->startTime, annotation->endTime);
    return std::nullopt;
}

std::string assistantWebcamStateSummary(const TimelineProject& project) {
    return fmt::format(
        "enabled={}, shape={}, position=({}, {})", trueOrFalse(project.webcamLayoutEnabled),
        project.webcamPipShapeOverride.value_or("default"),
        optionalFraction(project.webcamPipPositionX), optionalFraction(project.webcamPipPositionY));
}

std::string assistantSubtitleStyleSummary(const TimelineProject& project) {
    const SubtitleStyleSettings& settings = project.subtitleSettings;
    // Adding zero turns a truncated -0 into 0.
    const double fontSize = std::trunc(settings.fontSize) + 0.0;
    // The size is truncated beforehand because the .0f format alone would round: 42.7 prints as
    // 42, not 43.
    return fmt::format("position={}, fontSize={:.0f}, background={}, stroke={}, shadow={}",
                       rawValue(settings.position), fontSize,
                       trueOrFalse(settings.backgroundEnabled), trueOrFalse(settings.strokeEnabled),
                       trueOrFalse(settings.shadowEnabled));
}

std::string assistantSmartEditSummary(const TimelineAutoEditSuggestion& suggestion) {
    std::string_view kind;
    switch (suggestion.kind) {
        case TimelineAutoEditSuggestionKind::cut:
            kind = "cut";
            break;
        case TimelineAutoEditSuggestionKind::speedUp:
            kind = "speed-up";
            break;
        case TimelineAutoEditSuggestionKind::zoom:
            kind = "zoom";
            break;
    }
    return std::string(kind) + " " + assistantTimeRange(suggestion.start, suggestion.end) + ": " +
           suggestion.summary;
}

std::optional<std::string> assistantTranscriptExcerpt(const TimelineProject& project,
                                                      std::size_t wordLimit) {
    std::string joined;
    std::size_t taken = 0;
    for (const TimelineTranscriptWord& word : project.transcriptWords) {
        if (taken == wordLimit) break;
        const double middle = (word.start + word.end) / 2;
        // Negating the comparison also skips a word whose middle is NaN. With the playhead at 31,
        // a word from 10 to 12 has its middle at 11, a distance of exactly 20, and is kept.
        if (!(std::abs(middle - project.playhead) <= assistantTranscriptExcerptReach)) continue;
        if (taken++ > 0) joined += ' ';
        joined += word.text;
    }
    const std::string_view excerpt = assistantTrimmed(joined);
    if (excerpt.empty()) return std::nullopt;
    // The trimmed excerpt is only a view, so the caller gets its own string before joined is
    // destroyed.
    return std::string(excerpt);
}

}  // namespace vexelo
