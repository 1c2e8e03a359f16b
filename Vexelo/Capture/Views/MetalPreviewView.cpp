#include "Vexelo/Capture/Views/MetalPreviewView.h"

#include <QPainter>
#include <QResizeEvent>
#include <cmath>

#include "Vexelo/Capture/Engine/CaptureSampleBuffer.h"
#include "Vexelo/Capture/HostTime.h"
#include "Vexelo/Platform/Camera/CameraCaptureSession.h"

namespace vexelo {

namespace {

const QColor previewClearColor = QColor::fromRgbF(0.08f, 0.08f, 0.08f, 1.0f);

}  // namespace

MetalPreviewView::MetalPreviewView(QWidget* parent) : QWidget(parent) {
    // Every pixel is painted by the view itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

MetalPreviewView::~MetalPreviewView() = default;

void MetalPreviewView::setPixelBuffer(std::shared_ptr<const CapturePixelBuffer> pixelBuffer) {
    m_renderer.currentPixelBuffer = std::move(pixelBuffer);
    drawNow();
}

void MetalPreviewView::setPixelBuffer(
    const std::shared_ptr<const CameraSampleBuffer>& cameraFrame) {
    if (!cameraFrame) {
        setPixelBuffer(std::shared_ptr<const CapturePixelBuffer>{});
        return;
    }
    setPixelBuffer(CaptureSampleBuffer::fromCamera(*cameraFrame, HostTime{}).imageBuffer());
}

void MetalPreviewView::drawNow() {
    const qreal scale = devicePixelRatioF();
    const QSize pixels(static_cast<int>(std::lround(width() * scale)),
                       static_cast<int>(std::lround(height() * scale)));
    if (pixels.isEmpty()) return;
    if (m_drawable.size() != pixels) {
        m_drawable = QImage(pixels, QImage::Format_RGB32);
        m_drawable.fill(previewClearColor);
        m_drawable.setDevicePixelRatio(scale);
    }
    // A draw that cannot happen leaves what was shown before.
    m_renderer.draw(m_drawable);
    update();
}

void MetalPreviewView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (m_drawable.isNull()) {
        painter.fillRect(rect(), previewClearColor);
        return;
    }
    painter.drawImage(rect(), m_drawable);
}

void MetalPreviewView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    drawNow();
}

}  // namespace vexelo
