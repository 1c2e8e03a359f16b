/*
 * Draws the seam controls and selected gaps of the timeline's clip rows and answers the pointer
 * over them. controls() lays out a row's controls for painting as well as for hit testing, so both
 * work from the same geometry. Its seams come from refresh(), which has to run after the project's
 * clips change and before the other methods are used. A click on a control is a press() that
 * remembers it and a release() that acts on it, while tap() handles clicks on the lane itself.
 * Hover, tooltips and the gap menu start from the same row and control lookups.
 */
#include "Vexelo/Editor/Timeline/Views/LaneGapsInput.h"

#include <QCursor>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <QWidget>

#include "Vexelo/Editor/Session/TimelineEditorState.h"
#include "Vexelo/Editor/Session/TimelineTimeConversions.h"
#include "Vexelo/Editor/Timeline/TimelinePaneLayout.h"
#include "Vexelo/Editor/Timeline/TimelineSelectionRules.h"
#include "Vexelo/Editor/Timeline/Views/TimelineNativeContextMenu.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/UI/Kit/KelvarSymbols.h"
#include "Vexelo/UI/Kit/QtText.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"

namespace vexelo {

namespace {

using Kind = ClipSeamControl::Kind;
constexpr double seamCorner = 2;

// A control's y counts from its row's top, so the top is added here. Its x is used as it stands,
// because controls() has already moved it past the lane labels.
QRectF rectOf(const ClipSeamControl& c, double rowTop) {
    return {c.x, rowTop + c.y, c.width, c.height};
}

void paintSymbol(QPainter& p, const QRectF& frame, double size, const char* name,
                 const QColor& color) {
    const QRectF box(frame.center().x() - size / 2, frame.center().y() - size / 2, size, size);
    paintKelvarSymbol(p, box, QString::fromLatin1(name), color);
}

void paintAddTransition(QPainter& p, const KelvarPalette& palette, const QRectF& r) {
    p.setBrush(kelvarColorAtOpacity(palette.surfacePrimary, 0.78));
    p.setPen(QPen(kelvarColorAtOpacity(palette.controlBorder, 0.45), 1));
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), seamCorner, seamCorner);
    paintSymbol(p, r, 13, "plus.diamond.fill", kelvarColorAtOpacity(palette.textPrimary, 0.9));
}

// Takes just the width and vertical centre from the frame; the band is 22 high whatever the
// frame's height. A frame from 10 to 50 has its centre at 30, so the band runs from 19 to 41.
void paintTransitionChip(QPainter& p, const KelvarPalette& palette, const ClipSeamControl& c,
                         const QRectF& frame) {
    const QRectF r(frame.left(), frame.center().y() - 11, frame.width(), 22);
    QLinearGradient fill(r.topLeft(), r.topRight());
    fill.setColorAt(0, kelvarColorAtOpacity(palette.frozenWater, c.selected ? 0.34 : 0.22));
    fill.setColorAt(1, kelvarColorAtOpacity(palette.frozenWater, c.selected ? 0.18 : 0.10));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(r, seamCorner, seamCorner);
    p.fillRect(QRectF(r.center().x() - 0.5, r.top(), 1, r.height()),
               kelvarColorAtOpacity(palette.surfacePrimary, 0.75));
    // The kind's badge: a 17 pt square turned into a diamond.
    p.save();
    // The origin moves to the chip's centre before the turn, so a square centred on zero rotates
    // in place. The save and restore around it keep the code and the border upright.
    p.translate(r.center());
    p.rotate(45);
    p.setBrush(c.selected ? palette.frozenWater : kelvarColorAtOpacity(palette.textPrimary, 0.95));
    p.drawRoundedRect(QRectF(-8.5, -8.5, 17, 17), seamCorner, seamCorner);
    p.restore();
    QFont font = p.font();
    font.setPixelSize(10);
    font.setWeight(QFont::Black);
    p.setFont(font);
    p.setPen(palette.surfacePrimary);
    p.drawText(QRectF(r.center().x() - 12, r.top(), 24, r.height()), Qt::AlignCenter,
               qText(c.code));
    // restore() brought the gradient back as the brush. Without clearing it, the outline drawn
    // last would fill over the badge and its code.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(c.selected ? kelvarColorAtOpacity(palette.frozenWater, 0.95)
                             : kelvarColorAtOpacity(palette.controlBorder, 0.55),
                  1));
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), seamCorner, seamCorner);
}

