/*
 * Renders an SVG file on a pool thread and paints the latest picture scaled into the widget. A
 * setter or a show event compares the current task key with that of the last rendering started,
 * and starts a new one only when they differ and the view is visible or being shown. The result is
 * posted back to the application's thread, where receive drops it if the key has moved on, and
 * otherwise stores it, updates the placeholder and repaints.
 */
#include "Vexelo/Editor/Features/Annotations/Views/TimelineSVGImageView.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPainter>
#include <QPointer>
#include <QThreadPool>
#include <cmath>

#include "Vexelo/Rendering/Overlays/SVGImageRendering.h"

namespace vexelo {

namespace {

// Cut toward zero; a side that is not a number counts as 0 and a huge one stays in range.
long long wholePart(double value) {
    // NaN is not greater than 0 and so gives 0, as does negative infinity; positive infinity gives
    // the maximum side.
    if (!std::isfinite(value)) return value > 0 ? svgMaximumPixelSide : 0;
    if (std::fabs(value) >= svgMaximumPixelSide) return value > 0 ? svgMaximumPixelSide : 0;
    return static_cast<long long>(std::trunc(value));
}

}  // namespace

TimelineSVGImageView::TimelineSVGImageView(std::filesystem::path url, QSizeF targetSize,
                                           TimelineSVGContentMode contentMode,
                                           const PlaceholderFactory& placeholder, QWidget* parent)
    : QWidget(parent),
      m_url(std::move(url)),
      m_targetSize(targetSize),
      m_contentMode(contentMode),
      m_placeholder(placeholder ? placeholder(this) : nullptr) {
    if (m_placeholder) m_placeholder->setGeometry(rect());
}

QString TimelineSVGImageView::taskKey(const std::filesystem::path& url, QSizeF targetSize,
                                      TimelineSVGContentMode contentMode) {
    // Sizes with the same whole parts share a key: growing from 87.2 to 87.9 wide starts no
    // rendering, and the picture at hand is used on.
    return QString::fromStdString(url.string()) + QStringLiteral("|") +
           QString::number(wholePart(targetSize.width())) + QStringLiteral("x") +
           QString::number(wholePart(targetSize.height())) + QStringLiteral("|") +
           (contentMode == TimelineSVGContentMode::fill ? QStringLiteral("fill")
                                                        : QStringLiteral("fit"));
}

void TimelineSVGImageView::setURL(std::filesystem::path url) {
    m_url = std::move(url);
    keyMayHaveChanged();
}

void TimelineSVGImageView::setTargetSize(QSizeF targetSize) {
    m_targetSize = targetSize;
    keyMayHaveChanged();
}

void TimelineSVGImageView::setContentMode(TimelineSVGContentMode contentMode) {
    m_contentMode = contentMode;
    // Repaints the picture at hand in the new mode at once, without waiting for a rendering.
    update();
    keyMayHaveChanged();
}

void TimelineSVGImageView::keyMayHaveChanged() {
    // A hidden view only keeps its new values; showEvent compares the keys again and catches up.
    if (isVisible() && taskKey() != m_renderedKey) startRender();
}

void TimelineSVGImageView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (taskKey() != m_renderedKey) startRender();
}

void TimelineSVGImageView::startRender() {
    // Recorded at the start, not on arrival, so a repeated show does not start the same work
    // twice. A failed rendering keeps its key too and is not tried again until the key changes.
    m_renderedKey = taskKey();
    ++m_renderCount;
    const QString key = m_renderedKey;
    const std::filesystem::path url = m_url;
    // A zero, negative or NaN side is rendered as 1.
    const double width = std::max(1.0, m_targetSize.width());
    const double height = std::max(1.0, m_targetSize.height());
    QPointer<TimelineSVGImageView> view(this);
    // The previous picture stays on screen until this one replaces it.
    QThreadPool::globalInstance()->start([view, key, url, width, height] {
        const std::optional<QImage> image = renderSVGImage(url, width, height);
        const QImage result = image ? *image : QImage();
        // Posted to the application object because the view may be gone by now; the guarded
        // pointer is tested only once back on that thread.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [view, key, result] {
                if (view) view->receive(key, result);
            },
            Qt::QueuedConnection);
    });
}

void TimelineSVGImageView::receive(const QString& key, const QImage& image) {
    if (key != m_renderedKey) return;
    m_image = image;
    showPlaceholderIfNeeded();
    update();
    emit renderFinished();
}

void TimelineSVGImageView::showPlaceholderIfNeeded() {
    // The placeholder is a child widget and would cover the painted picture if it stayed visible.
    if (m_placeholder) m_placeholder->setVisible(m_image.isNull());
}

void TimelineSVGImageView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_placeholder) m_placeholder->setGeometry(rect());
}

void TimelineSVGImageView::paintEvent(QPaintEvent*) {
    if (m_image.isNull() || width() <= 0 || height() <= 0) return;
    const QSizeF space = size();
    // Only the picture's proportions matter here. A 200x100 picture in a 100x100 view becomes
    // 100x50 at (0, 25) when fitted, and 200x100 at (-50, 0) when filling, with the overhang
    // clipped by the widget.
    const QSizeF picture = QSizeF(m_image.size())
                               .scaled(space, m_contentMode == TimelineSVGContentMode::fill
                                                  ? Qt::KeepAspectRatioByExpanding
                                                  : Qt::KeepAspectRatio);
    const QRectF target(
        QPointF((space.width() - picture.width()) / 2, (space.height() - picture.height()) / 2),
        picture);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, m_image);
}

}  // namespace vexelo
