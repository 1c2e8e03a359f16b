/*
 * Builds the time-sorted markers of a recorded lane and finds those that a horizontal stretch of
 * it shows. The index holds on to the project list it last read; an update compares storage with
 * it and rebuilds only when the two differ. Searches read the markers of the last rebuild, so an
 * update has to come first.
 */
#include "Vexelo/Editor/Timeline/RecordedMarkerLaneLayout.h"

#include <algorithm>
#include <utility>

namespace vexelo {

RecordedMarkerStyle recordedMarkerStyle(RecordedMarkerLaneKind kind, double rowHeight) {
    RecordedMarkerStyle style;
    switch (kind) {
        case RecordedMarkerLaneKind::context:
            style = {RecordedMarkerShape::rectangle, 2, 10, RecordedMarkerColor::lightBlue};
            break;
        case RecordedMarkerLaneKind::webcamPresentation:
            style = {RecordedMarkerShape::roundedRectangle, 4, 10, RecordedMarkerColor::lightBlue};
            break;
        case RecordedMarkerLaneKind::webcamStyle:
            style = {RecordedMarkerShape::circle, 6, 6, RecordedMarkerColor::frozenWater};
            break;
    }
    // Centres the marker: height 10 in a row of 20 gives a top of 5.
    style.top = (rowHeight - style.height) * 0.5;
    return style;
}

bool RecordedMarkerLaneIndex::update(const TimelineProject& project) {
    switch (m_kind) {
        case RecordedMarkerLaneKind::context:
            // Shared storage stands for unchanged content, which spares a comparison item by item.
            // The m_built test makes the first update build and return true even for an empty
            // list.
            if (m_built && project.contextEvents.sharesStorageWith(m_context)) return false;
            m_context = project.contextEvents;
            m_markers.clear();
            for (std::size_t i = 0; i < m_context.size(); ++i)
                m_markers.push_back({m_context.timeAt(i), 0.84});
            break;
        case RecordedMarkerLaneKind::webcamPresentation:
            if (m_built && project.webcamPresentationSegments.sharesStorageWith(m_presentation))
                return false;
            m_presentation = project.webcamPresentationSegments;
            m_markers.clear();
            for (const TimelineWebcamPresentationSegment& s : std::as_const(m_presentation))
                m_markers.push_back({s.t, s.isVisible ? 0.92 : 0.35});
            break;
        case RecordedMarkerLaneKind::webcamStyle:
            if (m_built && project.webcamStyleKeyframes.sharesStorageWith(m_style)) return false;
            m_style = project.webcamStyleKeyframes;
            m_markers.clear();
            for (const TimelineWebcamStyleKeyframe& k : std::as_const(m_style))
                m_markers.push_back({k.t, 0.9});
            break;
    }
    m_built = true;
    // The binary searches in visible() need this order.
    std::stable_sort(
        m_markers.begin(), m_markers.end(),
        [](const RecordedMarker& a, const RecordedMarker& b) { return a.time < b.time; });
    return true;
}

std::pair<std::size_t, std::size_t> RecordedMarkerLaneIndex::visible(const TimelineLaneScale& scale,
                                                                     double left,
                                                                     double right) const {
    // A marker lies from its x to its width beyond.
    const double width = recordedMarkerStyle(m_kind).width;
    // Works because one lane's markers all have the same width. With width 4 and left 12, a marker
    // at x 7 is passed over and one at x 8 is kept.
    const auto first = std::partition_point(
        m_markers.begin(), m_markers.end(),
        [&](const RecordedMarker& m) { return scale.timelineX(m.time) + width < left; });
    // Searching from `first` on gives a half-open index pair, both equal when nothing is in view.
    const auto last = std::partition_point(first, m_markers.end(), [&](const RecordedMarker& m) {
        return scale.timelineX(m.time) <= right;
    });
    return {std::size_t(first - m_markers.begin()), std::size_t(last - m_markers.begin())};
}

}  // namespace vexelo
