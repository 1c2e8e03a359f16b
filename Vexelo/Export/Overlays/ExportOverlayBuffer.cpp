/*
 * Draws annotations, visual assets and the keystroke overlay into a transparent buffer, and the
 * watermark straight into a rendered frame. renderOverlayBuffer gathers what shows, describes it
 * in a Picture and asks the canvas whether its kept buffer already holds that. If not, it takes a
 * blank buffer, draws, and reports the touched rectangle, which lets the next blank clear that
 * part alone. So the canvas calls run in the order kept, blank, drawnInside. The canvas changes
 * its state without a lock, so calls sharing one must not overlap.
 */
#include "Vexelo/Export/Overlays/ExportOverlayBuffer.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Vexelo/Export/Overlays/ExportDrawingSurface.h"
#include "Vexelo/Export/Overlays/TimelineKeyboardOverlayLayout.h"
#include "Vexelo/Export/Setup/ExportVisualAssetImages.h"
#include "Vexelo/Model/TimelineActiveAnnotations.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Rendering/Overlays/AnnotationRenderer.h"
#include "Vexelo/Rendering/States/OverlayAnimationState.h"
#include "Vexelo/Rendering/States/TimelineKeyboardOverlayPresentation.h"
#include "Vexelo/Subtitles/Transcripts/SubtitleOverlayLayout.h"