void paintMerge(QPainter& p, const KelvarPalette& palette, const QRectF& r) {
    p.setPen(Qt::NoPen);
    p.setBrush(kelvarColorAtOpacity(palette.surfacePrimary, 0.85));
    p.drawEllipse(r);
    paintSymbol(p, r, 12, "link.circle.fill", kelvarColorAtOpacity(palette.frozenWater, 0.95));
}

void paintBoundary(QPainter& p, const KelvarPalette& palette, const ClipSeamControl& c,
                   const QRectF& r) {
    p.setBrush(c.selected ? palette.frozenWater
                          : kelvarColorAtOpacity(palette.surfacePrimary, 0.78));
    p.setPen(QPen(c.selected ? kelvarColorAtOpacity(palette.frozenWater, 0.95)
                             : kelvarColorAtOpacity(palette.controlBorder, 0.55),
                  1));
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), seamCorner, seamCorner);
    const QColor ink =
        c.selected ? palette.surfacePrimary : kelvarColorAtOpacity(palette.textPrimary, 0.9);
    // An empty code gives a centred plus alone; otherwise the arrow tells an intro from the other
    // boundary kind.
    const char* symbol = c.code.empty()          ? "plus.diamond.fill"
                         : c.kind == Kind::intro ? "arrow.right.to.line.compact"
                                                 : "arrow.left.to.line.compact";
    if (c.code.empty()) return paintSymbol(p, r, 10, symbol, ink);
    QFont font = p.font();
    font.setPixelSize(10);
    font.setBold(true);
    const double textWidth = QFontMetricsF(font).horizontalAdvance(qText(c.code));
    // Symbol and code side by side, 4 pt apart, centred; the code shrinks to 0.75 before it
    // is cut.
    const double room = r.width() - 10 - 4 - 4;
    if (textWidth > room) font.setPixelSize(std::max(7.5, 10 * room / textWidth));
    // Measured again because the font may just have shrunk. Centring by the first width would
    // leave the symbol and code left of the middle.
    const double shown = std::min(textWidth, QFontMetricsF(font).horizontalAdvance(qText(c.code)));
    // With a code shown 30 wide the content is 10 + 4 + 30 = 44, so the symbol starts 22 left of
    // the centre and the code 14 after that.
    const double left = r.center().x() - (10 + 4 + shown) / 2;
    paintSymbol(p, QRectF(left, r.top(), 10, r.height()), 10, symbol, ink);
    p.setFont(font);
    p.setPen(ink);
    // The text box ends at the control's right edge, which cuts a code that is still too wide; the
    // lower bound keeps its width from going negative.
    p.drawText(QRectF(left + 14, r.top(), std::max(0.0, r.right() - left - 14), r.height()),
               Qt::AlignVCenter | Qt::AlignLeft, qText(c.code));
}

}  // namespace

// The two callbacks must run in pairs, since each push adds an entry to a stack shared by the
// whole application. The view is tested for null and never dereferenced; with a null view neither
// callback touches the application's cursor.
static LaneGapCursor laneGapsPointingHand(QWidget* cursorView) {
    // Pushed on the application's cursor stack like the kit's pushed cursors.
    return LaneGapCursor(
        [cursorView] {
            if (cursorView) QGuiApplication::setOverrideCursor(QCursor(Qt::PointingHandCursor));
        },
        [cursorView] {
            if (cursorView) QGuiApplication::restoreOverrideCursor();
        });
}

// Gaps and controls get a cursor object each, so either can be pushed or popped without the
// other's state changing.
LaneGapsInput::LaneGapsInput(TimelineEditorStore& store, TimelineEditorState& state,
                             QWidget* cursorView)
    : m_store(store),
      m_state(state),
      m_gapCursor(laneGapsPointingHand(cursorView)),
      m_controlCursor(laneGapsPointingHand(cursorView)) {}

LaneGapsInput::~LaneGapsInput() = default;

