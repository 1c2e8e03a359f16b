/*
 * Places the visual assets of the overlays track on the canvas and turns pointer presses into
 * selecting, moving and resizing them. A press builds the items for the given time, tests them
 * from the top down and hands the hit to the gesture, which calls back into the update and end
 * methods. During a drag the updates change only a preview frame in the shared state and notify
 * observers; the store gets its edit when the drag ends. Each drag measures from a seed frame
 * taken at its first update, and the end call clears it.
 */
#include "Vexelo/Editor/Features/Annotations/CanvasVisualAssetLayer.h"

#include <algorithm>
#include <utility>

#include "Vexelo/Editor/Canvas/CanvasPictureInfo.h"
#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {

namespace {

using CanvasOp = TimelineEditOperation;

// The project keeps a single selected asset and a set of selected items; being in either one is
// enough.
bool isVisualAssetSelected(const TimelineProject& project, const Uuid& id) {
    return project.selectedVisualAssetID == id ||
           project.selectedTimelineItems.contains(TimelineSelectionItem::visualAsset(id));
}

}  // namespace

// The callbacks capture this, so they stay bound to this object's address. They work from the
// Press made at pointer down, so a drag keeps the asset, aspect and canvas size of that moment
// even if the project changes meanwhile.
CanvasVisualAssetLayer::CanvasVisualAssetLayer(TimelineEditorStore& store,
                                               const CanvasPictureInfo& pictures,
                                               std::function<void()> onPersist,
                                               FocusInspector focusInspector)
    : m_store(store),
      m_pictures(pictures),
      m_onPersist(std::move(onPersist)),
      m_focusInspector(std::move(focusInspector)),
      m_gesture(
          m_interactionMode, m_state.isTimelineItemDragging,
          {.move =
               [this](const Press& press, const CanvasPointerTranslation& t) {
                   updateCanvasVisualAssetMove(t.width, t.height, press.asset, press.canvasWidth,
                                               press.canvasHeight);
               },
           .resize =
               [this](const Press& press, CanvasResizeHandle handle,
                      const CanvasPointerTranslation& t) {
                   updateCanvasVisualAssetResize(t.width, t.height, press.asset, handle,
                                                 press.aspect, press.canvasWidth,
                                                 press.canvasHeight);
               },
           .endMove = [this](const Press& press) { endCanvasVisualAssetMove(press.asset); },
           .endResize = [this](const Press& press) { endCanvasVisualAssetResize(press.asset); },
           .click =
               [this](const Press& press) {
                   // These are the modifiers held at the press, not at the release.
                   selectCanvasVisualAsset(press.asset.id, press.modifiers);
               }}) {}

CanvasVisualAssetLayer::~CanvasVisualAssetLayer() = default;

// The update and end methods call this last, so observers see the state after all its fields are
// written.
void CanvasVisualAssetLayer::changed() {
    m_observable.notify(m_state);
}

std::optional<TimelineTrack> CanvasVisualAssetLayer::overlaysTrack(const TimelineProject& project) {
    for (const TimelineTrack& track : project.tracks)
        if (track.kind == TimelineTrackKind::overlays) return track;
    return std::nullopt;
}

std::optional<std::vector<CanvasVisualAssetItem>> CanvasVisualAssetLayer::items(double canvasWidth,
                                                                                double canvasHeight,
                                                                                double time) const {
    const TimelineProject& project = m_store.project();
    const std::optional<TimelineTrack> track = overlaysTrack(project);
    // No result means the track is absent or hidden; a visible track with nothing at this time
    // gives an empty list.
    if (!track || !track->isVisible) return std::nullopt;

    std::vector<TimelineVisualAsset> shown;
    // Both ends count: at time 5, an asset ending at 5 and one starting at 5 are both shown.
    for (const TimelineVisualAsset& asset : project.visualAssets)
        if (asset.startTime <= time && time <= asset.endTime) shown.push_back(asset);
    // Orders from bottom to top, which hitTest relies on when it walks backwards. With equal
    // layers the later start lies on top, and the stable sort keeps project order for full ties.
    std::stable_sort(shown.begin(), shown.end(),
                     [](const TimelineVisualAsset& a, const TimelineVisualAsset& b) {
                         if (a.zOrder != b.zOrder) return a.zOrder < b.zOrder;
                         return a.startTime < b.startTime;
                     });

    std::vector<CanvasVisualAssetItem> items;
    items.reserve(shown.size());
    for (const TimelineVisualAsset& asset : shown)
        if (auto built = item(asset, canvasWidth, canvasHeight, time))
            items.push_back(std::move(*built));
    return items;
}

