/*
 * Checks the frames of one output picture, gathers them into the slots of a kernel pass and runs
 * that pass. Both render overloads meet in renderSource, which turns the config into uniforms
 * together with flags for the slots that really hold a frame. Whole-frame transitions take a
 * shorter path with their own slots and uniforms. Errors are thrown before a kernel is called, so
 * a refused frame leaves the output untouched. The pointer image cache is the only state here that
 * changes between frames.
 */
#include "Vexelo/Rendering/Compositor/FrameCompositor.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>

#include "Vexelo/Foundation/Enum.h"
#include "Vexelo/Foundation/Log.h"
#include "Vexelo/Rendering/Compositor/CPUFrameCompositorKernels.h"
#include "Vexelo/Rendering/Compositor/SyntheticCursorCatalog.h"
#include "Vexelo/Rendering/Frames/PlanarPictureConversion.h"

namespace vexelo {

namespace {

// Pointer images larger than this are a caller's mistake, not a picture to allocate.
constexpr float largestCursorSide = 4096;

// Folds null and empty into null, so later code needs a single test for "not given".
const PixelBuffer* usableFrame(const PixelBuffer* buffer) {
    return buffer != nullptr && !buffer->isEmpty() ? buffer : nullptr;
}

// Whole pixels covering `rect`; the whole overlay when there is no usable rectangle.
std::array<int, 4> overlayPixelRect(const std::optional<CanvasRect>& rect) {
    // The slot struct's own default, (0, 0, INT_MAX, INT_MAX), stands for "anywhere".
    std::array<int, 4> whole = ZoomCompositeTextures{}.overlayDrawnRect;
    if (!rect) return whole;
    // Edges round outwards because the pass skips everything outside them: x 10.4 with width 5.2
    // gives left 10 and right 16. A negative size counts as zero.
    const double left = std::floor(rect->x);
    const double top = std::floor(rect->y);
    const double right = std::ceil(rect->x + std::max(rect->width, 0.0));
    const double bottom = std::ceil(rect->y + std::max(rect->height, 0.0));
    // NaN survives std::max and would also survive the clamp below, and converting it to int is
    // undefined. Falling back to the whole overlay costs time but loses no drawn pixel.
    if (!std::isfinite(left) || !std::isfinite(top) || !std::isfinite(right) ||
        !std::isfinite(bottom)) {
        return whole;
    }
    // Any overlay a frame can hold fits in int; clamping keeps the conversion defined.
    auto toInt = [](double v) {
        return static_cast<int>(std::clamp(v, 0.0, static_cast<double>(INT_MAX)));
    };
    return {toInt(left), toInt(top), toInt(right), toInt(bottom)};
}

const Logger& renderPerformanceLog() {
    // Built on first use and shared by every compositor; C++ makes this initialisation
    // thread-safe.
    static const Logger log("RenderPerformance");
    return log;
}

}  // namespace

std::size_t FrameCompositor::CursorTextureKeyHash::operator()(const CursorTextureKey& key) const {
    // Covers the same three fields that the key's operator== compares, so equal keys hash alike.
    // Multiplying before each xor makes the order count, so 24x32 and 32x24 normally get different
    // hashes.
    std::size_t h = std::hash<std::string_view>{}(rawValue(key.kind));
    h = h * 1000003u ^ std::hash<int>{}(key.width);
    h = h * 1000003u ^ std::hash<int>{}(key.height);
    return h;
}

FrameCompositor::FrameCompositor(int threadCount)
    : m_kernels(std::make_unique<CPUFrameCompositorKernels>(threadCount)) {}

// Takes ownership. The pointer must not be null, since the passes call through it without a check.
FrameCompositor::FrameCompositor(std::unique_ptr<FrameCompositorKernels> kernels)
    : m_kernels(std::move(kernels)) {}

// Defined here because the header only forward-declares FrameCompositorKernels, and unique_ptr
// needs the complete type to delete it.
FrameCompositor::~FrameCompositor() = default;

void FrameCompositor::render(PixelBuffer& output, const PixelBuffer& source,
                             const PixelBuffer* transitionSourceB,
                             const PixelBuffer* backgroundImage, const PixelBuffer* webcamFrame,
                             const PixelBuffer* overlayFrame, const FrameCompositorConfig& config,
                             const EncoderPicture* encoded) {
    renderSource(output, &source, nullptr, transitionSourceB, backgroundImage, webcamFrame,
                 overlayFrame, config, encoded);
}

void FrameCompositor::render(PixelBuffer& output, const HeldPlanarPicture& source,
                             const PixelBuffer* transitionSourceB,
                             const PixelBuffer* backgroundImage, const PixelBuffer* webcamFrame,
                             const PixelBuffer* overlayFrame, const FrameCompositorConfig& config,
                             const EncoderPicture* encoded) {
    renderSource(output, nullptr, &source, transitionSourceB, backgroundImage, webcamFrame,
                 overlayFrame, config, encoded);
}

// Exactly one of source and planarSource is non-null, as the two overloads pass them.
void FrameCompositor::renderSource(PixelBuffer& output, const PixelBuffer* source,
                                   const HeldPlanarPicture* planarSource,
                                   const PixelBuffer* transitionSourceB,
                                   const PixelBuffer* backgroundImage,
                                   const PixelBuffer* webcamFrame, const PixelBuffer* overlayFrame,
                                   const FrameCompositorConfig& config,
                                   const EncoderPicture* encoded) {
    const auto start = std::chrono::steady_clock::now();
    if (output.isEmpty() || output.width() < 1 || output.height() < 1) {
        throw FrameCompositorError("The frame could not be composed: it has no output picture.");
    }
    // Tests only the first plane and the size. Whether the picture's format suits the conversion
    // remains the caller's duty.
    const bool planarUsable = planarSource != nullptr &&
                              planarSource->picture.planes[0] != nullptr &&
                              planarSource->picture.width > 0 && planarSource->picture.height > 0;
    if ((source == nullptr || source->isEmpty()) && !planarUsable) {
        throw FrameCompositorError("The frame could not be composed: it has no source picture.");
    }
    const int W = output.width();
    const int H = output.height();

    ZoomCompositeTextures textures;
    // The kernels read the planar picture only where the source slot is null, so the two are never
    // bound together.
    textures.source = planarUsable ? nullptr : source;
    textures.planarSource = planarUsable ? planarSource : nullptr;
    textures.output = &output;
    textures.webcam = usableFrame(webcamFrame);
    textures.background = usableFrame(backgroundImage);
    textures.overlay = usableFrame(overlayFrame);
    textures.overlayDrawnRect = overlayPixelRect(config.overlayDrawnRect);
    // Looked up even when the pointer is hidden, as visibility is decided later in the uniforms.
    // The result points into the cache, whose entries are never removed, so it outlives the pass.
    textures.cursor =
        cursorTexture(config.cursorKind, config.cursorSizePx[0], config.cursorSizePx[1]);
    const PixelBuffer* sourceB = usableFrame(transitionSourceB);
    // The slot falls back to the source, which is null for a planar picture.
    textures.sourceB = sourceB != nullptr ? sourceB : textures.source;
    textures.encoded = encoded;

    FrameCompositorBoundTextures bound;
    bound.webcam = textures.webcam != nullptr;
    bound.overlay = textures.overlay != nullptr;
    bound.cursor = textures.cursor != nullptr;
    // Taken from sourceB and not from the slot, which may hold the fallback. Testing the slot
    // would report a second side that nobody gave.
    bound.transitionSourceB = sourceB != nullptr;
    const FrameCompositorUniforms uniforms = makeRenderUniforms(config, W, H, bound);
    // Returns only when the pass is complete, so the slots and uniforms can live on this stack
    // frame and the time below covers the whole pass.
    m_kernels->zoomComposite(textures, uniforms);

    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (ms > 20)
        renderPerformanceLog().debug("Slow compositor frame: {:.2f} ms at {}x{}", ms, W, H);
}

void FrameCompositor::renderFullFrameTransition(PixelBuffer& output, const PixelBuffer& outgoing,
                                                const PixelBuffer& incoming,
                                                const PixelBuffer& plain,
                                                const FrameCompositorConfig& config,
                                                const EncoderPicture* encoded) {
    // All four pictures are required here, with no fallback; only encoded may be null.
    if (output.isEmpty() || outgoing.isEmpty() || incoming.isEmpty() || plain.isEmpty()) {
        throw FrameCompositorError(
            "The transition frame could not be composed: one of its pictures is missing.");
    }
    FullFrameTransitionTextures textures;
    textures.outgoing = &outgoing;
    textures.output = &output;
    textures.incoming = &incoming;
    textures.plain = &plain;
    textures.encoded = encoded;
    m_kernels->fullFrameTransition(
        textures, makeFullFrameTransitionUniforms(config, output.width(), output.height()));
}

void FrameCompositor::writeEncoderRows(const PixelBuffer& frame, const EncoderPicture& encoded,
                                       int firstRow, int endRow) {
    // Reads the pixels as they are now, so call it after the late drawing into the frame is done.
    m_kernels->encoderRows(frame, encoded, firstRow, endRow);
}

const PixelBuffer* FrameCompositor::cursorTexture(SyntheticCursorKind kind, float width,
                                                  float height) {
    // NaN fails every comparison, so the limits alone would let it through. A side of exactly 4096
    // is still accepted.
    if (!std::isfinite(width) || !std::isfinite(height) || width > largestCursorSide ||
        height > largestCursorSide) {
        return nullptr;
    }
    // Rounding up before the lookup lets nearby sizes share an entry: 23.2 and 23.9 both become
    // 24. Sizes of 0 or -3 become 1.
    const int w = std::max(1, static_cast<int>(std::ceil(width)));
    const int h = std::max(1, static_cast<int>(std::ceil(height)));
    const CursorTextureKey key{kind, w, h};
    if (auto found = m_cursorTextureCache.find(key); found != m_cursorTextureCache.end()) {
        // Addresses of unordered_map elements survive rehashing, so pointers handed out earlier
        // stay valid as the cache grows.
        return &found->second;
    }
    const SyntheticCursorAsset asset = SyntheticCursorCatalog::asset(kind);
    // A missing picture is not cached, so the catalog is asked again on the next call.
    if (asset.image.isNull()) return nullptr;

    PixelBuffer texture(w, h);
    // Draw straight into the buffer: its layout is the premultiplied 32-bit format of QImage.
    QImage target(texture.data(), w, h, static_cast<qsizetype>(texture.bytesPerRow()),
                  QImage::Format_ARGB32_Premultiplied);
    // Cleared first so that the result does not depend on what the new buffer held.
    target.fill(Qt::transparent);
    {
        // The inner scope ends the painter, and with it all drawing, before the buffer is moved
        // into the cache.
        QPainter painter(&target);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setRenderHint(QPainter::Antialiasing);
        // Source mode replaces the pixels, alpha included, instead of blending over them.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        QImage image = asset.image;
        // Makes one image pixel count as one unit, whatever ratio the asset carries. QImage copies
        // on write, so the asset keeps its own ratio. The draw then stretches the whole picture to
        // w by h, without preserving its proportions.
        image.setDevicePixelRatio(1);
        painter.drawImage(QRectF(0, 0, w, h), image);
    }
    return &m_cursorTextureCache.emplace(key, std::move(texture)).first->second;
}

}  // namespace vexelo
