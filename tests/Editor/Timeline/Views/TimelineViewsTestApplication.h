#pragma once

namespace vexelo {

class TimelineCanvasView;

// Widgets need one application object per process; it draws offscreen unless told otherwise.
void ensureTimelineViewsTestApplication();

// Waits until the canvas's animated scroll has ended; false if it had not within a few seconds.
// A zoom scrolls to the playhead over a fifth of a second: a step of it taken after a test's own
// scroll (on a loaded machine, any later pass of the event loop) would undo that scroll.
bool waitForCanvasScrollToEnd(const TimelineCanvasView& view);
// Whether no animated scroll of the canvas is under way now.
bool scrollHasEnded(const TimelineCanvasView& view);

}  // namespace vexelo
