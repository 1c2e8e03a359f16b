/*
 * Puts the subtitle cues on the timeline by filling in the hooks of the segment strip view, which
 * receives the lane's strip at construction. Colours and labels are worked out from the theme as
 * each is asked for, while cue text and menu entries come straight from the lane, so the view
 * holds no copy of either.
 */
#include "Vexelo/Editor/Features/Subtitles/Views/SubtitleLaneView.h"

#include <QPainter>
#include <QPainterPath>

#include "Vexelo/Editor/Features/Subtitles/SubtitleLane.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

namespace {

// A filled speech bubble: the lane's mark for a cue.
void paintCaptionBubble(QPainter& painter, const QRectF& box, const QColor& color) {
    QPainterPath bubble;
    // In a box 10 high with its top at 0, the body runs from 1 to 8 and the tail reaches down to
    // 10.
    const QRectF body(box.left(), box.top() + 1, box.width(), box.height() * 0.7);
    bubble.addRoundedRect(body, 2, 2);
    QPainterPath tail;
    // The tail starts half a unit inside the body, so the two shapes overlap and leave no seam.
    tail.moveTo(body.left() + body.width() * 0.25, body.bottom() - 0.5);
    tail.lineTo(body.left() + body.width() * 0.25, box.bottom());
    tail.lineTo(body.left() + body.width() * 0.5, body.bottom() - 0.5);
    tail.closeSubpath();
    // The shapes are united and filled once; with a translucent colour, two fills would darken the
    // overlap.
    painter.fillPath(bubble.united(tail), color);
}

}  // namespace

SubtitleLaneView::SubtitleLaneView(SubtitleLane& lane, QWidget* parent)
    : SegmentStripView(lane.strip(), parent), m_lane(lane) {
    setAccessibleName(QStringLiteral("Subtitle lane"));
}

SegmentStripColors SubtitleLaneView::colors() const {
    const KelvarLaneTokens& tokens = kelvarTheme(this).laneTokensByRole[KelvarLaneRole::metadata];
    return {tokens.bodyTop, tokens.bodyBottom, tokens.led};
}

void SubtitleLaneView::paintLabel(QPainter& painter, const SegmentStripItemFrame& item,
                                  const QRectF& box) {
    // An item exactly at the minimum width still gets no label.
    if (item.width <= subtitleLabelMinimumWidth) return;
    const QColor secondary = kelvarTheme(this).textSecondary;
    // The text as written, not looked up as a translation key.
    paintSymbolLabel(painter, box, 8, paintCaptionBubble, kelvarColorAtOpacity(secondary, 0.85),
                     QString::fromStdString(m_lane.text(item.index)),
                     kelvarColorAtOpacity(secondary, 0.9));
}

std::vector<SegmentStripMenuEntry> SubtitleLaneView::menuEntries(const SegmentLaneSpan& item) {
    return m_lane.menuEntries(item);
}

}  // namespace vexelo
