#pragma once

// The subtitle lane of the timeline: each cue painted with its text; the drags, click and menu
// are the segment strip's.

#include "Vexelo/Editor/Timeline/Views/SegmentStripView.h"

namespace vexelo {

class SubtitleLane;

class SubtitleLaneView : public SegmentStripView {
    Q_OBJECT
public:
    explicit SubtitleLaneView(SubtitleLane& lane, QWidget* parent = nullptr);

protected:
    SegmentStripColors colors() const override;
    void paintLabel(QPainter& painter, const SegmentStripItemFrame& item,
                    const QRectF& box) override;
    std::vector<SegmentStripMenuEntry> menuEntries(const SegmentLaneSpan& item) override;
    Qt::CursorShape bodyCursor() const override { return Qt::OpenHandCursor; }

private:
    SubtitleLane& m_lane;
};

}  // namespace vexelo