// Rebuilding the seam index is skipped while the clip key is unchanged, so this can be called
// often. The key is stored together with the index built for it; the two must change together.
void LaneGapsInput::refresh() {
    const std::size_t key = TimelineSeamIndex::clipKey(m_store.project());
    if (key == m_seamKey) return;
    m_seams = TimelineSeamIndex(m_store.project());
    m_seamKey = key;
}

// Lays out the controls of one row for a span of timeline time; a row that is not a clip track has
// none. The result is a fresh vector with x in canvas coordinates and y still relative to the row,
// which rectOf() and controlAt() both count on.
std::vector<ClipSeamControl> LaneGapsInput::controls(const TimelinePaneLayout& pane,
                                                     const TimelinePaneRow& row, double from,
                                                     double to) const {
    if (!row.isClipTrack) return {};
    std::vector<ClipSeamControl> controls = clipSeamControls(
        m_store.project(), m_state, m_seams, row.track, pane.contentWidth, row.height, from, to);
    // Row coordinates start at the lanes' left edge.
    for (ClipSeamControl& c : controls) c.x += TimelineEditorMetrics::laneLabelWidth;
    return controls;
}

void LaneGapsInput::paint(QPainter& p, const KelvarPalette& palette, const TimelinePaneLayout& pane,
                          std::size_t rowBegin, std::size_t rowEnd, double from, double to) const {
    const TimelineProject& project = m_store.project();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // rowEnd may lie past the last row; the second test stops the loop there.
    for (std::size_t r = rowBegin; r < rowEnd && r < pane.rows.size(); ++r) {
        const TimelinePaneRow& row = pane.rows[r];
        if (!row.isClipTrack) continue;
        // Selected gaps of the row, above its clips.
        for (const TimelineSelectionItem& item : project.selectedTimelineItems) {
            // Takes gaps of the clip lane on this very track that touch the painted span. One that
            // ends exactly at its start is still drawn.
            const auto* gap = std::get_if<TimelineSelectionItem::Gap>(&item.value);
            if (!gap || gap->value.lane != TimelineGapLane::clip ||
                gap->value.trackID != row.track.id || gap->value.end < from ||
                gap->value.start > to)
                continue;
            const double left = pane.canvasX(gap->value.start);
            // A very short gap is widened to 8 so that it stays visible: one from x 200 to 203 is
            // marked from 200 to 208. Half the inset goes above the mark and half below.
            const QRectF mark(left, row.top + TimelineEditorMetrics::clipInset * 0.5,
                              std::max(pane.canvasX(gap->value.end) - left, 8.0),
                              std::max(row.height - TimelineEditorMetrics::clipInset, 1.0));
            p.setBrush(kelvarColorAtOpacity(palette.focusRing, 0.16));
            p.setPen(QPen(kelvarColorAtOpacity(palette.focusRing, 0.8), 1, Qt::DashLine));
            p.drawRoundedRect(mark.adjusted(0.5, 0.5, -0.5, -0.5), seamCorner, seamCorner);
        }
        std::vector<ClipSeamControl> shown = controls(pane, row, from, to);
        // Higher z is painted later and so lies on top; the stable sort keeps the layout's order
        // among equals.
        std::stable_sort(shown.begin(), shown.end(),
                         [](const auto& a, const auto& b) { return a.z < b.z; });
        for (const ClipSeamControl& c : shown) {
            const QRectF rect = rectOf(c, row.top);
            switch (c.kind) {
                case Kind::addTransition:
                    paintAddTransition(p, palette, rect);
                    break;
                case Kind::transitionChip:
                    paintTransitionChip(p, palette, c, rect);
                    break;
                case Kind::merge:
                    paintMerge(p, palette, rect);
                    break;
                case Kind::intro:
                case Kind::outro:
                    paintBoundary(p, palette, c, rect);
                    break;
            }
        }
    }
    p.restore();
}

// Needs the rows' tops in ascending order. The search finds the first row that starts below y and
// steps back one. With rows at 0 and 40, each 36 high, y 20 gives the first row and y 38 falls
// between them and gives null. A row's bottom edge still counts as inside, unless the next row
// starts right there and takes it.
const TimelinePaneRow* LaneGapsInput::rowAt(const TimelinePaneLayout& pane, double y) const {
    // Rows are laid out top to bottom.
    auto it = std::upper_bound(pane.rows.begin(), pane.rows.end(), y,
                               [](double v, const TimelinePaneRow& row) { return v < row.top; });
    if (it == pane.rows.begin()) return nullptr;
    const TimelinePaneRow& row = *std::prev(it);
    return y <= row.top + row.height ? &row : nullptr;
}

