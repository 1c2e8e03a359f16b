#pragma once

// The project-wide watermark over the editor preview without its widgets: where the logo lies,
// whether its selection chrome shows, what lies under the pointer, and the move and
// corner-resize gestures. Lives on the store's thread. While a gesture runs only the preview
// frame below changes; its end applies one setWatermarkFrame edit and saves.

#include <functional>
#include <optional>
#include <string_view>

#include "Vexelo/Editor/Canvas/CanvasItemGesture.h"
#include "Vexelo/Editor/Canvas/CanvasResizeGeometry.h"
#include "Vexelo/Editor/Session/TimelineClickModifiers.h"
#include "Vexelo/Foundation/Observation.h"
#include "Vexelo/Model/TimelineSubtitleSettings.h"

namespace vexelo {

class CanvasPictureInfo;
class TimelineEditorStore;

// Whether a path's extension, in any letter case, is "svg": such a logo is rasterised, any
// other decoded.
bool hasSVGPathExtension(std::string_view path);

struct WatermarkGestureState {
    // Only ever set to true: by a click on the logo or on the watermark's lane bar, and by the
    // first change of a move or resize.
    bool isWatermarkSelected = false;
    bool isWatermarkCanvasDragging = false;
    bool isWatermarkCanvasResizing = false;
    // The stored box when a move began; the logo's rectangle when a resize began.
    std::optional<TimelineNormalizedRect> watermarkCanvasSeedFrame;
    std::optional<TimelineNormalizedRect> watermarkCanvasPreviewFrame;
    bool isTimelineItemDragging = false;

    bool operator==(const WatermarkGestureState&) const = default;
};

// The watermark as the overlay draws it. geometry.animation carries only the settings'
// opacity, which the logo and its chrome share.
struct WatermarkOverlayItem {
    // The settings read when the overlay was built; the gestures keep this copy.
    TimelineWatermarkSettings settings;
    double aspect = 1;
    TimelineNormalizedRect displayedFrame;
    CanvasItemGeometry geometry;
    bool showsChrome = false;
    // The path's extension, lower-cased, is "svg".
    bool isSVG = false;
};

// What lies under a point of the overlay: a handle, or the logo when none.
struct WatermarkOverlayHit {
    std::optional<CanvasResizeHandle> handle;

    bool operator==(const WatermarkOverlayHit&) const = default;
};

class WatermarkPreviewOverlay {
public:
    // Shows the inspector's overlays tab, where the watermark card is.
    using FocusInspector = std::function<void()>;

    // `store` and `pictures` must outlive the overlay. `onPersist` saves the editing state.
    WatermarkPreviewOverlay(TimelineEditorStore& store, const CanvasPictureInfo& pictures,
                            std::function<void()> onPersist = {},
                            FocusInspector focusInspector = {});
    ~WatermarkPreviewOverlay();

    WatermarkPreviewOverlay(const WatermarkPreviewOverlay&) = delete;
    WatermarkPreviewOverlay& operator=(const WatermarkPreviewOverlay&) = delete;

    const WatermarkGestureState& state() const { return m_state; }
    TimelineEditorStore& store() const { return m_store; }
    [[nodiscard]] Subscription subscribe(
        std::function<void(const WatermarkGestureState&)> listener) {
        return m_observable.subscribe(std::move(listener));
    }
    // Moves and resizes act only with `select`.
    void setInteractionMode(TimelineInteractionMode mode) { m_interactionMode = mode; }

    // The overlay on an output picture of width × height points; none while the watermark is
    // off, has no path, its logo cannot be shown or its geometry is not drawable.
    std::optional<WatermarkOverlayItem> overlay(double width, double height) const;
    // The live frame while a gesture holds one, else the stored frame.
    TimelineNormalizedRect displayedWatermarkFrame(const TimelineWatermarkSettings& settings) const;
    static std::optional<WatermarkOverlayHit> hitTest(const WatermarkOverlayItem& item,
                                                      const CanvasPoint& point);

    // A click on the logo or on the watermark's lane bar: selects it and shows its card.
    void selectWatermarkLaneItem();

    void updateWatermarkMove(double translationX, double translationY,
                             const TimelineWatermarkSettings& settings, double width,
                             double height);
    void endWatermarkMove();
    void updateWatermarkResize(double translationX, double translationY, CanvasResizeHandle handle,
                               double aspect, double width, double height);
    void endWatermarkResize();

    // ---- The pointer, in output-picture points, as on the visual asset layer. Returns whether
    // the press hit the overlay.
    bool pointerPressed(const CanvasPoint& point, double width, double height);
    // The moves and releases of a press the layer took.
    CanvasItemPointerSteps& pointer() { return m_gesture; }

private:
    void changed();
    void endGesture();

    TimelineEditorStore& m_store;
    const CanvasPictureInfo& m_pictures;
    std::function<void()> m_onPersist;
    FocusInspector m_focusInspector;
    TimelineInteractionMode m_interactionMode = TimelineInteractionMode::select;
    WatermarkGestureState m_state;
    Observable<WatermarkGestureState> m_observable;

    // The values a press captures when it begins.
    struct Press {
        TimelineWatermarkSettings settings;
        double aspect = 1;
        double width = 0;
        double height = 0;
    };
    CanvasItemGesture<Press> m_gesture;
};

}  // namespace vexelo
