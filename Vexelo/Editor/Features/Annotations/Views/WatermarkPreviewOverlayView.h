#pragma once

// The watermark over the preview: a transparent widget the size of the output picture as
// fitted into the preview, above the webcam and below the subtitle overlay. It draws the logo
// where the export puts it, at the watermark's opacity, with its border and handles while
// selected, and turns presses, drags and clicks into the overlay's selection, moves and
// resizes. It takes the pointer only over the logo.

#include <QWidget>

#include "Vexelo/Editor/Canvas/Views/CanvasItemMouse.h"
#include "Vexelo/Editor/Features/Annotations/WatermarkPreviewOverlay.h"
#include "Vexelo/Foundation/Observation.h"

namespace vexelo {

class CanvasPictureLoader;

class WatermarkPreviewOverlayView : public QWidget {
    Q_OBJECT
public:
    // `overlay` and `pictures` must outlive the view.
    WatermarkPreviewOverlayView(WatermarkPreviewOverlay& overlay,
                                const CanvasPictureLoader& pictures, QWidget* parent = nullptr);
    ~WatermarkPreviewOverlayView() override;

    // Off over a picture that already shows the logo (the composed preview): only its border
    // and handles are drawn while it is selected, and only the logo and handles take the
    // pointer.
    void setDrawsPictures(bool draws);

    // The watermark drawn now at the widget's size; none while it is absent.
    std::optional<WatermarkOverlayItem> shownOverlay() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void refresh();

    WatermarkPreviewOverlay& m_overlay;
    const CanvasPictureLoader& m_pictures;
    Subscription m_storeSubscription;
    Subscription m_overlaySubscription;
    CanvasItemMouse m_mouse;
    bool m_drawsPictures = true;
    bool m_drewSomething = false;
};

}  // namespace vexelo
