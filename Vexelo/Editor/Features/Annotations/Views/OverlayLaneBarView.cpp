/*
 * Draws one bar of the overlay lane and keeps its widget in step with the lane. The lane works out
 * the bar's state; refresh() fetches it into m_bar, and painting, geometry, cursor and
 * accessibility texts are all taken from there. refresh() has to run before setSegment, which is
 * given the shown range out of that state. Painting lays down a body made of reusable tiles and
 * then, if there is room for it, a centred symbol and title. The tile key and the shortened title
 * are remembered between paints and compared with the current inputs, so nothing has to reset
 * them.
 */
#include "Vexelo/Editor/Features/Annotations/Views/OverlayLaneBarView.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "Vexelo/UI/Kit/KelvarPainter.h"
#include "Vexelo/UI/Theme/KelvarContrast.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

namespace {

constexpr double barCornerRadius = 2;
// Kept free on both sides of the label when the room for the title is worked out.
constexpr double labelInset = 10;
constexpr double symbolSize = 8;

// The lane's own tint behind its bars, as the lane paints it while it holds items.
constexpr double laneTintOpacity = 0.08;

// Stand-ins for the symbols: a seal for the watermark, a framed picture for an asset, a speech
// card for an annotation.
void drawKindSymbol(QPainter& painter, const QRectF& box, const OverlayLaneItem& item,
                    const QColor& color) {
    painter.save();
    painter.setPen(QPen(color, 1.1));
    painter.setBrush(Qt::NoBrush);
    // The order of the tests decides the symbol: watermark first, then asset, and whatever is left
    // is drawn as a card.
    if (item.isWatermark()) {
        painter.drawEllipse(box.adjusted(0.5, 0.5, -0.5, -0.5));
        // In the 8 by 8 box the outer ring is 7 across and this inner one 3.
        painter.drawEllipse(box.adjusted(2.5, 2.5, -2.5, -2.5));
    } else if (item.visualAsset()) {
        painter.drawRect(box.adjusted(0.5, 1, -0.5, -1));
        QPainterPath hill;
        hill.moveTo(box.left() + 1, box.bottom() - 1.5);
        hill.lineTo(box.center().x() - 0.5, box.center().y());
        hill.lineTo(box.right() - 1, box.bottom() - 1.5);
        painter.drawPath(hill);
    } else {
        painter.drawRoundedRect(box.adjusted(0.5, 1, -0.5, -1.5), 1.5, 1.5);
        painter.drawLine(QPointF(box.left() + 2, box.center().y() - 0.5),
                         QPointF(box.right() - 2, box.center().y() - 0.5));
    }
    painter.restore();
}

}  // namespace

// Works out the opaque colours the eye meets at the bar's top and bottom, by blending the lane's
// tint over the canvas and the body over that. A readable label colour can only be picked against
// these, not against the translucent theme colours.
std::pair<QColor, QColor> overlayBarBodyColors(const OverlaysLanePalette& theme,
                                               const OverlayLaneBarState& bar,
                                               const QColor& canvas) {
    const QColor ground =
        kelvarComposited(kelvarColorAtOpacity(theme.lightBlue, laneTintOpacity), canvas);
    // paintEvent applies the same two factors separately, one in the colours and one as the
    // painter's opacity. 0.5 and 0.8 make 0.4 either way, so a change to one place has to be made
    // in the other.
    const double alpha = bar.bodyOpacity * bar.fillOpacity;
    return {kelvarComposited(kelvarColorAtOpacity(theme.bodyTop, alpha), ground),
            kelvarComposited(kelvarColorAtOpacity(theme.bodyBottom, alpha), ground)};
}

QColor overlayBarLabelColor(const OverlaysLanePalette& theme, const OverlayLaneBarState& bar,
                            const QColor& canvas) {
    const auto [top, bottom] = overlayBarBodyColors(theme, bar, canvas);
    // The label spans the gradient's middle.
    return kelvarLabelColorOn(QColor::fromRgbF((top.redF() + bottom.redF()) / 2,
                                               (top.greenF() + bottom.greenF()) / 2,
                                               (top.blueF() + bottom.blueF()) / 2));
}

OverlayLaneBarView::OverlayLaneBarView(OverlaysLane& lane, OverlayLaneItem item, double laneWidth,
                                       QWidget* parent)
    : SegmentLaneItemView(lane.segments(), parent),
      m_lane(lane),
      m_item(std::move(item)),
      m_laneWidth(laneWidth) {
    refresh();
    setSegment(OverlaysLane::kindOf(m_item), m_lane.spanOf(m_item), m_laneWidth, m_bar.shownRange);
}

OverlayLaneBarView::~OverlayLaneBarView() = default;