std::optional<CanvasVisualAssetItem> CanvasVisualAssetLayer::item(const TimelineVisualAsset& asset,
                                                                  double canvasWidth,
                                                                  double canvasHeight,
                                                                  double time) const {
    const TimelineProject& project = m_store.project();
    const auto libraryItem = std::find_if(
        project.visualAssetLibrary.begin(), project.visualAssetLibrary.end(),
        [&](const TimelineVisualAssetLibraryItem& i) { return i.id == asset.assetID; });
    // A placement whose library item is gone has no picture to measure, so it is left out of the
    // list.
    if (libraryItem == project.visualAssetLibrary.end()) return std::nullopt;

    CanvasVisualAssetItem item;
    item.asset = asset;
    item.libraryItem = *libraryItem;
    // The floor keeps zero and negative ratios out of the fitting below. With the arguments in
    // this order, std::max also turns NaN into 0.05.
    item.aspect = std::max(0.05, m_pictures.visualAssetAspectRatio(*libraryItem));
    // Taking the preview here makes both the drawn rectangle and the areas tested for hits follow
    // a running drag.
    item.displayedFrame = displayedVisualAssetFrame(asset);
    item.geometry.rect =
        canvasPictureRect(item.displayedFrame, item.aspect, canvasWidth, canvasHeight);
    item.geometry.animation = animationState(asset, time, canvasWidth, canvasHeight);
    item.selected = isVisualAssetSelected(project, asset.id);
    item.hasPicture = m_pictures.hasVisualAssetPicture(*libraryItem);
    if (!item.geometry.isDrawable()) return std::nullopt;
    return item;
}

TimelineNormalizedRect CanvasVisualAssetLayer::displayedVisualAssetFrame(
    const TimelineVisualAsset& asset) const {
    // Move and resize share one preview frame, so the id check keeps the other assets at their own
    // frames.
    const bool active = m_state.activeCanvasVisualAssetID == asset.id ||
                        m_state.activeCanvasVisualAssetResizeID == asset.id;
    if (active && m_state.visualAssetCanvasPreviewFrame)
        return *m_state.visualAssetCanvasPreviewFrame;
    return asset.frame;
}

std::optional<CanvasVisualAssetHit> CanvasVisualAssetLayer::hitTest(
    const std::vector<CanvasVisualAssetItem>& items, const CanvasPoint& point) {
    // Backwards through the draw order, so the topmost item under the point wins.
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        // Something fully transparent takes no clicks.
        if (!(it->geometry.animation.opacity > 0)) continue;
        // Handles are tried before the picture and only on a selected item. They do not reach
        // through: a hit on an item higher up has already returned.
        if (it->selected)
            if (auto handle = it->geometry.handleAt(point))
                return CanvasVisualAssetHit{it->asset.id, handle};
        // Without a picture the body takes no clicks, though the handles of a selected item above
        // still do.
        if (it->hasPicture && it->geometry.pictureContains(point))
            return CanvasVisualAssetHit{it->asset.id, std::nullopt};
    }
    return std::nullopt;
}

void CanvasVisualAssetLayer::selectCanvasVisualAsset(const Uuid& id,
                                                     TimelineClickModifiers modifiers) {
    const TimelineSelectionItem selection = TimelineSelectionItem::visualAsset(id);
    // Shift wins when both modifiers are held. It adds to a copy of the current set and sends that
    // whole, so an item already selected stays selected.
    if (modifiers.shift) {
        TimelineSelectionSet widened = m_store.project().selectedTimelineItems;
        widened.insert(selection);
        m_store.apply(CanvasOp::SelectTimelineItems{std::move(widened)});
    } else if (modifiers.command) {
        m_store.apply(CanvasOp::ToggleTimelineItemSelection{selection});
    } else {
        m_store.apply(CanvasOp::SelectTimelineItem{selection});
    }
    // Runs after the selection edit, whichever modifier was held. The check is needed because
    // calling an empty std::function throws.
    if (m_focusInspector) m_focusInspector();
}

void CanvasVisualAssetLayer::updateCanvasVisualAssetMove(double translationX, double translationY,
                                                         const TimelineVisualAsset& asset,
                                                         double canvasWidth, double canvasHeight) {
    // Only the first update for an asset takes the seed. Later ones measure from it, so the
    // translation has to be the total since the press: 10 and then 25 leaves the frame 25 from the
    // seed, not 35.
    if (m_state.activeCanvasVisualAssetID != asset.id) {
        m_state.activeCanvasVisualAssetID = asset.id;
        m_state.visualAssetCanvasSeedFrame = asset.frame;
    }
    if (!m_state.visualAssetCanvasSeedFrame) return;
    m_state.visualAssetCanvasPreviewFrame = canvasMovedFrame(
        *m_state.visualAssetCanvasSeedFrame, translationX, translationY, canvasWidth, canvasHeight);
    changed();
}

