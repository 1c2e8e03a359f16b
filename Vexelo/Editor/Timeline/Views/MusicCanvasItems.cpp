// The background music's row on the canvas: its bar drawn as the audio lanes' clips are, with a
// mark where the file starts again, its pinned header, the widget that names the bar for the
// accessibility tree, its tooltip and its click, which shows the Audio tab.

#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <cmath>

#include "Vexelo/Editor/Session/TimelineEditorState.h"
#include "Vexelo/Editor/Session/TimelineTimeConversions.h"
#include "Vexelo/Editor/Timeline/ClipItemRules.h"
#include "Vexelo/Editor/Timeline/TimelineSelectionRules.h"
#include "Vexelo/Editor/Timeline/Views/TimelineCanvasView.h"
#include "Vexelo/Editor/Timeline/Views/TimelineLaneLEDStrip.h"
#include "Vexelo/UI/Kit/KelvarPainter.h"
#include "Vexelo/UI/Kit/KelvarSymbols.h"
#include "Vexelo/UI/Kit/QtText.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

namespace {

constexpr const char* musicSymbol = "music.note";
constexpr double musicBarCornerRadius = 2;
// Music is never selected: its bar is drawn as an unselected clip is.
constexpr double musicBarOpacity = 0.44;
constexpr double musicLabelSpacing = 4;
// Repeats closer than this on screen are not marked: at that zoom they would fill the bar.
constexpr double musicLoopMarkMinimumSpacing = 6;

const LaneLEDStripMetrics musicLEDStripMetrics{2, 2, 3, 4, 1.3, 2.2, 4};

const KelvarLaneTokens& musicLaneTokens(const KelvarPalette& palette) {
    return palette.laneTokensByRole[KelvarLaneRole::audio];
}

QString musicLaneTitle() {
    return QStringLiteral("Background Music");
}

// The header of a lane no track owns: its LED bar and symbol, and no eye, for there is nothing
// to hide; the music is removed in the Audio tab.
class TimelineMusicLaneHeaderView : public QWidget {
public:
    explicit TimelineMusicLaneHeaderView(QWidget* parent) : QWidget(parent) {
        setAccessibleName(musicLaneTitle() + QStringLiteral(" lane header"));
        setToolTip(musicLaneTitle());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const KelvarPalette& palette = kelvarTheme(this);
        const QColor led = musicLaneTokens(palette).led;
        QPainter p(this);
        p.fillRect(rect(), palette.surfacePrimary);
        p.fillRect(QRectF(width() - 1, 0, 1, height()),
                   kelvarColorAtOpacity(palette.separator, 0.6));
        p.fillRect(QRectF(0, 0, 2, height()), kelvarColorAtOpacity(led, 0.85));
        paintKelvarSymbol(p, QRectF(2, 0, 22, height()).adjusted(6, 0, -6, 0),
                          QString::fromLatin1(musicSymbol), kelvarColorAtOpacity(led, 0.92));
    }
};

}  // namespace

void TimelineCanvasView::setMusicLane(
    std::function<std::optional<TimelineMusicLaneSource>()> source) {
    m_musicLane = std::move(source);
    ++m_lanePlacements[TimelineTrackKind::audio];
    relayout();
}

QWidget* TimelineCanvasView::musicLaneHeader() const {
    return m_musicHeader && m_pane.musicRow ? m_musicHeader : nullptr;
}

QWidget* TimelineCanvasView::musicLaneBar() const {
    return m_musicBar && m_pane.musicRow ? m_musicBar : nullptr;
}

std::optional<QRectF> TimelineCanvasView::musicBarRect() const {
    if (!m_pane.musicRow) return std::nullopt;
    const TimelinePaneMusicRow& row = *m_pane.musicRow;
    const ClipItemGeometry g =
        clipItemGeometry(m_pane.canvasX(row.span.start), m_pane.canvasX(row.span.end), row.height);
    // Placed in its row as a clip is in its lane.
    const double top =
        row.top + (row.height - g.bodyHeight) / 2 + TimelineEditorMetrics::clipInset / 2;
    return QRectF(g.x0, top, g.itemWidth, g.bodyHeight);
}

bool TimelineCanvasView::isOverMusicBar(const QPointF& c) const {
    const std::optional<QRectF> bar = musicBarRect();
    return bar && bar->contains(c) &&
           c.x() >= m_interaction.scrollX + TimelineEditorMetrics::laneHeaderWidth;
}

