#pragma once

// Paces the edits of a slider drag to the preview's frame rate: a value offered when a frame
// has passed since the last edit is applied at once; one offered sooner waits as the pending
// value, and a newer offer replaces it, so the newest value always wins and no step waits for
// the one before. Times are seconds of the caller's clock.

#include <functional>
#include <optional>

namespace vexelo {

class ZoomLevelDragPacer {
public:
    ZoomLevelDragPacer(double frameInterval, std::function<void(double)> apply);

    // Returns whether the value was applied now.
    bool offer(double value, double now);
    // Applies the pending value when its frame has come (always with `force`, at the drag's
    // end). Returns whether it applied one.
    bool flush(double now, bool force = false);
    std::optional<double> pending() const { return m_pending; }
    // When the pending value is due; none without one.
    std::optional<double> dueAt() const;
    // Forgets the pending value and the last edit's time (a new drag starts afresh).
    void reset();

private:
    void applyNow(double value, double now);

    double m_frameInterval;
    std::function<void(double)> m_apply;
    std::optional<double> m_pending;
    std::optional<double> m_lastAppliedAt;
};

// The frame interval of a frame rate; 60 frames per second for a rate that is not positive.
double zoomDragFrameInterval(int frameRate);

}  // namespace vexelo