// Undoes the label offset that controls() adds, so x counts from the lanes' left edge and is
// negative over the labels.
LanePoint LaneGapsInput::lanePoint(const TimelinePaneLayout& pane, const TimelinePaneRow& row,
                                   QPointF canvas, double scrollX) const {
    return {pane.contentWidth, row.height, canvas.x() - TimelineEditorMetrics::laneLabelWidth,
            canvas.y() - row.top, scrollX};
}

// The returned pointer leads into the caller's vector, so that vector must stay alive and
// unchanged while the hit is used. The row under the point is tried first and wins over the one
// below.
const ClipSeamControl* LaneGapsInput::controlAt(const TimelinePaneLayout& pane, QPointF canvas,
                                                std::vector<ClipSeamControl>& controls) const {
    // The merge button reaches 5 pt above its row, so the row below the point is looked at too.
    for (double probe : {canvas.y(), canvas.y() + 8}) {
        const TimelinePaneRow* row = rowAt(pane, probe);
        if (!row || !row->isClipTrack) continue;
        const double t = pane.timeAtCanvasX(canvas.x());
        // An empty time span, from t to t, limits the layout to what belongs at the pointer.
        controls = this->controls(pane, *row, t, t);
        // The y passed on is the real one, not the probe's. At y 97 above a row that starts at
        // 100, the second probe, 105, finds the row and the control is tested at -3.
        if (const ClipSeamControl* hit =
                clipSeamControlAt(controls, canvas.x(), canvas.y() - row->top))
            return hit;
    }
    return nullptr;
}

// Returns whether a control took the press, in which case the matching release() belongs here too.
// The control is copied, since the layout it was found in ends with this call.
bool LaneGapsInput::press(const TimelinePaneLayout& pane, QPointF canvas) {
    // Cleared before the tool check, so a press made with another tool cannot leave an older
    // control waiting for the next release.
    m_pressed.reset();
    // The other tools act on the lanes themselves (the blade cuts through a chip).
    if (m_state.interactionMode != TimelineInteractionMode::select) return false;
    std::vector<ClipSeamControl> controls;
    if (const ClipSeamControl* hit = controlAt(pane, canvas, controls)) m_pressed = *hit;
    return m_pressed.has_value();
}

// Acts if the pointer is still on the control it pressed; sliding off cancels. Either way the
// release is used up and the result is true. False means that no press was held here.
bool LaneGapsInput::release(const TimelinePaneLayout& pane, QPointF canvas,
                            LaneClickModifiers modifiers) {
    const std::optional<ClipSeamControl> pressed = std::exchange(m_pressed, std::nullopt);
    if (!pressed) return false;
    std::vector<ClipSeamControl> controls;
    const ClipSeamControl* hit = controlAt(pane, canvas, controls);
    // The layout is made afresh, so the control is recognised by kind, seam and edge. One that has
    // shifted a little since the press still matches.
    if (hit && hit->kind == pressed->kind && hit->seam == pressed->seam &&
        hit->edge == pressed->edge)
        pressClipSeamControl(m_store, m_state, *hit, {modifiers.shift, modifiers.ctrl});
    return true;
}

void LaneGapsInput::tap(const TimelinePaneLayout& pane, QPointF canvas, double scrollX,
                        LaneClickModifiers modifiers,
                        const std::function<bool(TimelineTrackKind)>& hasLaneWidget) {
    const TimelinePaneRow* row = rowAt(pane, canvas.y());
    if (!row) return;
    const LanePoint point = lanePoint(pane, *row, canvas, scrollX);
    // A copy: the first edit of the click lays the canvas out again, and the pane's rows with it.
    const TimelineTrack track = row->track;
    // An empty callback counts as no lane widget; calling it would throw.
    switch (laneBackgroundRoute(track.kind, hasLaneWidget && hasLaneWidget(track.kind))) {
        case LaneBackgroundRoute::none:
            return;
        case LaneBackgroundRoute::backgroundTap:
            return handleLaneBackgroundTap(m_store, m_state, track, point, modifiers);
        case LaneBackgroundRoute::segmentAdd:
            return handleSegmentLaneBackgroundClick(m_store, m_state, track, point, modifiers);
    }
}

