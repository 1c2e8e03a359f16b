/*
 * Works out where the logo lies over the preview and turns presses on it into selection, moves and
 * resizes. pointerPressed tests the point against the item from overlay() and hands a hit to
 * m_gesture, whose callbacks lead to the update and end methods here. During a gesture the new
 * frame lives only in m_state, where overlay() picks it up for display. The store is edited once,
 * when the gesture ends.
 */
#include "Vexelo/Editor/Features/Annotations/WatermarkPreviewOverlay.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <utility>

#include "Vexelo/Editor/Canvas/CanvasPictureInfo.h"
#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Model/TimelineVisualAsset.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {

namespace {

using WatermarkOp = TimelineEditOperation;

}  // namespace

// The last dot must come after the last slash, so "a.b/logo" has no extension, while
// "icons/logo.SVG" matches in any letter case.
bool hasSVGPathExtension(std::string_view path) {
    const auto dot = path.find_last_of('.');
    const auto slash = path.find_last_of('/');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return false;
    std::string_view extension = path.substr(dot + 1);
    // The length is checked first because std::equal reads as many characters of "svg" as the
    // extension has.
    return extension.size() == 3 &&
           std::equal(extension.begin(), extension.end(), "svg", [](char a, char b) {
               // The cast is required: std::tolower is undefined for negative values, which a
               // plain char can hold for non-ASCII bytes.
               return std::tolower(static_cast<unsigned char>(a)) == b;
           });
}

// The gesture callbacks capture `this`, so the object must stay at one address. They work from the
// Press recorded when the button went down, so a move keeps using the settings and size of that
// moment.
WatermarkPreviewOverlay::WatermarkPreviewOverlay(TimelineEditorStore& store,
                                                 const CanvasPictureInfo& pictures,
                                                 std::function<void()> onPersist,
                                                 FocusInspector focusInspector)
    : m_store(store),
      m_pictures(pictures),
      m_onPersist(std::move(onPersist)),
      m_focusInspector(std::move(focusInspector)),
      m_gesture(m_interactionMode, m_state.isTimelineItemDragging,
                {.move =
                     [this](const Press& press, const CanvasPointerTranslation& t) {
                         updateWatermarkMove(t.width, t.height, press.settings, press.width,
                                             press.height);
                     },
                 .resize =
                     [this](const Press& press, CanvasResizeHandle handle,
                            const CanvasPointerTranslation& t) {
                         updateWatermarkResize(t.width, t.height, handle, press.aspect, press.width,
                                               press.height);
                     },
                 .endMove = [this](const Press&) { endWatermarkMove(); },
                 .endResize = [this](const Press&) { endWatermarkResize(); },
                 .click = [this](const Press&) { selectWatermarkLaneItem(); }}) {}

WatermarkPreviewOverlay::~WatermarkPreviewOverlay() = default;

void WatermarkPreviewOverlay::changed() {
    m_observable.notify(m_state);
}

// Returns nothing when the watermark is off, has no path, has no image available or has geometry
// that cannot be drawn. Drawing and hit testing both start from this item, so they agree on where
// the logo is.
std::optional<WatermarkOverlayItem> WatermarkPreviewOverlay::overlay(double width,
                                                                     double height) const {
    const TimelineWatermarkSettings& settings = m_store.project().watermarkSettings;
    if (!settings.isEnabled || !settings.imageAssetPath) return std::nullopt;
    if (!m_pictures.hasWatermarkImage(settings)) return std::nullopt;

    WatermarkOverlayItem item;
    item.settings = settings;
    // The floor keeps a zero or negative ratio out of the geometry: 0 becomes 0.05, while 1.5
    // passes unchanged.
    item.aspect = std::max(0.05, m_pictures.watermarkImageAspectRatio(settings));
    item.displayedFrame = displayedWatermarkFrame(settings);
    item.geometry.rect = canvasPictureRect(item.displayedFrame, item.aspect, width, height);
    item.geometry.animation.opacity = settings.opacity;
    // Handles also show during a gesture, whatever the selection flag says.
    item.showsChrome = m_state.isWatermarkSelected || m_state.isWatermarkCanvasDragging ||
                       m_state.isWatermarkCanvasResizing;
    item.isSVG = hasSVGPathExtension(*settings.imageAssetPath);
    if (!item.geometry.isDrawable()) return std::nullopt;
    return item;
}

// Both a running gesture and a preview frame are needed to override the stored frame; before the
// first update the stored one still shows.
TimelineNormalizedRect WatermarkPreviewOverlay::displayedWatermarkFrame(
    const TimelineWatermarkSettings& settings) const {
    const bool gesture = m_state.isWatermarkCanvasDragging || m_state.isWatermarkCanvasResizing;
    if (gesture && m_state.watermarkCanvasPreviewFrame) return *m_state.watermarkCanvasPreviewFrame;
    return settings.frame;
}

