/*
 * Draws the lane of editor and browser event markers, and a card beside it that describes the
 * hovered event. Project data goes through readProject into an index sorted out for the lane,
 * which painting, hovering and clicking then ask about positions. Hover changes run through
 * setHovered, which repaints and places the card, so m_hovered should not be set on its own. The
 * card is a sibling of the lane, so the lane has to move, hide and delete it itself.
 */
#include "Vexelo/Editor/Timeline/Views/EventMarkerLaneView.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include "Vexelo/Editor/Session/EditorContext.h"
#include "Vexelo/Editor/Session/TimelineEditorState.h"
#include "Vexelo/Editor/Session/TimelineTimeConversions.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/UI/Kit/KelvarSymbols.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

namespace {

using Metrics = EventMarkerLaneMetrics;

// Colours are looked up in the current theme at each call, so nothing here has to be renewed when
// the theme changes.
QColor markerColor(const KelvarPalette& theme, EventMarkerColor color) {
    switch (color) {
        case EventMarkerColor::controlActive:
            return theme.controlActive;
        case EventMarkerColor::metadataMarker:
            return theme.laneTokensByRole[KelvarLaneRole::metadata].marker;
        case EventMarkerColor::frozenWater:
            return theme.frozenWater;
        case EventMarkerColor::lightBlue:
            return theme.lightBlue;
        case EventMarkerColor::textSecondary:
            return theme.textSecondary;
        case EventMarkerColor::textMuted:
            return theme.textMuted;
        case EventMarkerColor::warning:
            return theme.warning;
    }
    // Reached only by a value outside the enumerators above.
    return theme.textMuted;
}

QFont sizedFont(const QFont& base, int pixels, bool semibold) {
    QFont font = base;
    font.setPixelSize(pixels);
    font.setWeight(semibold ? QFont::DemiBold : QFont::Normal);
    return font;
}

constexpr double cardPaddingX = 8;
constexpr double cardPaddingY = 7;
constexpr double cardSpacing = 6;

}  // namespace