// Lists the add and merge controls at the hover time over every clip row, not just the row under
// the pointer, as keys that hover() can compare. The last letter keeps the two kinds apart on one
// seam: track a with seam s gives "ast" for add and "asm" for merge.
std::vector<std::string> LaneGapsInput::shownHoverControls(const TimelinePaneLayout& pane) const {
    std::vector<std::string> shown;
    if (!m_state.hoverPreviewTime) return shown;
    const double t = *m_state.hoverPreviewTime;
    for (const TimelinePaneRow& row : pane.rows) {
        if (!row.isClipTrack) continue;
        for (const ClipSeamControl& c : controls(pane, row, t, t))
            if (c.kind == Kind::addTransition || c.kind == Kind::merge)
                shown.push_back(row.track.id + c.seam.id() + (c.kind == Kind::merge ? "m" : "t"));
    }
    return shown;
}

// A missing point means the pointer is over no part of the canvas, which drops both cursors. The
// result is true when the set of hover controls differs from the last call's, so a caller can
// repaint just then. The hover time is read from the editor state and must be up to date before
// this call.
bool LaneGapsInput::hover(const TimelinePaneLayout& pane, std::optional<QPointF> canvas,
                          double scrollX) {
    const TimelinePaneRow* row = canvas ? rowAt(pane, canvas->y()) : nullptr;
    if (row) {
        m_gapCursor.update(m_store.project(), m_state, row->track,
                           lanePoint(pane, *row, *canvas, scrollX), false, m_hoverGaps);
    } else {
        m_gapCursor.pop();
    }
    std::vector<ClipSeamControl> controls;
    m_controlCursor.show(canvas && controlAt(pane, *canvas, controls));
    std::vector<std::string> shown = shownHoverControls(pane);
    if (shown == m_shownHover) return false;
    m_shownHover = std::move(shown);
    return true;
}

// The text is returned by value because the hit lies in a vector that ends with this call.
std::optional<std::string> LaneGapsInput::helpAt(const TimelinePaneLayout& pane,
                                                 QPointF canvas) const {
    std::vector<ClipSeamControl> controls;
    if (const ClipSeamControl* hit = controlAt(pane, canvas, controls)) return hit->help;
    return std::nullopt;
}

// False means nothing was found to explain at this point, and no tooltip call was made.
bool LaneGapsInput::showHelp(const TimelinePaneLayout& pane, QPointF canvas, QPoint globalPos,
                             QWidget* view) {
    const std::optional<std::string> help = helpAt(pane, canvas);
    if (!help) return false;
    QToolTip::showText(globalPos, qText(*help), view);
    return true;
}

// Returns null outside the select tool, between rows and where no gap lies under the pointer, so
// the caller must be ready for no menu. Otherwise the menu is created with the given parent and
// left for the caller to show.
TimelineNativeMenu* LaneGapsInput::menuAt(const TimelinePaneLayout& pane, QPointF canvas,
                                          double scrollX, QWidget* parent) {
    if (m_state.interactionMode != TimelineInteractionMode::select) return nullptr;
    const TimelinePaneRow* row = rowAt(pane, canvas.y());
    if (!row) return nullptr;
    const LanePoint point = lanePoint(pane, *row, canvas, scrollX);
    const TimelineProject& project = m_store.project();
    const auto gap =
        gapUnderPointer(project, row->track, laneTime(project, point), point.y, point.laneHeight);
    if (!gap) return nullptr;
    auto* menu = new TimelineNativeMenu(parent);
    menu->setAccessibleName(QStringLiteral("Gap menu"));
    TimelineEditorStore& store = m_store;
    // The action may run long after this call, so it holds its own copy of the gap. The store is
    // held by reference and must outlive the menu.
    menu->addAction(new TimelineNativeMenuActionItem(
        QString::fromLatin1(rippleDeleteGapTitle), true, false,
        [&store, gap = *gap] { rippleDeleteGap(store, gap); }, menu));
    return menu;
}

}  // namespace vexelo
