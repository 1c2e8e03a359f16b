#pragma once

// Changing the project's length by dragging its end marker: the drag only proposes a length,
// which stays pending after the release until the user applies it (one undoable edit, then an
// immediate save) or cancels it. The same length can be typed into the transport's length field.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vexelo {

class TimelineEditorStore;
struct TimelineEditorState;

// No proposed length goes below the store's minimum range or above a day: every drag can add up
// to the whole shown duration again, so repeated drags would otherwise grow without limit.
inline constexpr double projectLengthMinimum = 0.08;
inline constexpr double projectLengthMaximum = 86400;
double clampedProjectLength(double seconds);

// "m:ss.hh" with truncated hundredths from a minute on, else "%.2fs" rounded.
std::string projectLengthLabelText(double seconds);

// Where the flag (20 pt, centred on the end) and the 116 pt confirmation sit in a viewport of
// width `viewportWidth`, from the end's x in viewport coordinates.
double projectEndFlagOffset(double endViewportX, double viewportWidth);
double projectEndConfirmationOffset(double endViewportX);

// The stripes over the region after the end: one segment per stripe, rising to the right,
// 12 pt apart, each spanning the rectangle's height.
struct TimelineHatchSegment {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
std::vector<TimelineHatchSegment> projectLengthHatch(double left, double top, double width,
                                                     double height);

class TimelineProjectLengthDrag {
public:
    // `persist` saves the editing state at once; it runs after an applied change.
    TimelineProjectLengthDrag(TimelineEditorStore& store, TimelineEditorState& state,
                              std::function<void()> persist = {});

    void setPersist(std::function<void()> persist) { m_persist = std::move(persist); }

    // The proposed length while one is set, else the project's duration.
    double displayedProjectDuration() const;
    // Each step of a drag of the marker by `translation` points on lanes `laneWidth` wide; false
    // outside the select tool (the marker does not move then).
    bool update(double translation, double laneWidth);
    void end();
    void apply();
    void cancel();

    bool isDragging() const { return m_isDragging; }
    bool hasPreview() const { return m_preview.has_value(); }
    bool isPending() const { return m_preview && !m_isDragging; }
    const std::optional<double>& preview() const { return m_preview; }

private:
    TimelineEditorStore& m_store;
    TimelineEditorState& m_state;
    std::function<void()> m_persist;
    std::optional<double> m_seed;
    std::optional<double> m_preview;
    bool m_isDragging = false;
};

// The length field's commit: the typed length, held within the bounds above.
void commitExactProjectEnd(TimelineEditorStore& store, double seconds);

}  // namespace vexelo
