#pragma once

// The watermark over the preview: a transparent widget the size of the output picture as
// fitted into the preview, above the webcam and below the subtitle overlay. It draws the logo
// where the export puts it, at the watermark's opacity, with its border and handles while
// selected, and turns presses, drags and clicks into the overlay's selection, moves and
// resizes. It takes the pointer only over the logo.

#include <QWidget>

#include "Vexelo/Editor/Canvas/Views/CanvasItemLayerWidget.h"
#include "Vexelo/Editor/Features/Annotations/WatermarkPreviewOverlay.h"

namespace vexelo {

class CanvasPictureLoader;

class WatermarkPreviewOverlayView : public CanvasItemLayerWidget {
    Q_OBJECT
public:
    // `overlay` and `pictures` must outlive the view.
    WatermarkPreviewOverlayView(WatermarkPreviewOverlay& overlay,
                                const CanvasPictureLoader& pictures, QWidget* parent = nullptr);
    ~WatermarkPreviewOverlayView() override;

    // The watermark drawn now at the widget's size; none while it is absent.
    std::optional<WatermarkOverlayItem> shownOverlay() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void refresh() override;
    bool pressed(const CanvasPoint& point, Qt::KeyboardModifiers modifiers) override;
    void hovered(const CanvasPoint& point) override;

private:
    WatermarkPreviewOverlay& m_overlay;
    const CanvasPictureLoader& m_pictures;
};

}  // namespace vexelo