EventHoverCardView::EventHoverCardView(QWidget* parent) : QWidget(parent) {
    // The card may appear under the pointer. If it took mouse events, the lane would get a leave
    // event, hide the card, and then show it again on the next move.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

// Fixes the card's size from its text. The fonts, paddings and gaps must match those in
// paintEvent, which lays out the same rows again without measuring the whole.
void EventHoverCardView::setCard(const EventCardText& text, double width) {
    m_text = text;
    const QFontMetricsF header(sizedFont(font(), 9, true));
    const QFontMetricsF title(sizedFont(font(), 10, true));
    const QFontMetricsF detail(sizedFont(font(), 10, false));
    // With a header of 11 and a title of 13 the height is 14 + 11 + 6 + 13 = 44. A detail of one
    // 13-point line adds 6 + 13 and makes it 63.
    double height =
        2 * cardPaddingY + std::max(11.0, header.height()) + cardSpacing + title.height();
    if (m_text.detail) {
        const double textWidth = width - 2 * cardPaddingX;
        const QRectF wrapped = detail.boundingRect(QRectF(0, 0, textWidth, 1e6), Qt::TextWordWrap,
                                                   QString::fromStdString(*m_text.detail));
        // The detail is measured wrapped, but counts for two lines at most however long it is.
        height += cardSpacing + std::min(wrapped.height(), 2 * detail.lineSpacing());
    }
    setFixedSize(int(std::ceil(width)), int(std::ceil(height)));
    setAccessibleName(QString::fromStdString(m_text.label + ": " + m_text.title));
    update();
}

void EventHoverCardView::paintEvent(QPaintEvent*) {
    const KelvarPalette& theme = kelvarTheme(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a point in on each side, so the border's 1-point stroke is not cut off at the widget's
    // edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, 8, 8);
    // The painter cannot draw outside the widget, so just the part of the shadow that falls within
    // its rectangle shows.
    p.fillPath(shape.translated(0, 2), kelvarColorAtOpacity(theme.shadowColor, 0.22));
    p.fillPath(shape, kelvarColorAtOpacity(theme.surfacePrimary, 0.96));
    p.strokePath(shape, QPen(kelvarColorAtOpacity(theme.focusRing, 0.32), 1));

    const QColor kind = markerColor(theme, m_text.color);
    const QFont headerFont = sizedFont(font(), 9, true);
    const double textWidth = width() - 2 * cardPaddingX;
    const double headerHeight = std::max(11.0, QFontMetricsF(headerFont).height());
    double y = cardPaddingY;
    double x = cardPaddingX;
    paintKelvarSymbol(p, QRectF(x, y + (headerHeight - 9) / 2, 11, 9),
                      QString::fromLatin1(m_text.symbol), kind);
    x += 11 + cardSpacing;
    p.setFont(headerFont);
    p.setPen(kind);
    const QString label = QString::fromStdString(m_text.label);
    p.drawText(QRectF(x, y, textWidth - x, headerHeight), Qt::AlignLeft | Qt::AlignVCenter, label);
    if (m_text.isSensitive) {
        // Placed by the measured width of the label, so the word follows it directly.
        x += QFontMetricsF(headerFont).horizontalAdvance(label) + cardSpacing;
        p.setFont(sizedFont(font(), 8, true));
        p.setPen(theme.warning);
        p.drawText(QRectF(x, y, width() - cardPaddingX - x, headerHeight),
                   Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Sensitive"));
    }
    y += headerHeight + cardSpacing;

    const QFont titleFont = sizedFont(font(), 10, true);
    const QFontMetricsF titleMetrics(titleFont);
    p.setFont(titleFont);
    p.setPen(theme.textPrimary);
    p.drawText(
        QRectF(cardPaddingX, y, textWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
        titleMetrics.elidedText(QString::fromStdString(m_text.title), Qt::ElideRight, textWidth));
    y += titleMetrics.height();
    if (!m_text.detail) return;
    y += cardSpacing;
    const QFont detailFont = sizedFont(font(), 10, false);
    p.setFont(detailFont);
    p.setPen(theme.textSecondary);
    // What remains of the card down to the bottom padding. Text beyond the two lines allowed for
    // in setCard is cut by the clip below.
    const QRectF detailBox(cardPaddingX, y, textWidth, height() - cardPaddingY - y);
    p.setClipRect(detailBox);
    p.drawText(detailBox, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
               QString::fromStdString(*m_text.detail));
}

EventMarkerLaneView::EventMarkerLaneView(EditorContext& context, QWidget* parent)
    : TimelineMarkerLaneWidget(context.store, parent), m_context(context) {
    setAccessibleName(QStringLiteral("Editor events lane"));
    // Without tracking, Qt sends move events only while a button is held, and hovering would show
    // nothing.
    setMouseTracking(true);
    // Fills the index at once, so the first paint and the first hover have markers to work with.
    readProject(context.store.project());
}

EventMarkerLaneView::~EventMarkerLaneView() {
    // The card lives beside the lane, in its parent.
    delete m_card.data();
}

// Brings the index and the remembered selection up to date, and returns true when either changed
// and the lane's picture may therefore differ.
bool EventMarkerLaneView::readProject(const TimelineProject& project) {
    const bool rebuilt = m_index.update(project);
    const bool selectionChanged = project.selectedIDEEventSignature != m_shownSelection;
    m_shownSelection = project.selectedIDEEventSignature;
    if (rebuilt && m_hovered) {
        // The hovered event may be gone, or its card may read differently now.
        const std::optional<EventLaneRef> hovered = m_hovered;
        // Cleared first because setHovered returns early for an equal value; the card would then
        // keep its old text.
        m_hovered.reset();
        setHovered(hovered);
    }
    return rebuilt || selectionChanged;
}

// The header lies at the left of the parent while the lane can slide beneath it, so the position
// is compared in the parent's coordinates. In a lane placed at -200, an x of 250 is at 50 there.
bool EventMarkerLaneView::isUnderHeader(double x) const {
    return mapToParent(QPointF(x, 0)).x() < TimelineEditorMetrics::laneHeaderWidth;
}

// A browser event is selected by its index in the editor state, an editor event by its signature
// in the project. Editor events with equal signatures therefore show as selected together.
bool EventMarkerLaneView::isSelected(const EventMarkerLaneIndex::Marker& marker) const {
    if (marker.source == EventLaneRef::Source::browser)
        return m_context.state.selectedBrowserEventIndex == marker.index;
    return store().project().selectedIDEEventSignature == m_index.ideSignature(marker.index);
}

// The returned reference points into the cache and is good only until the next call, which may
// move or clear the entries. The caller draws the picture before asking for another.
const QImage& EventMarkerLaneView::markerPicture(const EventMarkerLook& look, bool highlighted,
                                                 double ratio) {
    const KelvarPalette& theme = kelvarTheme(this);
    const QColor kind = markerColor(theme, look.color);
    // The resolved colour and the pixel ratio are part of the key, so a new theme or a move to
    // another screen yields new pictures instead of stale ones.
    const MarkerPictureKey key{look.symbol, kind.rgba(), highlighted, ratio};
    for (const auto& [k, picture] : m_markerPictures)
        if (k == key) return picture;
    // Stem, shadow and symbol drawn once per look: zoomed out, an hour's markers are thousands
    // of draws.
    constexpr double h = Metrics::laneHeight;
    const double w = highlighted ? Metrics::highlightedWidth : Metrics::markerWidth;
    // Sized in device pixels and rounded up: 15 points at a ratio of 1.5 become 23 pixels. The
    // ratio set below lets the drawing go on in points.
    QImage picture(QSize(int(std::ceil(w * ratio)), int(std::ceil(h * ratio))),
                   QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is moved into the cache; an image
        // should not be moved while it is being painted on.
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing);
        const double x = w / 2;
        p.fillRect(QRectF(x - 1, 5, 2, h - 10), highlighted
                                                    ? kelvarColorAtOpacity(theme.focusRing, 0.34)
                                                    : kelvarColorAtOpacity(kind, 0.18));
        const double side = highlighted ? 13 : 11;
        const QRectF symbol(x - side / 2, (h - side) / 2, side, side);
        const QString name = QString::fromLatin1(look.symbol);
        paintKelvarSymbol(p, symbol.translated(0, 1), name,
                          kelvarColorAtOpacity(theme.shadowColor, highlighted ? 0.35 : 0.16));
        paintKelvarSymbol(p, symbol, name, highlighted ? theme.focusRing : kind);
    }
    // Limits the cache to 64 pictures. It is emptied as a whole, and the looks still in use are
    // drawn again when next needed.
    if (m_markerPictures.size() >= 64) m_markerPictures.clear();
    m_markerPictures.emplace_back(key, std::move(picture));
    return m_markerPictures.back().second;
}

void EventMarkerLaneView::paintEvent(QPaintEvent* event) {
    const KelvarPalette& theme = kelvarTheme(this);
    const QRect exposed = event->rect();
    // Until the scale has a width, the widget's own width stands in.
    const double laneWidth = laneScale().width > 0 ? laneScale().width : double(width());
    QPainter p(this);
    p.setClipRect(exposed);
    p.setRenderHint(QPainter::Antialiasing);
    // The bar reaches a little past the exposed part, so its rounded ends show only at the
    // lane's own ends.
    const double left = std::max(0.0, exposed.left() - 10.0);
    const double right = std::min(laneWidth, exposed.right() + 11.0);
    if (right > left) {
        QPainterPath bar;
        bar.addRoundedRect(QRectF(left, 2, right - left, 24), 2, 2);
        p.fillPath(bar, kelvarColorAtOpacity(theme.surfacePrimary, 0.16));
        p.fillRect(QRectF(left, 14, right - left, 1), kelvarColorAtOpacity(theme.separator, 0.18));
    }

    // QRect::right() is the last pixel inside the rectangle, so one is added to reach the edge.
    // The result is a half-open range of marker indices.
    m_painted = m_index.visible(laneScale(), exposed.left(), exposed.right() + 1);
    const auto& markers = m_index.markers();
    const double ratio = devicePixelRatioF();
    const auto paintMarker = [&](const EventMarkerLaneIndex::Marker& marker, bool highlighted) {
        const double x = laneScale().timelineX(marker.time);
        const QImage& picture = markerPicture(marker.look, highlighted, ratio);
        // The image width is in device pixels; dividing by the ratio gives points, and half of
        // that centres the picture on the event's time.
        p.drawImage(QPointF(x - picture.width() / ratio / 2, 0), picture);
    };
    // Editor events under browser events, the hovered markers (equal signatures highlight
    // together) over both.
    const auto isHovered = [&](const EventMarkerLaneIndex::Marker& marker) {
        if (!m_hovered || m_hovered->source != marker.source) return false;
        return marker.source == EventLaneRef::Source::browser
                   ? m_hovered->index == marker.index
                   : m_hovered->signature == m_index.ideSignature(marker.index);
    };
    // Hovered markers are passed over in this pass and only noted, so the second pass can draw
    // them on top, and is left out when there are none.
    bool anyHovered = false;
    RepeatedMarkSkip skip(devicePixelRatioF());
    for (const EventLaneRef::Source source :
         {EventLaneRef::Source::ide, EventLaneRef::Source::browser}) {
        // Each source is a pass of its own, so a browser marker is not compared with the last
        // editor marker.
        skip.reset();
        for (std::size_t i = m_painted.first; i < m_painted.second; ++i) {
            const EventMarkerLaneIndex::Marker& marker = markers[i];
            if (marker.source != source) continue;
            if (isHovered(marker)) {
                anyHovered = true;
                continue;
            }
            const bool selected = isSelected(marker);
            // A selected marker is drawn apart from its neighbours' look.
            const std::uint64_t look =
                selected
                    ? 0
                    : (std::uint64_t(reinterpret_cast<std::uintptr_t>(marker.look.symbol)) << 4) |
                          std::uint64_t(marker.look.color);
            if (!selected && skip.repeats(laneScale().timelineX(marker.time), look)) continue;
            // A selected marker is always drawn, and what came before it is forgotten, so the next
            // ordinary marker is not dropped as a repeat.
            if (selected) skip.reset();
            paintMarker(marker, selected);
        }
    }
    if (!anyHovered) return;
    for (std::size_t i = m_painted.first; i < m_painted.second; ++i)
        if (isHovered(markers[i])) paintMarker(markers[i], true);
}

// Takes the press only for a left click outside the header that hits an event. m_pressTaken then
// makes the following moves and the release follow the same decision.
void EventMarkerLaneView::mousePressEvent(QMouseEvent* event) {
    m_pressTaken = false;
    const double x = event->position().x();
    if (event->button() == Qt::LeftButton && !isUnderHeader(x) &&
        tapEventLane(store(), m_context.state, m_index, laneScale(), x)) {
        m_pressTaken = true;
        // Cleared before the inspector is brought forward, so an older focus request does not stay
        // pending.
        m_context.state.pendingInspectorFocusItem.reset();
        if (m_context.focusInspector) m_context.focusInspector(InspectorTab::ide);
        update();
        event->accept();
        return;
    }
    // Nothing of the lane's: the row's own click rules take it.
    event->ignore();
}

void EventMarkerLaneView::mouseMoveEvent(QMouseEvent* event) {
    // While a button is down the hover stays as it is, and the move is accepted only if the lane
    // took the press.
    if (event->buttons() != Qt::NoButton) {
        event->setAccepted(m_pressTaken);
        return;
    }
    const double x = event->position().x();
    const bool selecting = m_context.state.interactionMode == TimelineInteractionMode::select;
    setCursor(selecting ? Qt::PointingHandCursor : Qt::CrossCursor);
    // Hovering works only in select mode; in other modes, or under the header, the card goes away.
    if (selecting && !isUnderHeader(x))
        setHovered(m_index.nearest(x, laneScale(), Metrics::hoverDistance));
    else
        setHovered(std::nullopt);
    // The canvas still shows the hover time under the pointer.
    event->ignore();
}

void EventMarkerLaneView::mouseReleaseEvent(QMouseEvent* event) {
    // Uses the flag before clearing it, so the release goes to whoever got the press.
    event->setAccepted(m_pressTaken);
    m_pressTaken = false;
}

void EventMarkerLaneView::leaveEvent(QEvent* event) {
    setHovered(std::nullopt);
    QWidget::leaveEvent(event);
}

void EventMarkerLaneView::moveEvent(QMoveEvent* event) {
    // The card lies in the parent's coordinates and would stay behind when the lane moves.
    placeCard();
    QWidget::moveEvent(event);
}

void EventMarkerLaneView::hideEvent(QHideEvent* event) {
    // Hiding the lane does not hide its sibling card, so the hover is ended here.
    setHovered(std::nullopt);
    QWidget::hideEvent(event);
}

void EventMarkerLaneView::setHovered(std::optional<EventLaneRef> ref) {
    // Mouse moves come in quick succession; an unchanged hover causes neither a repaint nor a new
    // layout of the card.
    if (ref == m_hovered) return;
    m_hovered = std::move(ref);
    update();
    placeCard();
}

// Shows, fills and positions the card for the hovered event, or hides it when nothing is hovered
// or there is no text for the event.
void EventMarkerLaneView::placeCard() {
    const std::optional<EventCardText> text =
        m_hovered ? eventHoverCardText(store().project(), m_index, *m_hovered) : std::nullopt;
    if (!text) {
        if (m_card) m_card->hide();
        return;
    }
    // Made on first need, and in the parent so that it can reach beyond the lane's own bounds. A
    // lane without a parent holds the card itself.
    if (!m_card) m_card = new EventHoverCardView(parentWidget() ? parentWidget() : this);
    const double laneWidth = laneScale().width > 0 ? laneScale().width : double(width());
    double markerX = 0;
    if (m_hovered->source == EventLaneRef::Source::browser) {
        markerX =
            laneScale().timelineX(store().project().browserEvents[m_hovered->index].t.value_or(0));
    } else if (const auto first = m_index.firstIDEEvent(m_hovered->signature)) {
        // Several editor events can share a signature; the card stands at the first of them.
        markerX = laneScale().timelineX(store().project().ideEvents.timeAt(*first));
    }
    m_card->setCard(*text, eventHoverCardWidth(laneWidth));
    const QPoint offset(int(std::round(eventHoverCardLeft(markerX, laneWidth))),
                        int(Metrics::cardTop));
    // In the parent the lane's own position is added: a lane at (-200, 80) with an offset of (250,
    // 30) puts the card at (50, 110). Inside the lane the offset is enough.
    m_card->move(m_card->parentWidget() == this ? offset : pos() + offset);
    m_card->show();
    // Siblings created after the card would otherwise cover it.
    m_card->raise();
}

}  // namespace vexelo