void TimelineCanvasView::paintMusicRow(QPainter& p, const KelvarPalette& palette,
                                       const QRectF& exposed) {
    const std::optional<QRectF> found = musicBarRect();
    if (!found || !found->adjusted(-2, -2, 2, 4).intersects(exposed)) return;
    const QRectF body = *found;
    const TimelinePaneMusicRow& row = *m_pane.musicRow;
    const KelvarLaneTokens& tokens = musicLaneTokens(palette);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(QRectF(body.left() + musicBarCornerRadius, body.bottom(),
                      std::max(0.0, body.width() - 2 * musicBarCornerRadius), 1),
               kelvarColorAtOpacity(palette.shadowColor, 0.14));
    QLinearGradient fill(0, body.top(), 0, body.bottom());
    fill.setColorAt(0, tokens.bodyTop);
    fill.setColorAt(1, tokens.bodyBottom);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.setOpacity(musicBarOpacity);
    p.drawRoundedRect(body, musicBarCornerRadius, musicBarCornerRadius);
    p.setOpacity(1);
    p.setPen(QPen(kelvarColorAtOpacity(palette.textPrimary, 0.1), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(body.adjusted(0.5, 0.5, -0.5, -0.5), musicBarCornerRadius,
                      musicBarCornerRadius);
    p.setClipRect(body, Qt::IntersectClip);
    const LaneLEDStripMetrics& led = musicLEDStripMetrics;
    const QRectF ledBar(body.left() + led.horizontalInset, body.top() + led.topInset,
                        std::max(0.0, body.width() - 2 * led.horizontalInset), led.thickness);
    TimelineLaneLEDStrip::paintStrip(p, ledBar, tokens.led, laneLEDStripLook(false, false, led),
                                     led);

    // Where the file starts again: a notch in the LED colour across the bar.
    const TimelineMusicLaneSpan& span = row.span;
    if (span.loops() && m_pane.duration > 0) {
        const double spacing = *span.fileDuration * m_pane.contentWidth / m_pane.duration;
        if (spacing >= musicLoopMarkMinimumSpacing) {
            const double from = m_pane.timeAtCanvasX(exposed.left() - 2);
            const double to = m_pane.timeAtCanvasX(exposed.right() + 2);
            const auto limit = std::size_t(exposed.width() / musicLoopMarkMinimumSpacing) + 2;
            const QColor mark = kelvarColorAtOpacity(tokens.led, 0.9);
            const QColor shade = kelvarColorAtOpacity(palette.shadowColor, 0.35);
            for (double t : span.loopStartsBetween(from, to, limit)) {
                const double x = std::round(m_pane.canvasX(t));
                p.fillRect(QRectF(x, body.top() + 1, 1, body.height() - 2), mark);
                p.fillRect(QRectF(x + 1, body.top() + 1, 1, body.height() - 2), shade);
            }
        }
    }
    p.setClipping(false);

    const ClipItemGeometry g =
        clipItemGeometry(body.left(), body.left() + body.width(), row.height);
    if (g.itemWidth > clipLabelMinimumWidth) {
        const double offset = clipLabelOffsetX(m_interaction.scrollX, body.left(), g.itemWidth);
        const ClipLabelBand band = clipLabelBand(row.top, row.height, body.top(), g, false);
        const QRectF box(body.left() + offset + musicLabelSpacing, band.top,
                         g.itemWidth - offset - 2 * musicLabelSpacing, band.height);
        paintItemLabel(p, palette, QString::fromLatin1(musicSymbol), QStringLiteral("M"),
                       qText(span.title), {span.start, span.end},
                       span.loops() ? std::optional<std::string>("Loop") : std::nullopt, box,
                       exposed);
    }
    p.restore();
}

void TimelineCanvasView::placeMusicLane(int sx, int sy) {
    if (!m_pane.musicRow) {
        if (m_musicHeader) m_musicHeader->hide();
        if (m_musicBar) m_musicBar->hide();
        return;
    }
    const TimelinePaneMusicRow& row = *m_pane.musicRow;
    if (!m_musicHeader) m_musicHeader = new TimelineMusicLaneHeaderView(viewport());
    m_musicHeader->setGeometry(0, int(row.top) - sy, int(TimelineEditorMetrics::laneHeaderWidth),
                               int(std::ceil(row.height)));
    m_musicHeader->show();
    m_musicHeader->raise();

    if (!m_musicBar) {
        // Painted by the canvas; the widget only names the bar, and lets presses through to the
        // canvas, which seeks there and shows the Audio tab.
        m_musicBar = new QWidget(viewport());
        m_musicBar->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_musicBar->setFocusPolicy(Qt::NoFocus);
    }
    const QString name = qText(timelineMusicLaneDescription(row.span));
    if (m_musicBar->accessibleName() != name) m_musicBar->setAccessibleName(name);
    // The part of the bar between the headers and the viewport's right edge.
    const QRectF bar = musicBarRect()->translated(-sx, -sy);
    const QRectF shown = bar.intersected(
        QRectF(TimelineEditorMetrics::laneHeaderWidth, 0,
               std::max(0.0, viewport()->width() - TimelineEditorMetrics::laneHeaderWidth),
               viewport()->height()));
    m_musicBar->setGeometry(shown.toAlignedRect());
    m_musicBar->setVisible(!shown.isEmpty());
}

bool TimelineCanvasView::showMusicHelp(const QPointF& c, const QPoint& globalPos) {
    if (!isOverMusicBar(c)) return false;
    QToolTip::showText(
        globalPos,
        qText(timelineMusicLaneDescription(m_pane.musicRow->span)) +
            QStringLiteral(".\nClick to choose the music and its volume in the Audio tab."),
        viewport());
    return true;
}

void TimelineCanvasView::tapMusicBar(const std::optional<QPointF>& pressedAt, const QPointF& c) {
    if (!pressedAt || m_state.interactionMode != TimelineInteractionMode::select) return;
    if (std::hypot(c.x() - pressedAt->x(), c.y() - pressedAt->y()) >=
        TimelineCanvasPointer::dragMinimumDistance)
        return;
    if (!isOverMusicBar(c) || !isOverMusicBar(*pressedAt)) return;
    focusInspector(m_state, InspectorTab::audio, std::nullopt);
}

}  // namespace vexelo
