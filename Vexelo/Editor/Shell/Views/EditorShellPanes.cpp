/*
 * Paints the editor's placeholder pane, split handle and timeline card, and turns drags on the
 * handle into changes of the editor's split. Mouse events become a y in the coordinates of
 * `m_space` and go out through `onDrag` and `onDragEnd`, which `dragSplitOf` connects to the
 * session state. The timeline card and its shadow are sibling widgets: the pane creates, places
 * and deletes the shadow, and both build their outline from one shape function so that they line
 * up. Colours are read from the theme at each paint.
 */
#include "Vexelo/Editor/Shell/Views/EditorShellPanes.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "Vexelo/Editor/Session/EditorSplitLayout.h"
#include "Vexelo/Editor/Session/TimelineEditorState.h"
#include "Vexelo/UI/Hover/KelvarShadow.h"
#include "Vexelo/UI/Hover/KelvarTooltipModifier.h"
#include "Vexelo/UI/Hover/PointerCursorModifier.h"
#include "Vexelo/UI/Kit/KelvarPainter.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

EditorPlaceholderPane::EditorPlaceholderPane(const QString& title, const QString& detail,
                                             QWidget* parent)
    : QWidget(parent), m_title(title), m_detail(detail) {
    setAccessibleName(title);
    setAccessibleDescription(detail);
    setObjectName(title);
}

void EditorPlaceholderPane::paintEvent(QPaintEvent*) {
    const KelvarPalette& theme = kelvarTheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by a pixel so the outline's pen, which is centred on the path, is not cut off at the
    // widget's edge.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath shape;
    shape.addRoundedRect(box, 8, 8);
    painter.fillPath(shape, kelvarColorAtOpacity(theme.surfaceSecondary, 0.35));
    QPen dashed(kelvarColorAtOpacity(theme.separator, 0.6), 1, Qt::DashLine);
    painter.setPen(dashed);
    painter.drawPath(shape);
    QFont font = painter.font();
    font.setPixelSize(13);
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    painter.setPen(theme.textSecondary);
    const QRectF text = box.adjusted(10, 8, -10, -8);
    const QFontMetricsF metrics(font);
    const double titleHeight = metrics.height();
    // The title ends at the middle and the detail starts 2 below it. With the middle at 50 and a
    // title height of 16, the title spans 34 to 50 and the detail wraps down from 52.
    painter.drawText(
        QRectF(text.left(), text.center().y() - titleHeight, text.width(), titleHeight),
        Qt::AlignCenter, m_title);
    font.setPixelSize(11);
    font.setWeight(QFont::Normal);
    painter.setFont(font);
    painter.setPen(theme.textMuted);
    painter.drawText(
        QRectF(text.left(), text.center().y() + 2, text.width(), text.bottom() - text.center().y()),
        Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, m_detail);
}

EditorSplitHandle::EditorSplitHandle(QWidget* space, QWidget* parent)
    : QWidget(parent), m_space(space) {
    setAccessibleName(QStringLiteral("Preview and timeline divider"));
    setFixedHeight(10);
    pointerCursor(this, PointerCursorKind::resizeUpDown);
    kelvarTooltip(this, QStringLiteral("Drag to resize the preview and timeline areas."));
}

// Replaces both callbacks. `state` is captured by reference, so it must outlive the handle's
// drags; `updateState` is copied.
void EditorSplitHandle::dragSplitOf(
    const TimelineEditorState& state,
    std::function<void(const std::function<void(TimelineEditorState&)>&)> updateState) {
    onDrag = [this, &state, updateState](double y) {
        // Worked out anew for each drag event, so the limits follow the current height of
        // `m_space`.
        const EditorSplitLayout split =
            editorSplitLayout(m_space->height(), state.split.previewHeightFraction);
        // The change captures the local `y` and `split` by reference, so `updateState` has to run
        // it before returning and must not queue it.
        updateState([&](TimelineEditorState& s) {
            s.split.updateSplitDrag(y, split.usableHeight, split.lowerFraction,
                                    split.upperFraction);
        });
    };
    onDragEnd = [updateState] {
        updateState([](TimelineEditorState& s) { s.split.endSplitDrag(); });
    };
}

void EditorSplitHandle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A centred 80 by 4 grip; the radius of 2 rounds its ends fully. In a handle 400 wide and 10
    // high it covers x 160 to 240 and y 3 to 7.
    const QRectF grip(width() / 2.0 - 40, height() / 2.0 - 2, 80, 4);
    QPainterPath capsule;
    capsule.addRoundedRect(grip, 2, 2);
    painter.fillPath(capsule, kelvarTheme(this).glassHighlight);
}

void EditorSplitHandle::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    m_dragging = true;
    // A drag with no minimum distance: the press is its first change.
    if (onDrag) onDrag(mapTo(m_space, QPoint(0, 0)).y() + event->position().y());
}

void EditorSplitHandle::mouseMoveEvent(QMouseEvent* event) {
    if (!m_dragging) return QWidget::mouseMoveEvent(event);
    // The handle moves with the split while it is dragged, so its own y alone would drift. Adding
    // its top gives a steady position: top 300 and local 4 make 304. `mapTo` needs `m_space` to be
    // an ancestor of the handle.
    if (onDrag) onDrag(mapTo(m_space, QPoint(0, 0)).y() + event->position().y());
}

void EditorSplitHandle::mouseReleaseEvent(QMouseEvent* event) {
    // Releasing another button in mid-drag goes to the base class and leaves the drag running.
    if (!m_dragging || event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    m_dragging = false;
    if (onDragEnd) onDragEnd();
}

namespace {

// The half-pixel inset puts the thin outline on pixel centres, inside the bounds.
QPainterPath timelineCardShape(const QRectF& bounds) {
    QPainterPath shape;
    shape.addRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), EditorTimelinePane::cornerRadius,
                         EditorTimelinePane::cornerRadius);
    return shape;
}