namespace vexelo::TimelineExporter {

// Compared by value to decide on reuse: equal Pictures must mean equal pixels. Anything new that
// affects the drawing has to be added here, or an outdated overlay is handed out again. The time
// is left out on purpose of the comparison, as it acts through the animation states and the keys;
// a resting overlay then stays equal from frame to frame.
struct ExportOverlayCanvas::Picture {
    std::vector<TimelineAnnotation> annotations;
    std::vector<OverlayAnimationState> annotationStates;
    std::vector<TimelineVisualAsset> assets;
    // The decoded pictures stay the same through an export; their keys stand for their pixels.
    std::vector<qint64> assetImages;
    std::vector<double> assetAspectRatios;
    std::vector<OverlayAnimationState> assetStates;
    std::optional<TimelineKeyboardOverlayPresentation> keys;
    // The keystroke layout itself is not compared; the presentation, this flag and the frame size
    // stand for it.
    bool subtitleVisible = false;
    int width = 0;
    int height = 0;
    bool operator==(const Picture&) const = default;
};

namespace {

std::vector<AnnotationRenderer::VisualAssetRenderable> activeVisualAssets(
    const TimelineProject& project, const VisualAssetImages& images, double time) {
    std::vector<AnnotationRenderer::VisualAssetRenderable> renderables;
    for (const TimelineVisualAsset& asset : project.visualAssets) {
        // The negated range also leaves out an asset when one of the times is NaN.
        if (!(asset.startTime <= time && time <= asset.endTime)) continue;
        const auto image = images.find(asset.assetID);
        if (image == images.end()) continue;
        renderables.push_back({asset, image->second.image, image->second.aspectRatio});
    }
    return renderables;
}

// The whole pixels a rectangle of the top-down frame touches, cut to the frame; empty when it
// lies outside.
CanvasRect framePixels(const QRectF& rect, int width, int height) {
    // In a frame 100 wide, edges 10.4 and 20.2 become 10 and 21. The right edge is clamped from
    // left upwards, so the width can't turn negative; a rectangle beyond the right side gets 100
    // for both edges and comes back empty.
    const double left = std::clamp(std::floor(rect.left()), 0.0, double(width));
    const double top = std::clamp(std::floor(rect.top()), 0.0, double(height));
    const double right = std::clamp(std::ceil(rect.right()), left, double(width));
    const double bottom = std::clamp(std::ceil(rect.bottom()), top, double(height));
    if (!(right > left && bottom > top)) return {};
    return {left, top, right - left, bottom - top};
}

// An empty rectangle is skipped rather than united, since its corner at 0, 0 would stretch the
// result to the frame's corner.
CanvasRect unitedRect(const CanvasRect& a, const CanvasRect& b) {
    if (!(a.width > 0 && a.height > 0)) return b;
    if (!(b.width > 0 && b.height > 0)) return a;
    const double left = std::min(a.x, b.x);
    const double top = std::min(a.y, b.y);
    const double right = std::max(a.x + a.width, b.x + b.width);
    const double bottom = std::max(a.y + a.height, b.y + b.height);
    return {left, top, right - left, bottom - top};
}

}  // namespace

double keyboardOverlayBaseScale(int width, int height) {
    const int shorter = std::min(width, height);
    if (shorter < 2) return 1;
    // 1920 × 1080 gives 1080 / 720 = 1.5, while 640 × 480 stays at 1.
    return std::max(1.0, shorter / 720.0);
}

std::optional<PixelBuffer> renderOverlayBuffer(const TimelineProject& project,
                                               const VisualAssetImages& images,
                                               bool overlaysVisible, bool burnsInSubtitles,
                                               int width, int height, double time,
                                               CanvasRect* drawnRect, ExportOverlayCanvas* canvas,
                                               bool keysVisible) {
    std::vector<TimelineAnnotation> annotations;
    std::vector<AnnotationRenderer::VisualAssetRenderable> renderables;
    if (overlaysVisible) {
        annotations = activeAnnotations(project.annotations, time);
        renderables = activeVisualAssets(project, images, time);
    }
    // A bottom overlay sits above a burnt-in caption, as the preview puts it above a shown one.
    const auto keys = keysVisible
                          ? keyboardOverlayFrameAt(project, time, burnsInSubtitles, width, height)
                          : std::nullopt;
    // Leaving before the canvas is touched keeps its picture, which can serve a later frame that
    // shows the same overlay again.
    if (annotations.empty() && renderables.empty() && !keys) return std::nullopt;
    std::optional<TimelineKeyboardOverlayPresentation> presentation;
    if (keys) presentation = keys->presentation;
    const bool subtitleVisible = keys && keys->subtitleVisible;

    std::unique_ptr<ExportOverlayCanvas::Picture> picture;
    // The description serves the comparison with the kept picture alone, so it is not built
    // without a canvas.
    if (canvas) {
        picture = std::make_unique<ExportOverlayCanvas::Picture>();
        for (const TimelineAnnotation& annotation : annotations)
            picture->annotationStates.push_back(
                AnnotationRenderer::animationState(annotation, time, width, height));
        for (const AnnotationRenderer::VisualAssetRenderable& renderable : renderables) {
            picture->assets.push_back(renderable.asset);
            picture->assetImages.push_back(renderable.image.cacheKey());
            picture->assetAspectRatios.push_back(renderable.aspectRatio);
            picture->assetStates.push_back(animationState(renderable.asset, time, width, height));
        }
        picture->annotations = annotations;
        picture->keys = presentation;
        picture->subtitleVisible = subtitleVisible;
        picture->width = width;
        picture->height = height;
        CanvasRect keptDrawn;
        if (const PixelBuffer* kept = canvas->kept(*picture, &keptDrawn)) {
            if (drawnRect != nullptr) *drawnRect = keptDrawn;
            // If the caller still holds this buffer at the canvas's next frame, isUniquelyHeld
            // fails there and a new buffer is made instead.
            return *kept;
        }
    }

    // blank forgets the kept picture, so it may be asked for only after kept has refused.
    const PixelBuffer* blank = canvas ? canvas->blank(width, height) : nullptr;
    std::optional<PixelBuffer> result;
    CanvasRect drawn;
    if (!annotations.empty() || !renderables.empty())
        result = AnnotationRenderer::renderOverlay(annotations, renderables, time, width, height,
                                                   &drawn, blank);
    // Reached when the keystroke overlay shows alone, or when the renderer returned no buffer.
    if (!result) {
        if (blank) {
            result = *blank;
        } else {
            // Tried when there is no canvas or it could make no buffer. A failure here means a
            // frame without an overlay, not an exception.
            try {
                result = PixelBuffer(width, height);
            } catch (const std::exception&) {
                return std::nullopt;
            }
        }
        drawn = {};
    }

    if (keys) {
        QImage image = exportDrawingImage(*result);
        QPainter painter;
        if (!image.isNull() && painter.begin(&image)) {
            // The layout's y grows upwards from the bottom edge: at height 1080, a container with
            // y 40 and height 60 starts at row 1080 - 40 - 60 = 980.
            const CanvasRect& c = keys->layout.containerRect;
            // The container's outline and its antialiasing reach a pixel past its rectangle.
            const QRectF container =
                QRectF(c.x, height - c.y - c.height, c.width, c.height).adjusted(-1, -1, 1, 1);
            const CanvasRect pixels = framePixels(container, width, height);
            // Nothing lands outside the rectangle the compositor reads, so a kept canvas knows
            // what to clear.
            painter.setClipRect(QRectF(pixels.x, pixels.y, pixels.width, pixels.height));
            drawKeyboardOverlay(painter, *keys);
            painter.end();
            drawn = unitedRect(drawn, pixels);
        }
    }
    // The renderer may return a buffer other than the blank it was offered. The canvas then must
    // not record this picture as its own; its rectangle stays unknown and the next blank clears
    // the whole buffer.
    if (canvas && result->sharesPixelsWith(canvas->buffer()))
        canvas->drawnInside(drawn, std::move(picture));
    if (drawnRect != nullptr) *drawnRect = drawn;
    return result;
}

// The constructor and destructor are defined here because destroying m_picture needs the complete
// Picture.
ExportOverlayCanvas::ExportOverlayCanvas() = default;
ExportOverlayCanvas::~ExportOverlayCanvas() = default;

// The comparison comes last, so the item lists are walked only when the buffer could be reused at
// all. An unfinished drawing, one since blank without drawnInside, is refused by m_dirtyKnown.
const PixelBuffer* ExportOverlayCanvas::kept(const Picture& picture, CanvasRect* drawn) const {
    if (!m_picture || !m_dirtyKnown || !m_buffer.isUniquelyHeld() || !(*m_picture == picture))
        return nullptr;
    if (drawn != nullptr) *drawn = m_drawn;
    return &m_buffer;
}

const PixelBuffer* ExportOverlayCanvas::blank(int width, int height) {
    m_picture.reset();
    // A buffer still held elsewhere is replaced, not cleared, so its holder's pixels stay as they
    // were.
    if (m_buffer.isEmpty() || m_buffer.width() != width || m_buffer.height() != height ||
        !m_buffer.isUniquelyHeld()) {
        try {
            // The overlays cover a small part of the frame, and only their rectangle is read.
            m_buffer = PixelBuffer::pagedOnWrite(width, height);
        } catch (const std::exception&) {
            // Left empty, which makes the next call try to allocate again.
            m_buffer = {};
            return nullptr;
        }
    } else if (!m_dirtyKnown) {
        // The last drawing never reported its rectangle, so any pixel may be set.
        m_buffer.clear();
    } else if (m_right > m_left) {
        // Four bytes a pixel: columns 10 up to 30 clear 80 bytes from byte 40 of each row. With
        // equal edges nothing was drawn and nothing is cleared.
        const std::size_t bytes = std::size_t(m_right - m_left) * 4;
        for (int y = m_top; y < m_bottom; ++y)
            std::memset(m_buffer.row(y) + std::size_t(m_left) * 4, 0, bytes);
    }
    // Whatever is drawn next is unknown until the drawer says.
    m_dirtyKnown = false;
    return &m_buffer;
}

void ExportOverlayCanvas::drawnInside(const CanvasRect& drawn, std::unique_ptr<Picture> picture) {
    drawnInside(drawn);
    // Stored after the call above, which resets m_picture.
    m_picture = std::move(picture);
}

void ExportOverlayCanvas::drawnInside(const CanvasRect& drawn) {
    m_picture.reset();
    // Kept as given, to be handed out by kept; the integer edges below are for clearing.
    m_drawn = drawn;
    const auto clamped = [](double v, int limit) {
        // Clamped before the conversion, since turning a double outside int's range into an int is
        // undefined.
        return int(std::clamp(std::isfinite(v) ? v : 0.0, 0.0, double(limit)));
    };
    m_left = clamped(std::floor(drawn.x), m_buffer.width());
    m_top = clamped(std::floor(drawn.y), m_buffer.height());
    // Not below the left edge, so an empty rectangle leaves nothing to clear.
    m_right = std::max(m_left, clamped(std::ceil(drawn.x + drawn.width), m_buffer.width()));
    m_bottom = std::max(m_top, clamped(std::ceil(drawn.y + drawn.height), m_buffer.height()));
    m_dirtyKnown = true;
}

CanvasRect drawWatermark(PixelBuffer& output, const TimelineWatermarkSettings& settings,
                         const QImage& image, int width, int height, double aspectRatio) {
    // Written as a negated comparison so that a NaN opacity draws nothing.
    if (!settings.isEnabled || !(settings.opacity > 0.001)) return {};
    QImage target = exportDrawingImage(output);
    if (target.isNull()) return {};

    const TimelineNormalizedRect fitted =
        aspectFitRect(settings.frame, aspectRatio, double(width), double(height));
    // The frame's y is measured from the top edge, as the picture's rows run.
    const QRectF rect(fitted.x * width, fitted.y * height, fitted.width * width,
                      fitted.height * height);
    // A placement that is not finite, or far outside any frame, shows nothing.
    const double farthest = 16.0 * std::max(width, height);
    // NaN and infinite edges fail this comparison too. For 1920 × 1080 the limit is 16 × 1920 =
    // 30720 pixels.
    for (const double v : {rect.left(), rect.top(), rect.right(), rect.bottom()})
        if (!(std::abs(v) <= farthest)) return {};

    QPainter painter;
    if (!painter.begin(&target)) return {};
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setOpacity(std::min(1.0, settings.opacity));
    painter.drawImage(rect, image);
    painter.end();
    // Smooth scaling reaches a pixel past the picture's rectangle.
    const QRectF drawn = rect.normalized().adjusted(-1, -1, 1, 1);
    // Neither rounded nor cut to the frame: a watermark starting at x = 0 reports -1.
    return {drawn.x(), drawn.y(), drawn.width(), drawn.height()};
}

}  // namespace vexelo::TimelineExporter
