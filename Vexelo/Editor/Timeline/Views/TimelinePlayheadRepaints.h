#pragma once

// While playing, the transport readout's digits and the playhead's strips are drawn in the paint
// of the next picture rather than in one of their own (a paint costs its flush to the window
// system): ticks without a picture hold them, for as long as the next picture of a 30 fps
// project may take (the tick's timer is not locked to the frames: at times a third tick passes
// before the next frame is due); past that they are drawn in any case.

namespace vexelo {

class TimelineCanvasView;
class TimelineTransportToolbar;

class TimelinePlayheadRepaints {
public:
    // The canvas and the toolbar outlive the hold.
    TimelinePlayheadRepaints(TimelineCanvasView& canvas, TimelineTransportToolbar& toolbar)
        : m_canvas(canvas), m_toolbar(toolbar) {}

    // Holds them from the start of playback to its end.
    void hold(bool held);
    // A picture was shown: what was held is drawn with it.
    void release();
    // A tick of playback has ended.
    void tickEnded();

private:
    TimelineCanvasView& m_canvas;
    TimelineTransportToolbar& m_toolbar;
    bool m_held = false;
    int m_ticksHeld = 0;
};

}  // namespace vexelo