void CanvasVisualAssetLayer::endCanvasVisualAssetMove(const TimelineVisualAsset& asset) {
    // A move that ended without any update has no preview, so it applies and persists nothing.
    if (m_state.visualAssetCanvasPreviewFrame) {
        TimelineVisualAsset moved = asset;
        moved.frame = *m_state.visualAssetCanvasPreviewFrame;
        m_store.apply(CanvasOp::UpdateVisualAsset{std::move(moved)});
        // Persisting comes after the edit, so the store already holds the new frame when the
        // callback runs.
        if (m_onPersist) m_onPersist();
    }
    // The preview is dropped only once the edit is applied; clearing it earlier would show the old
    // frame in between.
    m_state.activeCanvasVisualAssetID.reset();
    m_state.visualAssetCanvasSeedFrame.reset();
    m_state.visualAssetCanvasPreviewFrame.reset();
    changed();
}

void CanvasVisualAssetLayer::updateCanvasVisualAssetResize(double translationX, double translationY,
                                                           const TimelineVisualAsset& asset,
                                                           CanvasResizeHandle handle, double aspect,
                                                           double canvasWidth,
                                                           double canvasHeight) {
    if (m_state.activeCanvasVisualAssetResizeID != asset.id) {
        // The seed is the picture's own rectangle, so the first step already drops a frame of
        // another shape than the picture.
        m_state.visualAssetResizeSeedFrame =
            aspectFitRect(displayedVisualAssetFrame(asset), aspect, canvasWidth, canvasHeight);
        // Set after the seed is taken: with this id already active, displayedVisualAssetFrame
        // could return a leftover preview instead of the asset's own frame.
        m_state.activeCanvasVisualAssetResizeID = asset.id;
    }
    if (!m_state.visualAssetResizeSeedFrame) return;
    // Every step starts from the seed, not from the last preview, so neither rounding nor limits
    // build up during the drag.
    m_state.visualAssetCanvasPreviewFrame =
        canvasResizedFrame(*m_state.visualAssetResizeSeedFrame, handle, translationX, translationY,
                           aspect, canvasWidth, canvasHeight);
    changed();
}

void CanvasVisualAssetLayer::endCanvasVisualAssetResize(const TimelineVisualAsset& asset) {
    // As with a move, nothing is applied without a preview, and the new frame goes into a copy of
    // the asset from the press.
    if (m_state.visualAssetCanvasPreviewFrame) {
        TimelineVisualAsset resized = asset;
        resized.frame = *m_state.visualAssetCanvasPreviewFrame;
        m_store.apply(CanvasOp::UpdateVisualAsset{std::move(resized)});
        if (m_onPersist) m_onPersist();
    }
    // Clearing the id makes the next resize of the same asset take a fresh seed.
    m_state.activeCanvasVisualAssetResizeID.reset();
    m_state.visualAssetResizeSeedFrame.reset();
    m_state.visualAssetCanvasPreviewFrame.reset();
    changed();
}

// ---- The pointer ---------------------------------------------------------------------------

bool CanvasVisualAssetLayer::pointerPressed(const CanvasPoint& point, double canvasWidth,
                                            double canvasHeight, double time,
                                            TimelineClickModifiers modifiers) {
    // Comes before any test, so an earlier gesture is ended even when this press hits nothing.
    m_gesture.cancel();
    const auto shown = items(canvasWidth, canvasHeight, time);
    // A hidden track and a miss both return false, which leaves the press unclaimed.
    if (!shown) return false;
    const std::optional<CanvasVisualAssetHit> hit = hitTest(*shown, point);
    if (!hit) return false;
    // The hit came from this same list, so the search finds an item and its result can be
    // dereferenced unchecked.
    const auto item = std::find_if(shown->begin(), shown->end(),
                                   [&](const auto& i) { return i.asset.id == hit->assetID; });
    // The Press holds its own copy of the asset, because the list it came from is gone when this
    // method returns. The handle, if there is one, tells a resize from a move.
    m_gesture.pressed(point, hit->handle,
                      Press{item->asset, item->aspect, canvasWidth, canvasHeight, modifiers});
    return true;
}

}  // namespace vexelo