// How far the wide shadow (blurred 16, 8 lower) reaches past the card: its blur spreads 24
// pixels.
constexpr QMargins timelineCardShadowReach{24, 16, 24, 32};

// The card's two shadows, drawn beneath the panes around the card; sliced, as the card is.
class EditorTimelineCardShadow : public QWidget {
public:
    explicit EditorTimelineCardShadow(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("editor-timeline-card-shadow"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    // Lies around `card` (the parent's coordinates) as far as the parent reaches.
    void follow(const QRect& card) {
        // The reach is 16 above and 32 below because the 24 of blur is shifted down by 8. A card
        // at (4, 400) of 992 by 196 in a 1000 by 600 parent gives (0, 384), 1000 by 216, and
        // `m_card` then starts at (4, 16).
        const QRect around = card.marginsAdded(timelineCardShadowReach) & parentWidget()->rect();
        m_card = card.translated(-around.topLeft());
        if (geometry() != around) setGeometry(around);
        update();
    }

protected:
    // `QRect::right()` and `bottom()` name the last pixel inside, hence the extra 1 taken off for
    // the room on those sides.
    void paintEvent(QPaintEvent*) override {
        const KelvarPalette& theme = kelvarTheme(this);
        QPainter painter(this);
        // The parts of the reach the parent leaves, which the tile keeps around the card.
        const QMargins room(m_card.left(), m_card.top(), width() - m_card.right() - 1,
                            height() - m_card.bottom() - 1);
        // The blur is even along the card's straight edges from the corner and offset on.
        constexpr int edge = int(EditorTimelinePane::cornerRadius) + 24 + 8 + 1;
        // Names the colour and the room, which the drawing depends on. The card's size is left out
        // because only the straight middle stretches with it.
        const QString key = QStringLiteral("timeline card shadow %1 %2 %3 %4 %5")
                                .arg(theme.shadowColor.rgba64())
                                .arg(room.left())
                                .arg(room.top())
                                .arg(room.right())
                                .arg(room.bottom());
        kelvarDrawSlicedCard(
            painter, rect(), key,
            {room.left() + edge, room.top() + edge, room.right() + edge, room.bottom() + edge},
            [&theme, room](QPainter& p, const QRectF& bounds) {
                // Taking the room off the tile's bounds leaves the card's own rectangle.
                const QPainterPath shape =
                    timelineCardShape(bounds.marginsRemoved(QMarginsF(room)));
                p.setRenderHint(QPainter::Antialiasing);
                drawKelvarShadow(p, shape, kelvarColorAtOpacity(theme.shadowColor, 0.18), 1, 0, 1);
                drawKelvarShadow(p, shape, kelvarColorAtOpacity(theme.shadowColor, 0.3), 16, 0, 8);
            });
    }

private:
    QRect m_card;
};

// The card's surfaces and outline for a card over `bounds`.
void paintTimelineCard(QPainter& painter, const QRectF& bounds, const KelvarPalette& theme) {
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = timelineCardShape(bounds);
    painter.fillPath(shape, kelvarColorAtOpacity(theme.surfacePrimary, 0.94));
    painter.fillPath(shape, kelvarColorAtOpacity(theme.surfaceSecondary, 0.12));
    // Drawn after the fills, which would otherwise cover the outline's inner half.
    painter.setPen(QPen(kelvarColorAtOpacity(theme.separator, 0.16), 0.5));
    painter.drawPath(shape);
}

}  // namespace

EditorTimelinePane::EditorTimelinePane(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("editor-timeline-pane"));
    setAccessibleName(QStringLiteral("Timeline"));
    // Without a parent there is no shadow, and `placeShadow` does nothing.
    if (parent) {
        // Beneath every pane: the split handle above the card keeps its grip and its drags.
        m_shadow = new EditorTimelineCardShadow(parent);
        m_shadow->lower();
    }
}

EditorTimelinePane::~EditorTimelinePane() {
    // The shadow belongs to the parent, so it would outlive the card if not deleted here. If the
    // parent has deleted it first, the `QPointer` is null and the delete does nothing.
    delete m_shadow.data();
}

void EditorTimelinePane::placeShadow() {
    // The cast holds because the constructor is the one place that sets `m_shadow`. `geometry()`
    // is in the parent's coordinates, as `follow` expects.
    if (m_shadow) static_cast<EditorTimelineCardShadow*>(m_shadow.data())->follow(geometry());
}

void EditorTimelinePane::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    placeShadow();
}

void EditorTimelinePane::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeShadow();
}

void EditorTimelinePane::paintEvent(QPaintEvent*) {
    const KelvarPalette& theme = kelvarTheme(this);
    QPainter painter(this);
    // A small card, its straight middle stretched, has the large card's pixels. A whole card's
    // antialiased outline and fills went to Qt's thread pool in pieces at each first paint.
    constexpr int slice = int(cornerRadius) + 8;
    const QString key = QStringLiteral("timeline card %1 %2 %3")
                            .arg(theme.surfacePrimary.rgba64())
                            .arg(theme.surfaceSecondary.rgba64())
                            .arg(theme.separator.rgba64());
    // Each slice is 20, the radius of 12 plus 8, so a 600 by 200 card stretches a middle of 560 by
    // 160.
    kelvarDrawSlicedCard(
        painter, rect(), key, {slice, slice, slice, slice},
        [&theme](QPainter& p, const QRectF& bounds) { paintTimelineCard(p, bounds, theme); });
}

}  // namespace vexelo
