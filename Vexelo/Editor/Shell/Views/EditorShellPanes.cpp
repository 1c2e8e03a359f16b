#include "Vexelo/Editor/Shell/Views/EditorShellPanes.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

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

void EditorFileDropPane::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void EditorFileDropPane::dropEvent(QDropEvent* event) {
    if (onDrop && onDrop(*event->mimeData())) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

EditorSplitHandle::EditorSplitHandle(QWidget* space, QWidget* parent)
    : QWidget(parent), m_space(space) {
    setAccessibleName(QStringLiteral("Preview and timeline divider"));
    setFixedHeight(10);
    pointerCursor(this, PointerCursorKind::resizeUpDown);
    kelvarTooltip(this, QStringLiteral("Drag to resize the preview and timeline areas."));
}

void EditorSplitHandle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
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
    if (onDrag) onDrag(mapTo(m_space, QPoint(0, 0)).y() + event->position().y());
}

void EditorSplitHandle::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_dragging || event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    m_dragging = false;
    if (onDragEnd) onDragEnd();
}

EditorTimelinePane::EditorTimelinePane(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("editor-timeline-pane"));
    setAccessibleName(QStringLiteral("Timeline"));
}

namespace {

// The card's outline and its shadow as the pane draws them, for a pane of `size`.
QPainterPath timelineCardShape(const QSizeF& size) {
    QPainterPath shape;
    shape.addRoundedRect(QRectF(QPointF(), size).adjusted(0.5, 0.5, -0.5, -0.5),
                         EditorTimelinePane::cornerRadius, EditorTimelinePane::cornerRadius);
    return shape;
}

void drawTimelineCardShadow(QPainter& painter, const QSizeF& size, const QColor& color) {
    drawKelvarShadow(painter, timelineCardShape(size), color, 1, 0, 1);
}

}  // namespace

void EditorTimelinePane::paintEvent(QPaintEvent*) {
    const KelvarPalette& theme = kelvarTheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = timelineCardShape(size());
    const QColor shadow = kelvarColorAtOpacity(theme.shadowColor, 0.18);
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (m_shadow.size() != pixels || m_shadow.devicePixelRatio() != ratio ||
        m_shadowColor != shadow) {
        // Drawn over nothing, the shadow keeps its pixels exactly when laid over the pane.
        m_shadow = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_shadow.setDevicePixelRatio(ratio);
        m_shadow.fill(Qt::transparent);
        QPainter shadowPainter(&m_shadow);
        shadowPainter.setRenderHint(QPainter::Antialiasing);
        // The blur reaches a few pixels past the outline: a small card's shadow, its straight
        // middle stretched, has the large card's pixels without blurring the whole of it.
        constexpr int slice = int(cornerRadius) + 8;
        constexpr int side = 2 * slice + 1;
        if (width() >= side && height() >= side && ratio == std::floor(ratio)) {
            QImage tile((QSizeF(side, side) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
            tile.setDevicePixelRatio(ratio);
            tile.fill(Qt::transparent);
            QPainter tilePainter(&tile);
            tilePainter.setRenderHint(QPainter::Antialiasing);
            drawTimelineCardShadow(tilePainter, QSizeF(side, side), shadow);
            tilePainter.end();
            kelvarDrawNineSlice(shadowPainter, QRectF(rect()), tile, slice);
        } else {
            drawTimelineCardShadow(shadowPainter, size(), shadow);
        }
        m_shadowColor = shadow;
    }
    painter.drawImage(QPointF(0, 0), m_shadow);
    painter.fillPath(shape, kelvarColorAtOpacity(theme.surfacePrimary, 0.94));
    painter.fillPath(shape, kelvarColorAtOpacity(theme.surfaceSecondary, 0.12));
    painter.setPen(QPen(kelvarColorAtOpacity(theme.separator, 0.16), 0.5));
    painter.drawPath(shape);
}

}  // namespace vexelo
