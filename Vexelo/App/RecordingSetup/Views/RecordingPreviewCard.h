#pragma once

// The live picture of the setup screen, 500 x 280 points: the engine's newest preview frame
// (else the source's thumbnail, else a placeholder) at the source's aspect ratio, the selected
// area's highlight, and the webcam overlay where the recording will put it, which the user
// drags to place it. Frames are drawn as they arrive, without rebuilding the screen.

#include <QImage>
#include <QWidget>
#include <optional>

#include "Vexelo/App/RecordingSetup/RecordingPreviewGeometry.h"
#include "Vexelo/Capture/Views/MetalPreviewRenderer.h"
#include "Vexelo/Foundation/Observation.h"

namespace vexelo {

class RecordingWindowState;

class RecordingPreviewCard : public QWidget {
    Q_OBJECT
public:
    explicit RecordingPreviewCard(RecordingWindowState& state, QWidget* parent = nullptr);
    ~RecordingPreviewCard() override;

    // Reads the selection and the settings again.
    void refresh();

    // The newest live frame as drawn, in device pixels; null before the first.
    const QImage& screenDrawable() const { return m_screenImage; }
    bool showsLiveFrame() const;
    // Where the webcam overlay is drawn; none while it is hidden.
    std::optional<QRectF> webcamOverlayRect() const;
    RecordingPreviewGeometry geometry() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void drawScreenFrame();
    void drawCameraFrame();
    bool showsWebcamLayer() const;
    void paintSource(QPainter& painter, const QRectF& content);
    void paintAreaHighlight(QPainter& painter, const QRectF& content);
    void paintWebcam(QPainter& painter);

    RecordingWindowState& m_state;
    MetalPreviewRenderer m_screenRenderer;
    MetalPreviewRenderer m_cameraRenderer;
    QImage m_screenImage;
    QImage m_cameraImage;
    bool m_dragging = false;
    Subscription m_engineSubscription;
};

}  // namespace vexelo
