#include "Vexelo/Editor/Timeline/Views/LaneStripPicture.h"

#include <QPainter>
#include <QRegion>
#include <QTransform>
#include <QWidget>
#include <cmath>

#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

namespace {

bool keeping = true;

// The lane's rectangle clipped by each of its ancestors up to its window: what can show.
QRect shownPart(const QWidget& lane) {
    QRect shown = lane.rect();
    QPoint offset;
    const QWidget* widget = &lane;
    while (!widget->isWindow() && widget->parentWidget()) {
        offset += widget->pos();
        widget = widget->parentWidget();
        shown &= widget->rect().translated(-offset);
    }
    return shown;
}

// `draw` over `area` alone.
void drawClipped(QPainter& painter, const QRect& area, const LaneStripPicture::Draw& draw) {
    painter.save();
    painter.setClipRect(area, Qt::IntersectClip);
    draw(painter, area);
    painter.restore();
}

}  // namespace

void LaneStripPicture::setKeepingPictures(bool keepingThem) {
    keeping = keepingThem;
}

bool LaneStripPicture::keepingPictures() {
    return keeping;
}

void LaneStripPicture::paint(QWidget& lane, QPainter& painter, const QRect& exposed,
                             const Draw& draw) {
    // Device pixels per point as the painter draws (a grab into a picture of another ratio
    // than the lane's screen paints through the lane).
    const QTransform toDevice = painter.deviceTransform();
    const double ratio = toDevice.m11();
    const QRect shown = shownPart(lane);
    // At a fractional ratio a lane's edge need not fall on a device pixel, where a copy would
    // shift what a paint draws: such lanes paint directly, as do painters turned or scaled.
    if (!keeping || shown.isEmpty() || !(ratio >= 1) || ratio != std::round(ratio) ||
        toDevice.type() > QTransform::TxScale || toDevice.m22() != ratio ||
        !painter.transform().isIdentity()) {
        release();
        m_dirty = QRegion();
        draw(painter, exposed);
        return;
    }
    const Key key{m_revision, shown, lane.size(), ratio, &kelvarTheme(&lane)};
    if ((m_picture.isNull() || !(m_key == key) || !m_dirty.isEmpty()) &&
        !redraw(key, painter, draw)) {
        release();
        draw(painter, exposed);
        return;
    }
    const QRect copied = exposed & shown;
    if (!copied.isEmpty()) {
        painter.save();
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.drawImage(QPointF(copied.topLeft()), m_picture,
                          QRectF(QPointF(copied.topLeft() - shown.topLeft()) * ratio,
                                 QSizeF(copied.size()) * ratio));
        painter.restore();
    }
    // A grab of the whole lane reaches past what shows.
    for (const QRect& rest : QRegion(exposed).subtracted(QRegion(shown)))
        drawClipped(painter, rest, draw);
}

bool LaneStripPicture::redraw(const Key& key, const QPainter& like, const Draw& draw) {
    // After a change over a part alone, the rest is kept. A scroll draws the whole part shown
    // again: the lanes merge thin items into runs of what meets the part painted, so what lay
    // at the old edge need not be what a paint of the new part draws there.
    const bool inPlace = !m_picture.isNull() && m_key == key;
    const QRegion drawn = inPlace ? m_dirty & key.shown : QRegion(key.shown);
    m_dirty = QRegion();
    QImage picture;
    if (inPlace) {
        picture = std::move(m_picture);
    } else {
        picture = QImage((QSizeF(key.shown.size()) * key.ratio).toSize(),
                         QImage::Format_ARGB32_Premultiplied);
        if (picture.isNull()) return false;
        picture.setDevicePixelRatio(key.ratio);
    }
    QPainter p(&picture);
    p.translate(-key.shown.topLeft());
    p.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect& area : drawn) p.fillRect(area, Qt::transparent);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // As a paint on the lane begins.
    p.setFont(like.font());
    p.setPen(like.pen());
    p.setBrush(like.brush());
    p.setLayoutDirection(like.layoutDirection());
    for (const QRect& area : drawn) drawClipped(p, area, draw);
    p.end();
    m_picture = std::move(picture);
    m_key = key;
    return true;
}

}  // namespace vexelo
