/*
 * Turns the chosen recording and the project's export range into one stretch of music in project
 * time, or into nothing when there is no music to draw. The span is built first, and it drops a
 * file length it can't repeat by. The loop queries and the spoken description then rely on that,
 * taking a set length as finite and above zero.
 */
#include "Vexelo/Editor/Timeline/TimelineMusicLane.h"

#include <algorithm>
#include <cmath>

#include "Vexelo/Editor/Timeline/TimelineLaneMetrics.h"
#include "Vexelo/Model/TimelineProject.h"

namespace vexelo {

namespace {

// Playback plays no music from a file shorter than this.
constexpr double shortestPlayedFile = 0.0001;

}  // namespace

bool TimelineMusicLaneSpan::loops() const {
    return fileDuration && start + *fileDuration < end;
}

// With a span from 2 to 19 and an 8 s file, the repeats fall at 10 and 18. Asked from 11, the
// first k is ceil(9 / 8) = 2, which gives 18.
std::vector<double> TimelineMusicLaneSpan::loopStartsBetween(double from, double to,
                                                             std::size_t limit) const {
    std::vector<double> starts;
    // The negated comparison also turns away a NaN bound.
    if (!fileDuration || !(from <= to)) return starts;
    const double length = *fileDuration;
    // Counted from the span's start, so that a repeat lands where playback starts the file again
    // whatever part of the span is asked for.
    const double first = std::max(1.0, std::ceil((std::max(from, start) - start) / length));
    for (double k = first; starts.size() < limit; ++k) {
        const double t = start + k * length;
        if (t >= end || t > to) break;
        starts.push_back(t);
    }
    return starts;
}

std::optional<TimelineMusicLaneSpan> timelineMusicLaneSpan(
    const TimelineProject& project, const std::optional<TimelineMusicLaneSource>& source) {
    if (!source) return std::nullopt;
    const double start = std::max(0.0, project.inPoint);
    const double end = std::min(project.outPoint, project.duration);
    if (!std::isfinite(start) || !std::isfinite(end) || !(end > start)) return std::nullopt;
    TimelineMusicLaneSpan span;
    span.title = source->title;
    span.artist = source->artist;
    span.start = start;
    span.end = end;
    // An unusable length is dropped but the span stays, so the row is still drawn, without loop
    // marks.
    if (source->fileDuration && std::isfinite(*source->fileDuration) &&
        *source->fileDuration > shortestPlayedFile)
        span.fileDuration = source->fileDuration;
    return span;
}

std::string timelineMusicLaneDescription(const TimelineMusicLaneSpan& span) {
    std::string text = "Background music: " + span.title;
    if (!span.artist.empty()) text += " by " + span.artist;
    text += ", from " + formatSegmentDuration(0, span.start) + " for " +
            formatSegmentDuration(span.start, span.end);
    if (span.loops())
        text += ", starts again every " + formatSegmentDuration(0, *span.fileDuration);
    return text;
}

}  // namespace vexelo
