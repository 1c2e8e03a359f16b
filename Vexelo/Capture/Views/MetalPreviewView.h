#pragma once

// The small view that shows one live pixel buffer: the setup screen's screen preview and camera
// preview. Each new buffer is drawn once, at once; a resize draws the same buffer again. The
// aspect ratio is the layout's business: the frame is stretched to the whole view.

#include <QImage>
#include <QWidget>
#include <memory>

#include "Vexelo/Capture/Views/MetalPreviewRenderer.h"

namespace vexelo {

class CapturePixelBuffer;
struct CameraSampleBuffer;

class MetalPreviewView : public QWidget {
public:
    explicit MetalPreviewView(QWidget* parent = nullptr);
    ~MetalPreviewView() override;

    // Stores the buffer and draws it; none draws nothing new and keeps what is shown.
    void setPixelBuffer(std::shared_ptr<const CapturePixelBuffer> pixelBuffer);
    // A camera frame, its bytes shared rather than copied.
    void setPixelBuffer(const std::shared_ptr<const CameraSampleBuffer>& cameraFrame);

    const std::shared_ptr<const CapturePixelBuffer>& pixelBuffer() const {
        return m_renderer.currentPixelBuffer;
    }
    // What the view shows, in device pixels; null before the first draw.
    const QImage& drawable() const { return m_drawable; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void drawNow();

    MetalPreviewRenderer m_renderer;
    QImage m_drawable;
};

}  // namespace vexelo