// Lets an existing widget show another item or follow a new lane width, by the same steps as the
// constructor.
void OverlayLaneBarView::setItem(OverlayLaneItem item, double laneWidth) {
    m_item = std::move(item);
    m_laneWidth = laneWidth;
    refresh();
    setSegment(OverlaysLane::kindOf(m_item), m_lane.spanOf(m_item), m_laneWidth, m_bar.shownRange);
}

void OverlayLaneBarView::refresh() {
    // Fetches the whole state anew. The segment held by the base class is not touched here; the
    // constructor and setItem set it afterwards.
    m_bar = m_lane.barState(m_item, m_laneWidth);
    const OverlayLaneBarFrame& f = m_bar.frame;
    setGeometry(QRect(segmentLanePoints(f.x), segmentLanePoints(f.y), segmentLanePoints(f.width),
                      segmentLanePoints(f.height)));
    setToolTip(QString::fromStdString(m_bar.tooltip));
    // Heard as the label reads, whether or not the bar is wide enough to draw it.
    setAccessibleName(QString::fromStdString(m_bar.title));
    // The empty string matters: it clears the "Selected" left over from an earlier state.
    setAccessibleDescription(m_bar.selected ? QStringLiteral("Selected") : QString());
    setCursor(m_bar.cursor == OverlayLanePointerCursor::pointingHand ? Qt::PointingHandCursor
                                                                     : Qt::OpenHandCursor);
    // Needed because setGeometry causes no repaint when the rectangle stays the same, as when just
    // the selection changes.
    update();
}

OverlaysLanePalette OverlayLaneBarView::lanePalette() const {
    return OverlaysLanePalette::of(kelvarTheme(this));
}

QColor OverlayLaneBarView::stripColor(const OverlaysLanePalette& theme) const {
    if (const TimelineAnnotation* annotation = m_item.annotation())
        return theme.annotationTint(annotation->kind);
    // Watermarks and assets have no annotation kind to take a tint from and use the lane's own
    // colour.
    return theme.lightBlue;
}

