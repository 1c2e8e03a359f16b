// The canvas's clip items: body, LED strip, waveform and label as the pure geometry gives them;
// the clip's right-click menu; and the blade's preview and cut over a clip.

#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <cmath>

#include "Vexelo/Editor/Session/TimelineEditorState.h"
#include "Vexelo/Editor/Session/TimelineTimeConversions.h"
#include "Vexelo/Editor/Timeline/ClipSeams.h"
#include "Vexelo/Editor/Timeline/TimelineFrameHold.h"
#include "Vexelo/Editor/Timeline/TimelineLaneLabels.h"
#include "Vexelo/Editor/Timeline/TimelineLaneMetrics.h"
#include "Vexelo/Editor/Timeline/TimelineSelectionRules.h"
#include "Vexelo/Editor/Timeline/Views/TimelineCanvasView.h"
#include "Vexelo/Editor/Timeline/Views/TimelineLaneLEDStrip.h"
#include "Vexelo/Editor/Timeline/Views/TimelineNativeContextMenu.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/UI/Kit/KelvarPainter.h"
#include "Vexelo/UI/Kit/KelvarSymbols.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"

namespace vexelo {

namespace {

using ClipItemMetrics = TimelineEditorMetrics;
// Shared by the body, its outline and the pending review clips, so the shapes laid over one
// another keep the same corners.
constexpr double clipCornerRadius = 2;
// Dims just the body fill of an unselected clip. The painter goes back to full opacity before the
// outline, strip, waveform and label, which stay equally readable whether or not the clip is
// selected.
constexpr double clipUnselectedOpacity = 0.44;
// Serves both as the gap between the pieces of a label and as the margin at each end of a clip's
// label box.
constexpr double labelSpacing = 4;

// The values fill LaneLEDStripMetrics in the order its fields are declared, so a change to that
// struct's order changes the strip without a compile error. Narrow and full-sized items both take
// their numbers from here, which keeps their bars in line with each other.
LaneLEDStripMetrics clipLEDStripMetrics(bool tall) {
    if (tall) return {3, 4, 3, 12, 2, 4, 7};
    return {2, 2, 3, 4, 1.3, 2.2, 4};
}

// Centred in the lane, then a point lower: 2 … 40 in a 40 pt lane.
QRectF clipBodyRect(const TimelinePaneRow& row, const ClipItemGeometry& g) {
    // The spare height is split evenly above and below the body, then half the inset is added to
    // push it down. Painting, the review preview and the visibility tests use this one rectangle,
    // so a change here moves them together.
    const double top = row.top + (row.height - g.bodyHeight) / 2 + ClipItemMetrics::clipInset / 2;
    return {g.x0, top, g.itemWidth, g.bodyHeight};
}

// Items narrower than this, of which a zoomed-in hour shows hundreds, are filled as plain
// rectangles with the strip's bar and no glow: at their size the corners and the glow do not
// show, and antialiased shapes for each would cost the drag steps their frame rate.
constexpr double narrowClipWidth = 40;

// The inset comes off both sides, so the width is held at zero for a body narrower than twice the
// inset; otherwise the rectangle would turn negative.
QRectF clipLEDBar(const QRectF& body, const LaneLEDStripMetrics& led) {
    return {body.left() + led.horizontalInset, body.top() + led.topInset,
            std::max(0.0, body.width() - 2 * led.horizontalInset), led.thickness};
}

// The strip along the top of a clip body, clipped to the body from here on.
void paintClipLEDStrip(QPainter& p, const QRectF& body, bool tall, const QColor& color,
                       bool selected) {
    // The clip set here is not undone here: the caller must have saved the painter, and whatever
    // it draws afterwards is cut to the body until it restores. Anything that has to show outside
    // the body, such as the shadow, must therefore be drawn first.
    const LaneLEDStripMetrics led = clipLEDStripMetrics(tall);
    p.setClipRect(body, Qt::IntersectClip);
    TimelineLaneLEDStrip::paintStrip(p, clipLEDBar(body, led), color,
                                     laneLEDStripLook(selected, false, led), led);
}

// Uses plain fillRect calls, which need neither pen nor brush, and changes no painter state except
// the opacity. That is why the caller can take this path without a save and restore.
void paintNarrowClipItem(QPainter& p, const KelvarPalette& palette, const QRectF& body,
                         const QLinearGradient& fill, const QColor& led, bool tall, bool selected) {
    const LaneLEDStripMetrics metrics = clipLEDStripMetrics(tall);
    // Drawn before the opacity changes, since the shadow colour already carries its own strength:
    // 2 points at 0.5 when selected, 1 point at 0.14 when not.
    p.fillRect(QRectF(body.left(), body.bottom(), body.width(), selected ? 2 : 1),
               kelvarColorAtOpacity(palette.shadowColor, selected ? 0.5 : 0.14));
    p.setOpacity(selected ? 1 : clipUnselectedOpacity);
    p.fillRect(body, fill);
    // Back to full opacity before the bar, or an unselected clip's bar would be dimmed as well,
    // along with the cache strip that the caller paints next with the same painter.
    p.setOpacity(1);
    p.fillRect(clipLEDBar(body, metrics),
               kelvarColorAtOpacity(led, laneLEDStripLook(selected, false, metrics).barOpacity));
}

// Alpha is written as a fraction of 255 and cut to a whole number: 0.9 gives 229 and 0.95 gives
// 242.
QColor clipCacheStatusColor(ClipCacheStatus status) {
    switch (status) {
        case ClipCacheStatus::cached:
            return QColor(52, 199, 89, int(0.9 * 255));
        case ClipCacheStatus::rendering:
            return QColor(50, 173, 230, int(0.95 * 255));
        case ClipCacheStatus::invalidated:
            return QColor(255, 149, 0, int(0.9 * 255));
    }
    // Reached only by a value outside the enumerators above, which is then coloured like a cached
    // range.
    return QColor(52, 199, 89, int(0.9 * 255));
}

// Sizes are in pixels, not points, and a fraction is dropped because Qt takes a whole number here.
// The family and other traits come from the base font.
QFont clipLabelFont(const QFont& base, double pixels, QFont::Weight weight) {
    QFont font = base;
    font.setPixelSize(int(pixels));
    font.setWeight(weight);
    return font;
}

}  // namespace

// The pointer leads into m_pane.rows, so it must not be kept across a change to the rows. It is
// null when no row of the pane shows the track.
const TimelinePaneRow* TimelineCanvasView::rowOfTrack(const std::string& trackID) const {
    for (const TimelinePaneRow& row : m_pane.rows)
        if (row.track.id == trackID) return &row;
    return nullptr;
}

// Paints one clip from back to front: shadow, body, outline, LED strip, cache strip, waveform,
// label. The left and right edges come from the caller in canvas coordinates, while the times
// shown in the label and the cache strip are looked up from the drag.
void TimelineCanvasView::paintClipItem(QPainter& p, const KelvarPalette& palette,
                                       const TimelinePaneRow& row, const TimelineTrackClip& clip,
                                       double left, double right, bool selected,
                                       const QRectF& exposed) {
    const ClipItemGeometry g = clipItemGeometry(left, right, row.height);
    const QRectF body = clipBodyRect(row, g);
    // The margins take in what is drawn outside the body. A selected clip's shadow reaches 2
    // points below it, so with the body ending at 40 the test reaches to 44 and a repaint of just
    // the shadow still gets through.
    if (!body.adjusted(-2, -2, 2, 4).intersects(exposed)) return;
    const KelvarLaneTokens tokens = laneTokens(palette, row.track);
    // The gradient is placed in canvas coordinates, from the top to the bottom of this body, so it
    // has to be built anew for each item and cannot be shared between rows.
    QLinearGradient fill(0, body.top(), 0, body.bottom());
    fill.setColorAt(0, tokens.bodyTop);
    fill.setColorAt(1, tokens.bodyBottom);
    // Narrow items stop here, with the cache strip but without waveform or label. A body exactly
    // 40 wide takes the full path below.
    if (body.width() < narrowClipWidth) {
        paintNarrowClipItem(p, palette, body, fill, tokens.led, g.tall, selected);
        paintClipCacheStrip(p, row, clip, body);
        return;
    }
    // Everything from here on may change the pen, brush, opacity, font and clip. The restore at
    // the end returns the painter to the state the next clip expects.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The shadow shows only below the body: a strip there costs a fraction of a second shape.
    const double drop = selected ? 2 : 1;
    // Has to come before the LED strip, whose clip would cut it away. It is shortened by the
    // corner radius at both ends so that it does not stick out under the rounded corners: a body
    // 100 wide gets a shadow 96 wide.
    p.fillRect(QRectF(body.left() + clipCornerRadius, body.bottom(),
                      std::max(0.0, body.width() - 2 * clipCornerRadius), drop),
               kelvarColorAtOpacity(palette.shadowColor, selected ? 0.5 : 0.14));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.setOpacity(selected ? 1 : clipUnselectedOpacity);
    p.drawRoundedRect(body, clipCornerRadius, clipCornerRadius);
    p.setOpacity(1);
    p.setPen(QPen(kelvarColorAtOpacity(palette.textPrimary, 0.1), 1));
    p.setBrush(Qt::NoBrush);
    // Moved in by half the pen's width so the whole stroke stays inside the body. With a left edge
    // at 10, the line is centred on 10.5 and covers 10 to 11, leaving the neighbouring clip
    // untouched.
    p.drawRoundedRect(body.adjusted(0.5, 0.5, -0.5, -0.5), clipCornerRadius, clipCornerRadius);
    // From this call to the restore the painter is clipped to the body, which also bounds the
    // waveform and the label.
    paintClipLEDStrip(p, body, g.tall, tokens.led, selected);
    paintClipCacheStrip(p, row, clip, body);
    // The waveform keeps 6 points clear at each side, so an item 100 wide gives a frame 88 wide.
    // It is painted before the label, which has to lie on top of it.
    if (row.track.kind == TimelineTrackKind::audio) {
        const QRectF frame(body.left() + 6, body.top() + g.innerInset,
                           std::max(0.0, g.itemWidth - 12), g.contentHeight);
        paintClipWaveform(p, palette, row.track, clip, frame, exposed);
    }
    if (g.itemWidth > clipLabelMinimumWidth) {
        // The screen row's intro button sits over the clip at the project's start.
        const TimelineProject& project = m_store.project();
        const double introX = m_pane.canvasX(project.inPoint);
        // The offset depends on the scroll position, so the label's place has to be worked out at
        // each paint. A screencast row also passes the span of the intro transition, measured from
        // the project's in point.
        const double offset =
            row.track.kind == TimelineTrackKind::screencast
                ? clipLabelOffsetX(m_interaction.scrollX, left, g.itemWidth, introX,
                                   introX + boundaryTransitionWidth(
                                                project, TimelineBoundaryTransitionEdge::intro,
                                                m_pane.contentWidth))
                : clipLabelOffsetX(m_interaction.scrollX, left, g.itemWidth);
        // The range the drag displays, not the clip's stored one, so that the length in the label
        // agrees with what is on screen while a drag is under way.
        const TimelineClipRange shown = m_clipDrag.displayedClipRange(clip);
        const ClipLabelBand band =
            clipLabelBand(row.top, row.height, body.top(), g,
                          row.track.kind == TimelineTrackKind::screencast &&
                              cursorStripMeetsClip(project, shown.start, shown.end));
        // Leaves labelSpacing free at both ends. With an item 120 wide and an offset of 20, the
        // box starts 24 from the body's left, is 92 wide and ends at 116. A large offset can bring
        // the width to zero or below, in which case paintItemLabel draws nothing.
        const QRectF box(body.left() + offset + labelSpacing, band.top,
                         g.itemWidth - offset - 2 * labelSpacing, band.height);
        paintClipLabel(p, palette, row.track,
                       QString::fromStdString(clipDisplayTitle(project, clip, row.track)), shown,
                       clipSpeedTag(clip), box, exposed);
    }
    p.restore();
}

// Strips are held by track kind, so clips on tracks of the same kind read the same ranges. A kind
// without an entry, or with an empty list, paints nothing.
void TimelineCanvasView::paintClipCacheStrip(QPainter& p, const TimelinePaneRow& row,
                                             const TimelineTrackClip& clip, const QRectF& body) {
    const auto strip = m_clipCacheStrips.find(row.track.kind);
    if (strip == m_clipCacheStrips.end()) return;
    const std::vector<ClipCacheRange>& ranges = strip->second.ranges;
    if (ranges.empty()) return;
    const TimelineClipRange shown = m_clipDrag.displayedClipRange(clip);
    // Saves the painter itself because the narrow path calls this without a save of its own; the
    // clip and brush must not reach the next item.
    p.save();
    p.setClipRect(QRectF(body.left(), body.top(), body.width(), clipCacheStripHeight),
                  Qt::IntersectClip);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Half the strip's height, which gives a capsule fully round ends.
    constexpr double radius = clipCacheStripHeight / 2;
    // Capsule positions count from the body's left edge and are worked out for its current width,
    // hence the added body.left() when drawing.
    for (const ClipCacheCapsule& capsule :
         clipCacheCapsules(ranges, shown.start, shown.end, body.width())) {
        p.setBrush(clipCacheStatusColor(capsule.status));
        p.drawRoundedRect(
            QRectF(body.left() + capsule.x, body.top(), capsule.width, clipCacheStripHeight),
            radius, radius);
    }
    p.restore();
}

// Draws nothing when no peaks are stored under the clip's key or the clip has no source range to
// take them from.
void TimelineCanvasView::paintClipWaveform(QPainter& p, const KelvarPalette& palette,
                                           const TimelineTrack& track,
                                           const TimelineTrackClip& clip, const QRectF& frame,
                                           const QRectF& exposed) {
    const AudioWaveformDictionary& waveforms = m_store.audioWaveforms();
    const auto found = waveforms.find(clipWaveformKey(clip, track.id));
    if (found == waveforms.end()) return;
    const std::optional<ClipSourceRange> source = clipWaveformSourceRange(clip);
    if (!source) return;
    // The last two bounds are the overlap of the exposed area and the frame, so bars are requested
    // just for the part being repainted, which matters for a long clip zoomed far in. The result
    // goes into a member, so its storage can serve the next clip too.
    waveformBars(visibleWaveformPeaks(found->second, *source), m_store.project().masterVolume,
                 {frame.x(), frame.y(), frame.width(), frame.height()},
                 std::max(exposed.left(), frame.left()), std::min(exposed.right(), frame.right()),
                 m_waveformBars);
    if (m_waveformBars.empty()) return;
    // The bars are gathered into one path and filled in a single call, instead of one antialiased
    // fill for each bar.
    QPainterPath bars;
    for (const WaveformBar& b : m_waveformBars)
        bars.addRoundedRect(QRectF(b.x, b.y, b.width, b.height), 0.5, 0.5);
    p.fillPath(bars, kelvarColorAtOpacity(palette.textPrimary, 0.55));
}

void TimelineCanvasView::paintClipLabel(QPainter& p, const KelvarPalette& palette,
                                        const TimelineTrack& track, const QString& titleText,
                                        const TimelineClipRange& shown,
                                        const std::optional<std::string>& tagText,
                                        const QRectF& box, const QRectF& exposed) {
    // The initial stands in when the lane's symbol cannot be drawn: a lane titled "voice" would
    // show "V". An empty title gives an empty initial.
    paintItemLabel(p, palette, QString::fromStdString(laneSymbolName(track)),
                   QString::fromStdString(laneTitle(track)).left(1).toUpper(), titleText, shown,
                   tagText, box, exposed);
}

// Lays out symbol, title, dot, length and an optional tag from left to right. The other pieces
// have fixed widths and are measured first; the title gets what is left and is the one piece that
// is shortened.
void TimelineCanvasView::paintItemLabel(QPainter& p, const KelvarPalette& palette,
                                        const QString& symbolName, const QString& initial,
                                        const QString& titleText, const TimelineClipRange& shown,
                                        const std::optional<std::string>& tagText,
                                        const QRectF& box, const QRectF& exposed) {
    if (!box.adjusted(-4, -2, 4, 2).intersects(exposed) || box.width() <= 0) return;
    const QFont base = p.font();
    const QFont symbolFont = clipLabelFont(base, 10, QFont::DemiBold);
    const QFont titleFont = clipLabelFont(base, 11, QFont::DemiBold);
    const QFont dotFont = clipLabelFont(base, 10, QFont::Bold);
    const QFont lengthFont = clipLabelFont(base, 10, QFont::Medium);
    const QFont tagFont = clipLabelFont(base, 9, QFont::Bold);
    const QString dot = QStringLiteral("\u00B7");
    const QString length = QString::fromStdString(formatSegmentDuration(shown.start, shown.end));
    const QString tag = tagText ? QString::fromStdString(*tagText) : QString();
    const double dotWidth = QFontMetricsF(dotFont).horizontalAdvance(dot);
    const double lengthWidth = QFontMetricsF(lengthFont).horizontalAdvance(length);
    // The extra 8 points become 4 on each side of the text, which is centred in its capsule.
    const double tagWidth = tag.isEmpty() ? 0 : QFontMetricsF(tagFont).horizontalAdvance(tag) + 8;
    const double symbolWidth = 10;
    // Three gaps join symbol, title, dot and length, and a tag adds a fourth. With a dot 3 wide
    // and a length 25 wide this is 10 + 3 + 25 + 12 = 50. In a box 120 wide the title gets 70, or
    // 46 with a tag 20 wide.
    const double fixed = symbolWidth + dotWidth + lengthWidth + 3 * labelSpacing +
                         (tag.isEmpty() ? 0 : tagWidth + labelSpacing);
    p.save();
    // When the box is narrower than the fixed pieces, the title's room is zero and the rest would
    // run past the right end; the clip cuts it there.
    p.setClipRect(box, Qt::IntersectClip);
    const QColor text = palette.clipLabelText;
    const double midY = box.center().y();
    double x = box.left();
    const QRectF symbol(x, midY - symbolWidth / 2, symbolWidth, symbolWidth);
    if (hasKelvarSymbol(symbolName)) {
        paintKelvarSymbol(p, symbol, symbolName, text);
    } else {
        p.setFont(symbolFont);
        p.setPen(text);
        p.drawText(symbol, Qt::AlignCenter, initial);
    }
    x += symbolWidth + labelSpacing;
    // Each call draws at the shared x and then moves it on, so the order of the calls below is the
    // order on screen.
    auto drawPiece = [&](const QString& piece, const QFont& font, double opacity, double width) {
        p.setFont(font);
        const QRectF at(x, box.top(), width, box.height());
        // A soft shadow under each piece keeps it readable over the waveform.
        p.setPen(kelvarColorAtOpacity(palette.shadowColor, 0.6));
        p.drawText(at.translated(0, 0.5), Qt::AlignVCenter | Qt::AlignLeft, piece);
        p.setPen(kelvarColorAtOpacity(text, opacity));
        p.drawText(at, Qt::AlignVCenter | Qt::AlignLeft, piece);
        x += width + labelSpacing;
    };
    // The title call receives the painter and no font, so the title font has to be set on it
    // beforehand.
    p.setFont(titleFont);
    const ElidedTitle& title =
        elidedClipTitle(titleText, int(std::max(0.0, box.width() - fixed)), p);
    drawPiece(title.text, titleFont, 1, title.advance);
    drawPiece(dot, dotFont, 0.6, dotWidth);
    drawPiece(length, lengthFont, 0.8, lengthWidth);
    if (!tag.isEmpty()) {
        const double tagHeight = QFontMetricsF(tagFont).height() + 2;
        // Here x stands one gap after the length, where the last drawPiece left it.
        const QRectF capsule(x, midY - tagHeight / 2, tagWidth, tagHeight);
        p.setPen(Qt::NoPen);
        p.setBrush(palette.clipLabelBackground);
        p.drawRoundedRect(capsule, 3, 3);
        p.setFont(tagFont);
        p.setPen(text);
        p.drawText(capsule, Qt::AlignCenter, tag);
    }
    p.restore();
}

// Shows the clips a take under review would add. They are worked out for each paint and are not in
// the project, so they use their own start and end instead of a range from the drag.
void TimelineCanvasView::paintReviewClips(QPainter& p, const KelvarPalette& palette,
                                          std::size_t rowBegin, std::size_t rowEnd,
                                          const QRectF& exposed) {
    if (!m_state.vuzPhase.isReview() || !m_state.vuzReviewTake) return;
    // The row range is also held to the rows that exist, so a rowEnd beyond the pane does no harm.
    for (std::size_t r = rowBegin; r < rowEnd && r < m_pane.rows.size(); ++r) {
        const TimelinePaneRow& row = m_pane.rows[r];
        if (!row.isClipTrack) continue;
        for (const TimelineTrackClip& clip : vuzReviewPreviewClips(
                 m_store.project(), m_state.vuzPhase, m_state.vuzReviewTake, row.track)) {
            const double left = m_pane.canvasX(clip.start);
            const ClipItemGeometry g = clipItemGeometry(left, m_pane.canvasX(clip.end), row.height);
            const QRectF body = clipBodyRect(row, g);
            if (!body.adjusted(-2, -2, 2, 4).intersects(exposed)) continue;
            const KelvarLaneTokens tokens = laneTokens(palette, row.track);
            p.save();
            p.setRenderHint(QPainter::Antialiasing);
            QPainterPath shape;
            shape.addRoundedRect(body, clipCornerRadius, clipCornerRadius);
            // The whole shape moved down a point, unlike the thin strip of an ordinary clip. The
            // fill above it is translucent, so the shadow also tints the body.
            p.fillPath(shape.translated(0, 1), kelvarColorAtOpacity(palette.shadowColor, 0.14));
            // Runs from left to right and fades from 0.42 to 0.24, where ordinary clips shade from
            // top to bottom.
            QLinearGradient fill(body.left(), 0, body.right(), 0);
            fill.setColorAt(0, kelvarColorAtOpacity(tokens.led, 0.42));
            fill.setColorAt(1, kelvarColorAtOpacity(tokens.bodyBottom, 0.24));
            p.fillPath(shape, fill);
            // Dashed just inside the border: the take is not on the timeline yet.
            QPen dashed(kelvarColorAtOpacity(tokens.led, 0.9), 1, Qt::CustomDashLine, Qt::FlatCap,
                        Qt::MiterJoin);
            // Dash lengths count in pen widths. With a pen 1 wide that is 5 points drawn and 4
            // left open.
            dashed.setDashPattern({5, 4});
            p.setPen(dashed);
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(body.adjusted(0.5, 0.5, -0.5, -0.5), clipCornerRadius,
                              clipCornerRadius);
            // Painted with the selected look although the clip cannot be in the selection. It also
            // clips to the body, so the dashed border is drawn before it.
            paintClipLEDStrip(p, body, g.tall, tokens.led, true);
            if (g.itemWidth > pendingClipLabelMinimumWidth) {
                const double y = body.top() + g.innerInset - (g.tall ? 2 : 0);
                const QRectF box(body.left() + 7, y, g.itemWidth - 7 - labelSpacing,
                                 g.contentHeight);
                paintClipLabel(p, palette, row.track, QStringLiteral("Pending"),
                               {clip.start, clip.end}, std::nullopt, box, exposed);
            }
            p.restore();
        }
    }
}

TimelineNativeMenu* TimelineCanvasView::buildClipContextMenu(const QPoint& viewportPoint) {
    const QPointF c = canvasPoint(viewportPoint);
    // The header stays at the viewport's left while the canvas scrolls, so its right edge in
    // canvas coordinates is the scroll offset plus its width. A click under it gets no menu even
    // if a clip lies beneath.
    if (c.x() < m_interaction.scrollX + ClipItemMetrics::laneHeaderWidth) return nullptr;
    const TimelineTrackClip* found = clipAt(c);
    if (!found) return nullptr;
    const TimelinePaneRow* row = rowOfTrack(found->trackID);
    if (!row) return nullptr;
    // A copy, because the menu's actions run later, when an edit may have replaced the clip that
    // the pointer leads to.
    const TimelineTrackClip clip = *found;
    const TimelineClipRange shown = m_clipDrag.displayedClipRange(clip);
    const double x0 = m_pane.canvasX(shown.start);
    const ClipItemGeometry g = clipItemGeometry(x0, m_pane.canvasX(shown.end), row->height);
    const double laneX0 = x0 - ClipItemMetrics::laneLabelWidth;
    // Fixed when the menu is built, so an action works on the place that was clicked, not on where
    // the pointer is when a row is chosen.
    const double clickTime = clipMenuClickTime(m_store.project().duration, c.x() - x0, laneX0,
                                               g.itemWidth, m_pane.contentWidth);
    auto* menu = new TimelineNativeMenu(viewport());
    menu->setAccessibleName(QStringLiteral("Clip menu"));
    // Clip, range and time are captured by value and passed on the same way, as the actions
    // outlive this method. Rows of the menu and of its submenus go through the same lambda.
    auto addRow = [this, clip, shown, clickTime](TimelineNativeMenu& into, const ClipMenuRow& r) {
        into.addAction(new TimelineNativeMenuActionItem(
            QString::fromStdString(r.title), r.isEnabled, r.isChecked,
            [this, clip, r, shown, clickTime] { performClipMenuRow(clip, r, shown, clickTime); },
            &into));
    };
    for (const ClipMenuRow& r :
         clipMenuRows(m_store.project(), row->track, clip, shown.start, shown.end)) {
        switch (r.kind) {
            case ClipMenuRow::Kind::separator:
                menu->addSeparator();
                break;
            case ClipMenuRow::Kind::submenu:
                menu->addSubmenu(QString::fromStdString(r.title), [&](TimelineNativeMenu& sub) {
                    for (const ClipMenuRow& item : r.submenu) addRow(sub, item);
                });
                break;
            case ClipMenuRow::Kind::action:
                addRow(*menu, r);
                break;
        }
    }
    return menu;
}

void TimelineCanvasView::performClipMenuRow(const TimelineTrackClip& clip, const ClipMenuRow& row,
                                            const TimelineClipRange& shown, double clickTime) {
    // A frame hold is not applied as an edit here; it is left as a request in the editor state,
    // followed by a refresh of the state and the child widgets. Nothing happens when no hold is
    // possible at the clicked time.
    if (row.action == ClipMenuAction::addFrameHold) {
        const std::optional<FrameHoldRequest> request =
            frameHoldRequestForClip(m_store.project(), clip, clickTime);
        if (!request) return;
        requestFrameHold(m_state, *request);
        changedState();
        placeChildren();
        return;
    }
    // Has to be read before the edits below run, since they may add or remove the very segment it
    // looks for.
    const bool addsHiding = row.action == ClipMenuAction::toggleCursor &&
                            !cursorHidingSegment(m_store.project(), shown.start, shown.end);
    // The list of edits is made once, from the project as it stands before the first of them is
    // applied.
    for (const TimelineEditOperation& edit :
         clipMenuEdits(m_store.project(), clip, row, shown.start, shown.end))
        m_store.apply(edit);
    if (row.action == ClipMenuAction::setProjectEndToSegmentEnd && m_persist) m_persist();
    // Turning the hiding on opens the cursor inspector; turning it off leaves the inspector as it
    // is.
    if (addsHiding) {
        focusInspector(m_state, InspectorTab::cursor, std::nullopt);
        changedState();
    }
}

// Returns true when the pointer is over a place on a clip that has a cut time, and then the
// preview fields in the state belong to this clip. The preview is also set for a cut that is not
// allowed, with the flag telling them apart.
bool TimelineCanvasView::updateClipBladeHover(const QPointF& c) {
    if (m_state.interactionMode != TimelineInteractionMode::blade) return false;
    const TimelineTrackClip* clip =
        c.x() < m_interaction.scrollX + ClipItemMetrics::laneHeaderWidth ? nullptr : clipAt(c);
    std::optional<double> time;
    if (clip) {
        const TimelineClipRange shown = m_clipDrag.displayedClipRange(*clip);
        const double x0 = m_pane.canvasX(shown.start);
        const double width = m_pane.canvasX(shown.end) - x0;
        time = clipBladeTime(shown.start, shown.end, c.x() - x0, width);
    }
    // A time exists only if a clip was found, so the clip may be dereferenced below this point.
    if (!time) {
        // Leaving a clip hands the preview back to the canvas's own hover.
        endClipBladeHover();
        return false;
    }
    m_state.cutPreviewIsOverTimelineItem = true;
    m_state.cutPreviewTime = *time;
    m_state.cutPreviewIsAllowed =
        clipBladeCutAllowed(m_store.project(), *clip, m_state.splitScope, *time);
    return true;
}

void TimelineCanvasView::endClipBladeHover() {
    // Clears the preview only when a clip set it. Without this check, moving over empty canvas
    // would wipe the preview of the canvas's own hover.
    if (!m_state.cutPreviewIsOverTimelineItem) return;
    m_state.cutPreviewIsOverTimelineItem = false;
    m_state.cutPreviewTime.reset();
    m_state.cutPreviewIsAllowed.reset();
}

// Keeps the clip's id and not a pointer, since the project may change before the button is
// released. Any earlier press is forgotten first, even when this one hits nothing.
void TimelineCanvasView::pressClipBlade(const QPointF& c) {
    m_bladePressClip.reset();
    if (m_state.interactionMode != TimelineInteractionMode::blade) return;
    if (c.x() < m_interaction.scrollX + ClipItemMetrics::laneHeaderWidth) return;
    if (const TimelineTrackClip* clip = clipAt(c)) m_bladePressClip = clip->id;
}

void TimelineCanvasView::releaseClipBlade(const QPointF& c) {
    // Taken and cleared in one step, so each early return below still ends the press. The mode is
    // checked again because it may have changed while the button was down.
    const std::optional<Uuid> pressed = std::exchange(m_bladePressClip, std::nullopt);
    if (!pressed || m_state.interactionMode != TimelineInteractionMode::blade) return;
    const TimelineTrackClip* clip = firstClipWithID(m_store.project(), *pressed);
    if (!clip) return;
    const TimelineClipRange shown = m_clipDrag.displayedClipRange(*clip);
    const double x0 = m_pane.canvasX(shown.start);
    // The clip comes from the press but the time from the release, so sliding along the clip
    // before letting go moves the cut. A release that gives no time on that clip cuts nothing.
    const std::optional<double> time =
        clipBladeTime(shown.start, shown.end, c.x() - x0, m_pane.canvasX(shown.end) - x0);
    if (!time) return;
    if (const std::optional<TimelineEditOperation> cut =
            clipBladeCut(m_store.project(), *clip, m_state.splitScope, *time))
        m_store.apply(*cut);
}

}  // namespace vexelo
