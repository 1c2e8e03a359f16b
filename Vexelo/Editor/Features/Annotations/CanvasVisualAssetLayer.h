#pragma once

// The project's visual assets over the editor preview without its widgets: which assets show
// at a time, where and how animated, which one is selected, what lies under the pointer, and the
// move and corner-resize gestures. Lives on the store's thread. While a gesture runs only the
// preview frame below changes; its end applies one updateVisualAsset edit and saves.

#include <functional>
#include <optional>
#include <vector>

#include "Vexelo/Editor/Canvas/CanvasItemGesture.h"
#include "Vexelo/Editor/Canvas/CanvasResizeGeometry.h"
#include "Vexelo/Editor/Session/TimelineClickModifiers.h"
#include "Vexelo/Foundation/Observation.h"
#include "Vexelo/Foundation/Uuid.h"
#include "Vexelo/Model/TimelineTrack.h"
#include "Vexelo/Model/TimelineVisualAsset.h"

namespace vexelo {

class CanvasPictureInfo;
class TimelineEditorStore;
struct TimelineProject;

struct CanvasVisualAssetGestureState {
    // The asset being moved and its stored frame when the move began.
    std::optional<Uuid> activeCanvasVisualAssetID;
    std::optional<TimelineNormalizedRect> visualAssetCanvasSeedFrame;
    // The asset being resized and its picture's rectangle when the resize began.
    std::optional<Uuid> activeCanvasVisualAssetResizeID;
    std::optional<TimelineNormalizedRect> visualAssetResizeSeedFrame;
    // The live frame of the running move or resize.
    std::optional<TimelineNormalizedRect> visualAssetCanvasPreviewFrame;
    bool isTimelineItemDragging = false;

    bool operator==(const CanvasVisualAssetGestureState&) const = default;
};

// One asset as the layer draws it.
struct CanvasVisualAssetItem {
    TimelineVisualAsset asset;
    TimelineVisualAssetLibraryItem libraryItem;
    double aspect = 1;
    TimelineNormalizedRect displayedFrame;
    CanvasItemGeometry geometry;
    bool selected = false;
    // False for a picture that does not decode: nothing drawn, nothing to grab.
    bool hasPicture = false;
};

// What lies under a point of the layer.
struct CanvasVisualAssetHit {
    Uuid assetID;
    // None for the picture itself.
    std::optional<CanvasResizeHandle> handle;

    bool operator==(const CanvasVisualAssetHit&) const = default;
};

class CanvasVisualAssetLayer {
public:
    // Shows the inspector's overlays tab.
    using FocusInspector = std::function<void()>;

    // `store` and `pictures` must outlive the layer. `onPersist` saves the editing state.
    CanvasVisualAssetLayer(TimelineEditorStore& store, const CanvasPictureInfo& pictures,
                           std::function<void()> onPersist = {},
                           FocusInspector focusInspector = {});
    ~CanvasVisualAssetLayer();

    CanvasVisualAssetLayer(const CanvasVisualAssetLayer&) = delete;
    CanvasVisualAssetLayer& operator=(const CanvasVisualAssetLayer&) = delete;

    const CanvasVisualAssetGestureState& state() const { return m_state; }
    TimelineEditorStore& store() const { return m_store; }
    // Listeners hear of every change of the gesture state.
    [[nodiscard]] Subscription subscribe(
        std::function<void(const CanvasVisualAssetGestureState&)> listener) {
        return m_observable.subscribe(std::move(listener));
    }
    // Moves and resizes act only with `select`.
    void setInteractionMode(TimelineInteractionMode mode) { m_interactionMode = mode; }

    // The first track of the overlays kind, if any; the annotation layer uses the same gate.
    static std::optional<TimelineTrack> overlaysTrack(const TimelineProject& project);

    // The assets shown on a canvas of width × height points at `time`, bottom to top; none when
    // the layer is absent (no overlays track, or it is hidden). Assets whose library item is
    // gone or whose geometry is not drawable are left out.
    std::optional<std::vector<CanvasVisualAssetItem>> items(double canvasWidth, double canvasHeight,
                                                            double time) const;
    // The frame the canvas shows for an asset: the live frame while a gesture of that asset
    // holds one, else its own.
    TimelineNormalizedRect displayedVisualAssetFrame(const TimelineVisualAsset& asset) const;
    // The topmost thing under a point: a later item first, and within one item its handles
    // (while selected) before its picture.
    static std::optional<CanvasVisualAssetHit> hitTest(
        const std::vector<CanvasVisualAssetItem>& items, const CanvasPoint& point);

    // A click on an asset: Shift adds it to the selection, Command toggles it, a plain click
    // selects it alone; then the overlays tab shows.
    void selectCanvasVisualAsset(const Uuid& id, TimelineClickModifiers modifiers = {});

    void updateCanvasVisualAssetMove(double translationX, double translationY,
                                     const TimelineVisualAsset& asset, double canvasWidth,
                                     double canvasHeight);
    void endCanvasVisualAssetMove(const TimelineVisualAsset& asset);
    void updateCanvasVisualAssetResize(double translationX, double translationY,
                                       const TimelineVisualAsset& asset, CanvasResizeHandle handle,
                                       double aspect, double canvasWidth, double canvasHeight);
    void endCanvasVisualAssetResize(const TimelineVisualAsset& asset);

    // ---- The pointer, in canvas points. A press on a handle starts its resize at once; a press
    // on a picture becomes a move after canvasMoveMinimumDistance, else a click on release.
    // Returns whether the press hit something of this layer (it then takes the pointer).
    bool pointerPressed(const CanvasPoint& point, double canvasWidth, double canvasHeight,
                        double time, TimelineClickModifiers modifiers = {});
    // The moves and releases of a press the layer took.
    CanvasItemPointerSteps& pointer() { return m_gesture; }

private:
    std::optional<CanvasVisualAssetItem> item(const TimelineVisualAsset& asset, double canvasWidth,
                                              double canvasHeight, double time) const;
    void changed();

    TimelineEditorStore& m_store;
    const CanvasPictureInfo& m_pictures;
    std::function<void()> m_onPersist;
    FocusInspector m_focusInspector;
    TimelineInteractionMode m_interactionMode = TimelineInteractionMode::select;
    CanvasVisualAssetGestureState m_state;
    Observable<CanvasVisualAssetGestureState> m_observable;

    // The values a press captures when it begins.
    struct Press {
        TimelineVisualAsset asset;
        double aspect = 1;
        double canvasWidth = 0;
        double canvasHeight = 0;
        TimelineClickModifiers modifiers;
    };
    CanvasItemGesture<Press> m_gesture;
};

}  // namespace vexelo