std::optional<WatermarkOverlayHit> WatermarkPreviewOverlay::hitTest(
    const WatermarkOverlayItem& item, const CanvasPoint& point) {
    // Written as a negation so that NaN is rejected along with zero and negative opacity.
    if (!(item.geometry.animation.opacity > 0)) return std::nullopt;
    // Handles are tried before the picture, so where the two overlap a press resizes instead of
    // moving. A hit without a handle means the body of the logo.
    if (item.showsChrome)
        if (auto handle = item.geometry.handleAt(point)) return WatermarkOverlayHit{handle};
    if (item.geometry.pictureContains(point)) return WatermarkOverlayHit{std::nullopt};
    return std::nullopt;
}

// Observers are notified only when the selection changes, but the inspector is focused on each
// call, so clicking a logo that is already selected brings its card back.
void WatermarkPreviewOverlay::selectWatermarkLaneItem() {
    if (!m_state.isWatermarkSelected) {
        m_state.isWatermarkSelected = true;
        changed();
    }
    if (m_focusInspector) m_focusInspector();
}

void WatermarkPreviewOverlay::updateWatermarkMove(double translationX, double translationY,
                                                  const TimelineWatermarkSettings& settings,
                                                  double width, double height) {
    // The first update of a move stores the starting frame. Later ones compute from that seed and
    // not from the previous preview, so translations are totals since the press: 10 followed by 25
    // moves the logo by 25, not 35.
    if (!m_state.isWatermarkCanvasDragging) {
        m_state.isWatermarkSelected = true;
        m_state.isWatermarkCanvasDragging = true;
        m_state.watermarkCanvasSeedFrame = settings.frame;
    }
    if (!m_state.watermarkCanvasSeedFrame) return;
    m_state.watermarkCanvasPreviewFrame = canvasMovedFrame(
        *m_state.watermarkCanvasSeedFrame, translationX, translationY, width, height);
    changed();
}

void WatermarkPreviewOverlay::endWatermarkMove() {
    endGesture();
}

void WatermarkPreviewOverlay::updateWatermarkResize(double translationX, double translationY,
                                                    CanvasResizeHandle handle, double aspect,
                                                    double width, double height) {
    // As in a move, the seed is taken once and each step starts from it. Seeding again on later
    // updates would apply the growing translation on top of itself.
    if (!m_state.isWatermarkCanvasResizing) {
        m_state.isWatermarkSelected = true;
        m_state.isWatermarkCanvasResizing = true;
        // The frame stored now, not the displayed one: the logo's own rectangle.
        m_state.watermarkCanvasSeedFrame =
            aspectFitRect(m_store.project().watermarkSettings.frame, aspect, width, height);
    }
    if (!m_state.watermarkCanvasSeedFrame) return;
    m_state.watermarkCanvasPreviewFrame =
        canvasResizedFrame(*m_state.watermarkCanvasSeedFrame, handle, translationX, translationY,
                           aspect, width, height);
    changed();
}

void WatermarkPreviewOverlay::endWatermarkResize() {
    endGesture();
}

// Shared end of moves and resizes. The edit is applied while the preview frame is still in place,
// so the display does not fall back to the old stored frame in between. Without a preview frame
// nothing is applied or persisted, but the flags and frames are still cleared.
void WatermarkPreviewOverlay::endGesture() {
    if (m_state.watermarkCanvasPreviewFrame) {
        m_store.apply(WatermarkOp::SetWatermarkFrame{*m_state.watermarkCanvasPreviewFrame});
        if (m_onPersist) m_onPersist();
    }
    m_state.isWatermarkCanvasDragging = false;
    m_state.isWatermarkCanvasResizing = false;
    m_state.watermarkCanvasSeedFrame.reset();
    m_state.watermarkCanvasPreviewFrame.reset();
    changed();
}

// ---- The pointer ---------------------------------------------------------------------------

bool WatermarkPreviewOverlay::pointerPressed(const CanvasPoint& point, double width,
                                             double height) {
    // Any earlier gesture is cancelled first, even if the new press then misses the logo.
    m_gesture.cancel();
    const std::optional<WatermarkOverlayItem> item = overlay(width, height);
    if (!item) return false;
    const std::optional<WatermarkOverlayHit> hit = hitTest(*item, point);
    if (!hit) return false;
    // Settings, aspect and size are recorded with the press and handed back to the callbacks, so
    // they stay the same for the whole gesture.
    m_gesture.pressed(point, hit->handle, Press{item->settings, item->aspect, width, height});
    return true;
}

}  // namespace vexelo
