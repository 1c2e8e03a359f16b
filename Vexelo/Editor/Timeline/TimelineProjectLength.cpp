/*
 * Keeps a proposed project length apart from the stored one until it is applied, and supplies the
 * text and positions drawn around the project's end. A drag calls update repeatedly, then end,
 * which leaves the proposal pending; apply or cancel clears it. Only apply and the typed commit
 * change the store, and both pass on a clamped length.
 */
#include "Vexelo/Editor/Timeline/TimelineProjectLength.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Vexelo/Editor/Session/TimelineEditorState.h"
#include "Vexelo/Editor/Session/TimelineTimeConversions.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {

namespace {

constexpr double hatchSpacing = 12;
constexpr double flagWidth = 20;
constexpr double confirmationLead = 132;

}  // namespace

// NaN becomes the minimum, since clamping can't order it; infinities go to the nearer bound.
double clampedProjectLength(double seconds) {
    if (std::isnan(seconds)) return projectLengthMinimum;
    return std::clamp(seconds, projectLengthMinimum, projectLengthMaximum);
}

std::string projectLengthLabelText(double seconds) {
    // The cap keeps the conversion to an integer in range and the text within its buffer. As an
    // example, 75.5 reads "1:15.50".
    const double s = std::isfinite(seconds) ? std::min(std::max(0.0, seconds), 1e9) : 0.0;
    char text[48];
    if (s >= 60) {
        const double whole = std::floor(s);
        const auto total = static_cast<long long>(whole);
        const auto hundredths = static_cast<int>(std::floor((s - whole) * 100));
        std::snprintf(text, sizeof text, "%lld:%02lld.%02d", total / 60, total % 60, hundredths);
    } else {
        std::snprintf(text, sizeof text, "%.2fs", s);
    }
    return text;
}

// An end at 100 puts the flag at 90. In a viewport 110 wide the limit is 90, so an end at 105 also
// gives 90 and the flag stays whole.
double projectEndFlagOffset(double endViewportX, double viewportWidth) {
    const double m = endViewportX - flagWidth / 2;
    const double limit = viewportWidth - flagWidth;
    if (m <= 0 || limit <= 0) return 0;
    return std::min(limit, m);
}

// The lead is the box's 116 pt plus a gap of 16 before the end.
double projectEndConfirmationOffset(double endViewportX) {
    return std::max(0.0, endViewportX - confirmationLead);
}

std::vector<TimelineHatchSegment> projectLengthHatch(double left, double top, double width,
                                                     double height) {
    std::vector<TimelineHatchSegment> segments;
    // An empty rectangle still gets the stripes crossing it; only a negative or non-finite one
    // gets none.
    if (!(width >= 0) || !(height >= 0) || !std::isfinite(left + top + width + height))
        return segments;
    // Stripes lean by this much, so starting one reach to the left lets the first one end at the
    // left edge. They run past the rectangle on both sides.
    const double reach = height + hatchSpacing;
    const double right = left + width, bottom = top + height;
    for (double x = left - reach; x <= right + reach; x += hatchSpacing)
        segments.push_back({x, bottom, x + reach, top});
    return segments;
}

TimelineProjectLengthDrag::TimelineProjectLengthDrag(TimelineEditorStore& store,
                                                     TimelineEditorState& state,
                                                     std::function<void()> persist)
    : m_store(store), m_state(state), m_persist(std::move(persist)) {}

double TimelineProjectLengthDrag::displayedProjectDuration() const {
    return m_preview.value_or(m_store.project().duration);
}

bool TimelineProjectLengthDrag::update(double translation, double laneWidth) {
    // Refused before anything is touched, so a pending length survives a change of tool.
    if (m_state.interactionMode != TimelineInteractionMode::select) return false;
    m_state.hoverPreviewTime.reset();
    m_state.cutPreviewTime.reset();
    // A second drag goes on from a pending length.
    if (!m_seed) m_seed = displayedProjectDuration();
    m_isDragging = true;
    const double duration = m_store.project().duration;
    // Points are converted with the stored duration, not the preview, so the marker's scale holds
    // steady while the proposal changes. The translation counts from the drag's start, as it is
    // added to the seed each time.
    const double delta = TimelineTimeConversions{duration}.timeSpan(translation, laneWidth);
    m_preview = clampedProjectLength(*m_seed + delta);
    return true;
}

void TimelineProjectLengthDrag::end() {
    m_seed.reset();
    m_isDragging = false;
}

void TimelineProjectLengthDrag::apply() {
    if (!m_preview) return;
    const double length = *m_preview;
    // The drag is cleared before the edit, so whatever reads the displayed length during it gets
    // the store's value.
    m_seed.reset();
    m_preview.reset();
    m_isDragging = false;
    m_store.apply(TimelineEditOperation::SetProjectLength{length});
    if (m_persist) m_persist();
}

void TimelineProjectLengthDrag::cancel() {
    m_seed.reset();
    m_preview.reset();
    m_isDragging = false;
}

void commitExactProjectEnd(TimelineEditorStore& store, double seconds) {
    store.apply(TimelineEditOperation::SetProjectLength{clampedProjectLength(seconds)});
}

}  // namespace vexelo