void OverlayLaneBarView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRectF bounds = QRectF(rect());
    const OverlayLaneStripMetrics& m = m_bar.strip;
    const KelvarPalette& palette = kelvarTheme(this);
    const OverlaysLanePalette theme = OverlaysLanePalette::of(palette);
    const QColor top = kelvarColorAtOpacity(theme.bodyTop, m_bar.bodyOpacity);
    const QColor bottom = kelvarColorAtOpacity(theme.bodyBottom, m_bar.bodyOpacity);
    const QColor outline = kelvarColorAtOpacity(theme.textPrimary, 0.1);
    const QColor strip = kelvarColorAtOpacity(stripColor(theme), m_bar.stripOpacity);
    const double glow = m_bar.stripSelected ? m.selectedGlowRadius : m.idleGlowRadius;
    const double fillOpacity = m_bar.fillOpacity;
    // The body, its outline and the lit strip along its top edge (a selected bar glows wider)
    // are alike along the bar past its corners: an hour's bars are drawn from a few tiles.
    const auto paintBody = [&](QPainter& p, const QRectF& b) {
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(b, barCornerRadius, barCornerRadius);
        QLinearGradient gradient(b.topLeft(), b.bottomLeft());
        gradient.setColorAt(0, top);
        gradient.setColorAt(1, bottom);
        p.save();
        p.setOpacity(fillOpacity);
        p.fillPath(shape, gradient);
        p.restore();
        p.setPen(QPen(outline, 0.5));
        p.setBrush(Qt::NoBrush);
        // Half of the 0.5 wide pen falls on either side of the path, so an inset of 0.25 puts the
        // outline's outer edge right on the bar's edge.
        p.drawRoundedRect(b.adjusted(0.25, 0.25, -0.25, -0.25), barCornerRadius, barCornerRadius);
        // On a bar narrower than its two insets the width would turn negative: 5 wide with insets
        // of 3 gives -1, which is held at 0.
        const QRectF stripRect(b.left() + m.horizontalInset, b.top() + m.topInset,
                               std::max(0.0, b.width() - 2 * m.horizontalInset), m.thickness);
        // The glow is a faint band reaching glow / 2 above and below the strip: a glow of 4 round
        // a strip 2 thick is 6 high. The strip is painted over it.
        p.fillRect(stripRect.adjusted(0, -glow / 2, 0, glow / 2),
                   kelvarColorAtOpacity(strip, 0.25));
        p.fillRect(stripRect, strip);
    };
    // The end pieces must hold all that differs from the middle, which is the rounded corner and
    // the strip's inset. An inset of 3 gives 5 pixels; with an inset of 1 the corner radius of 2
    // decides and gives 4.
    const int ends = int(std::ceil(std::max(barCornerRadius, m.horizontalInset))) + 2;
    const int above = height() / 2;
    // While playing, the bars under the playhead are painted at every frame: the tiles' key is
    // made again only when the look changed.
    const TileLook look{top.rgba64(), bottom.rgba64(),   outline.rgba64(), strip.rgba64(), glow,
                        fillOpacity,  m.horizontalInset, m.topInset,       m.thickness};
    if (!m_tileKey || m_tileKey->first != look)
        m_tileKey = std::pair(look, QStringLiteral("overlay bar %1 %2 %3 %4 %5 %6 %7 %8 %9")
                                        .arg(top.rgba64())
                                        .arg(bottom.rgba64())
                                        .arg(outline.rgba64())
                                        .arg(strip.rgba64())
                                        .arg(glow)
                                        .arg(fillOpacity)
                                        .arg(m.horizontalInset)
                                        .arg(m.topInset)
                                        .arg(m.thickness));
    const QString& key = m_tileKey->second;
    // Top and bottom pieces leave a single pixel row between them: a height of 21 splits into 10,
    // 1 and 10. The vertical gradient is therefore hardly stretched, and the body can grow
    // sideways from its middle.
    kelvarDrawSlicedCard(painter, rect(), key,
                         {ends, above, ends, std::max(0, height() - above - 1)}, paintBody);
    painter.setRenderHint(QPainter::Antialiasing);

    if (!m_bar.showsLabel) return;
    const QColor labelColor = kelvarColorAtOpacity(
        overlayBarLabelColor(theme, m_bar, palette.timelineCanvasBackground), m_bar.labelOpacity);
    const QFont titleFont = segmentLaneTitleFont(9);
    // A bar 100 wide with a spacing of 4 leaves 100 - 20 - 8 - 4 = 68 for the title. The result
    // can be negative on a narrow bar, so it is held at 0 when the title is shortened.
    const double available = bounds.width() - 2 * labelInset - symbolSize - m_bar.labelSpacing;
    // Measuring and shortening text is repeated only when title, room or font differ from those of
    // the last paint.
    if (!m_elidedTitle || m_elidedTitle->title != m_bar.title ||
        m_elidedTitle->available != available || m_elidedTitle->font != titleFont) {
        const QFontMetricsF metrics(titleFont);
        const QString text = metrics.elidedText(QString::fromStdString(m_bar.title), Qt::ElideRight,
                                                std::max(0.0, available));
        m_elidedTitle =
            ElidedTitle{m_bar.title, available, titleFont, text, metrics.horizontalAdvance(text)};
    }
    const QString& title = m_elidedTitle->text;
    const double advance = m_elidedTitle->advance;
    // Uses the width of the shortened title, so symbol and text are centred as they are drawn.
    // With an advance of 40 and a spacing of 4 the row is 52 wide and starts at 24 in a bar of
    // 100.
    const double rowWidth = symbolSize + m_bar.labelSpacing + advance;
    const double x = bounds.center().x() - rowWidth / 2;
    const double midY = bounds.center().y();
    const QRectF symbolBox(x, midY - symbolSize / 2, symbolSize, symbolSize);
    const QRectF titleBox(x + symbolSize + m_bar.labelSpacing, bounds.top(), advance,
                          bounds.height());
    // A strip of the bar beside the label (the playhead's, while playing) leaves it as it is;
    // the margin holds the glyphs' overhang, the antialiasing and the shadow's offset.
    if (!event->region().intersects(
            symbolBox.united(titleBox).adjusted(-4, -4, 4, 4).toAlignedRect()))
        return;
    const auto drawLabel = [&](const QColor& color) {
        drawKindSymbol(painter, symbolBox, m_item, color);
        painter.setFont(titleFont);
        painter.setPen(color);
        painter.drawText(titleBox, Qt::AlignVCenter | Qt::AlignLeft, title);
    };
    // The shadow is the same symbol and title drawn first, half a pixel lower, so the real label
    // covers most of it. The painter is restored in between, or the label would be shifted too.
    if (m_bar.labelHasShadow) {
        painter.save();
        painter.translate(0, 0.5);
        drawLabel(kelvarColorAtOpacity(theme.shadowColor, 0.5));
        painter.restore();
    }
    drawLabel(labelColor);
}

void OverlayLaneBarView::clicked(const SegmentLaneKind& kind, const SegmentLaneSpan& span,
                                 TimelineClickModifiers modifiers) {
    // Kinds are told apart by address, so this needs the very object that watermarkLaneKind()
    // refers to; an equal copy would not match. The watermark is selected without regard to span
    // or modifiers, while other kinds get the base class's click handling.
    if (&kind == &watermarkLaneKind())
        m_lane.selectWatermarkLaneItem();
    else
        SegmentLaneItemView::clicked(kind, span, modifiers);
}

}  // namespace vexelo
