#include "Vexelo/Rendering/Compositor/CPUFrameCompositorKernels.h"

#include <atomic>
#include <vector>

#include "Vexelo/Rendering/Compositor/CPUFrameCompositorRows.h"
#include "Vexelo/Rendering/Compositor/CompositorThreadPool.h"
#include "Vexelo/Rendering/Compositor/EncoderPicture.h"
#include "Vexelo/Rendering/Compositor/FrameCompositorUniforms.h"
#include "Vexelo/Rendering/Frames/PixelBuffer.h"
#include "Vexelo/Rendering/Frames/PlanarPictureConversion.h"

// A frame's setup: the uniform block turned into what the row bands read, the column tables,
// the kept backdrop, and the two passes handed to the thread pool.

namespace vexelo {

// Storage of the column tables, kept from frame to frame.
struct CompositorColumnStorage {
    std::vector<int> source0, source1;
    std::vector<float> sourceWeight;
    std::vector<int> groupWindow;
    std::vector<std::uint8_t> groupLeft, groupRight;
    std::vector<int> camera0, camera1;
    std::vector<float> cameraWeight;
    // What the tables were last filled from: the frames of an export mostly share their
    // geometry, and then the tables are kept instead of being made again.
    std::array<float, 16> filledFrom{};
    bool filled = false;
};

// The bytes of the pixels on which a frame shows only the background and the content's shadow,
// kept with what they were drawn from: at rest, and through a zoom that moves the source inside
// a still frame, they do not change, and copying them costs less than drawing them again.
struct CompositorBackdropStorage {
    std::vector<std::uint8_t> bytes;
    // Where each row's pixels start in `bytes`: the whole row where the content does not reach
    // it, else the columns left of the content followed by those right of it.
    std::vector<std::size_t> rowStart;
    std::vector<float> drawnFrom;
    bool filled = false;
    // The same pixels in the encoder's format, a byte a pixel each (the chroma of each pixel pair
    // at its first pixel's place), made from `bytes` for the frames that copy them.
    std::vector<std::uint8_t> luma, chroma;
    bool encoderFilled = false;
};

namespace compositor_kernels {
namespace {

TextureView textureView(const PixelBuffer* buffer) {
    if (buffer == nullptr || buffer->isEmpty()) return {};
    return {buffer->data(), buffer->bytesPerRow(), buffer->width(), buffer->height()};
}

TextureView textureView(const HeldPlanarPicture* picture) {
    if (picture == nullptr || picture->picture.planes[0] == nullptr) return {};
    TextureView view;
    view.width = picture->picture.width;
    view.height = picture->picture.height;
    view.planar = picture;
    return view;
}

DirectionVector transitionDirectionVector(float code) {
    switch (static_cast<int>(std::lround(code))) {
        case 1:
            return {1, 0};
        case 2:
            return {0, -1};
        case 3:
            return {0, 1};
        default:
            return {-1, 0};
    }
}

KernelTransition zoomCompositeTransition(float code) {
    switch (static_cast<int>(std::lround(code))) {
        case 1:
            return KernelTransition::dissolve;
        case 2:
            return KernelTransition::dipColor;
        case 3:
            return KernelTransition::slide;
        case 4:
            return KernelTransition::zoom;
        case 5:
            return KernelTransition::blur;
        case 7:
            return KernelTransition::pixelate;
        case 8:
            return KernelTransition::wipe;
        case 10:
            return KernelTransition::filmBurn;
        // The whole-frame kinds reach this pass only when their three frames could not be
        // made; a cross-fade keeps such a frame close to what the blend would show.
        case 6:
        case 9:
        case 11:
        case 12:
            return KernelTransition::dissolve;
        default:
            return KernelTransition::none;
    }
}

float wallpaperHash(float n, float seed) {
    const float h = std::sin(n * 127.1f + seed * 311.7f) * 43758.5453f;
    return h - std::floor(h);
}

std::atomic<std::uint64_t> zoomCompositeCalls{0};

std::atomic<bool> fixedPointContentRows{true};

// The AND of a row's pixels, which vectorises.
VEXELO_ROW_LOOPS std::uint32_t rowPixelsAnded(const std::uint8_t* __restrict p, int width) {
    std::uint32_t all = 0xffffffffu;
    for (int x = 0; x < width; ++x) {
        std::uint32_t pixel;
        std::memcpy(&pixel, p + static_cast<std::size_t>(x) * 4, sizeof pixel);
        all &= pixel;
    }
    return all;
}

// Whether every texel has alpha 255.
bool opaqueTexture(const TextureView& t) {
    for (int y = 0; y < t.height; ++y) {
        const std::uint32_t all =
            rowPixelsAnded(t.data + static_cast<std::size_t>(y) * t.stride, t.width);
        if ((all & 0xff000000u) != 0xff000000u) return false;
    }
    return true;
}

// Everything a frame's rows read, but the column tables, which it sizes in `columns`.
ZoomCompositeSetup makeZoomSetup(const ZoomCompositeTextures& t, const FrameCompositorUniforms& u,
                                 CompositorColumnStorage& columns) {
    ZoomCompositeSetup s;
    s.frameID = ++zoomCompositeCalls;
    s.fixedPointContent = fixedPointContentRows.load(std::memory_order_relaxed);
    s.width = t.output->width();
    s.height = t.output->height();
    const float W = static_cast<float>(s.width);
    const float H = static_cast<float>(s.height);
    s.source = t.source != nullptr ? textureView(t.source) : textureView(t.planarSource);
    s.webcam = textureView(t.webcam);
    s.background = textureView(t.background);
    s.overlay = textureView(t.overlay);
    s.overlayLeft = std::clamp(t.overlayDrawnRect[0], 0, s.overlay.width);
    s.overlayTop = std::clamp(t.overlayDrawnRect[1], 0, s.overlay.height);
    s.overlayRight = std::clamp(t.overlayDrawnRect[2], s.overlayLeft, s.overlay.width);
    s.overlayBottom = std::clamp(t.overlayDrawnRect[3], s.overlayTop, s.overlay.height);
    s.cursor = textureView(t.cursor);

    s.backgroundMode = static_cast<int>(std::lround(u.backgroundMode));
    s.backgroundImage = u.backgroundImageEnabled > 0.5f && s.background;
    s.backgroundBlurPx = u.backgroundBlur * std::min(W, H) * 0.03f;
    s.solid = premultiplied(u.backgroundStartColor);
    const int stopCount =
        std::clamp(static_cast<int>(std::lround(u.backgroundGradientStopCount)), 2, 5);
    const std::array<float, 5> positions{
        u.backgroundGradientStopPositions[0], u.backgroundGradientStopPositions[1],
        u.backgroundGradientStopPositions[2], u.backgroundGradientStopPositions[3],
        u.backgroundGradientStopPosition4};
    for (int i = 0; i < 5; ++i) {
        const int k = std::min(i, stopCount - 1);
        s.stops[i] = premultiplied(u.backgroundGradientStops[k]);
        s.stopPositions[i] = std::clamp(positions[k], 0.0f, 1.0f);
    }
    // A block with no stops filled in (count 0) falls back to the two end colours.
    if (u.backgroundGradientStopCount < 2) {
        s.stops = {premultiplied(u.backgroundStartColor), premultiplied(u.backgroundEndColor),
                   premultiplied(u.backgroundEndColor), premultiplied(u.backgroundEndColor),
                   premultiplied(u.backgroundEndColor)};
        s.stopPositions = {0, 1, 1, 1, 1};
    }
    s.radial = std::lround(u.backgroundGradientType) == 1;
    s.radialInverted = u.backgroundGradientRadialInverted > 0.5f;
    float vx = u.backgroundGradientVector[0];
    float vy = u.backgroundGradientVector[1];
    const float vLength = std::sqrt(vx * vx + vy * vy);
    if (vLength < 1e-6f) {
        vx = 0;
        vy = 1;
    } else {
        vx /= vLength;
        vy /= vLength;
    }
    s.gradientVX = vx;
    s.gradientVY = vy;
    // The corners of the frame reach t = 0 and t = 1 whatever the angle.
    s.gradientSpan = std::max(std::fabs(vx) + std::fabs(vy), 1e-6f);
    s.radialCX = u.backgroundGradientRadialCenter[0];
    s.radialCY = u.backgroundGradientRadialCenter[1];
    {
        float reach = 0;
        for (float cx : {0.0f, 1.0f}) {
            for (float cy : {0.0f, 1.0f}) {
                const float dx = (cx - s.radialCX) * W;
                const float dy = (cy - s.radialCY) * H;
                reach = std::max(reach, std::sqrt(dx * dx + dy * dy));
            }
        }
        s.radialReach = std::max(reach, 1.0f);
    }
    s.animationPhase = u.backgroundAnimationPhase;
    s.wallpaperStyle = static_cast<int>(std::lround(u.proceduralWallpaperStyle));
    s.wallpaperSeed = u.proceduralWallpaperSeed;
    for (int i = 0; i < 4; ++i) {
        s.wallpaperColors[i] = premultiplied(u.proceduralWallpaperColors[i]);
        const float angle =
            2.0f * std::numbers::pi_v<float> *
            (s.animationPhase + wallpaperHash(static_cast<float>(i), s.wallpaperSeed));
        const float baseX = wallpaperHash(static_cast<float>(i) + 10, s.wallpaperSeed);
        const float baseY = wallpaperHash(static_cast<float>(i) + 20, s.wallpaperSeed);
        s.wallpaperCentres[i * 2] = (baseX + 0.08f * std::cos(angle)) * W;
        s.wallpaperCentres[i * 2 + 1] = (baseY + 0.08f * std::sin(angle)) * H;
    }

    if (s.backgroundMode == 3)
        s.animated = animatedGradientLayers(s.width, s.height, s.animationPhase,
                                            premultiplied(u.backgroundStartColor),
                                            premultiplied(u.backgroundEndColor));

    s.contentX = u.sourceContentRect[0] * W;
    s.contentY = u.sourceContentRect[1] * H;
    s.contentW = u.sourceContentRect[2] * W;
    s.contentH = u.sourceContentRect[3] * H;
    s.contentRadius = std::min({u.sourceCornerRadius, s.contentW * 0.5f, s.contentH * 0.5f});
    s.zoomX = u.zoomRegion[0];
    s.zoomY = u.zoomRegion[1];
    s.zoomW = u.zoomRegion[2];
    s.zoomH = u.zoomRegion[3];
    s.sharpen = std::min(u.sharpenAmount, 4.0f);
    s.shadowRadius = u.sourceShadowRadius;
    s.shadowOpacity = u.sourceShadowOpacity;
    s.shadowOffsetX = u.sourceShadowOffsetPx[0];
    s.shadowOffsetY = u.sourceShadowOffsetPx[1];
    s.shadow = s.shadowOpacity > 0.001f;

    s.punch = u.punch3DEnabled > 0.5f;
    if (s.punch) {
        const auto& r0 = u.punchInvHomographyRow0;
        const auto& r1 = u.punchInvHomographyRow1;
        const auto& r2 = u.punchInvHomographyRow2;
        s.inverseRows = {r0[0], r0[1], r0[2], r1[0], r1[1], r1[2], r2[0], r2[1], r2[2]};
        s.backFaceDim = std::clamp(u.punchBackFaceDim, 0.0f, 1.0f);
        // The forward mapping places the pointer on the tilted plane.
        const auto& m = s.inverseRows;
        const double a = m[0], b = m[1], c = m[2], d = m[3], e = m[4], f = m[5], g = m[6], h = m[7],
                     i = m[8];
        const double det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
        if (std::fabs(det) > 1e-12) {
            const double k = 1.0 / det;
            s.forwardRows = {
                static_cast<float>((e * i - f * h) * k), static_cast<float>((c * h - b * i) * k),
                static_cast<float>((b * f - c * e) * k), static_cast<float>((f * g - d * i) * k),
                static_cast<float>((a * i - c * g) * k), static_cast<float>((c * d - a * f) * k),
                static_cast<float>((d * h - e * g) * k), static_cast<float>((b * g - a * h) * k),
                static_cast<float>((a * e - b * d) * k)};
        } else {
            s.forwardRows = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        }
    }

    s.transition = zoomCompositeTransition(u.transitionKind);
    s.hasSourceB = u.transitionSourceBEnabled > 0.5f && t.sourceB != nullptr;
    s.sourceB = s.hasSourceB ? textureView(t.sourceB) : TextureView{};
    s.hasSourceB = s.hasSourceB && s.sourceB;
    s.progress = u.transitionProgress;
    s.eased = u.transitionEasedProgress;
    s.dip = u.transitionDip;
    s.intensity = u.transitionIntensity;
    s.seed = u.transitionSeed;
    s.direction = transitionDirectionVector(u.transitionDirection);
    s.transitionColor = premultiplied(u.transitionColor);
    s.boundary = std::lround(u.transitionBoundaryEdge) != 0;
    // Before the seam the current source is the clip that is leaving.
    s.sourceIsOutgoing = s.progress < 0.5f;
    const bool movingTransition = s.transition == KernelTransition::slide ||
                                  s.transition == KernelTransition::zoom ||
                                  s.transition == KernelTransition::pixelate;
    const bool mixingTransition = s.hasSourceB && s.transition != KernelTransition::none &&
                                  s.transition != KernelTransition::dipColor;
    s.rowSeparable = !s.punch && !movingTransition && !mixingTransition &&
                     s.transition != KernelTransition::wipe;

    s.cursorVisible = u.cursorVisible > 0.5f && s.cursor;
    if (s.cursorVisible) {
        float hx = u.cursorPos[0] * W;
        float hy = u.cursorPos[1] * H;
        if (s.punch) {
            const auto& m = s.forwardRows;
            const float nx = u.cursorPos[0], ny = u.cursorPos[1];
            float w = m[6] * nx + m[7] * ny + m[8];
            if (std::fabs(w) < 1e-9f) w = 1e-9f;
            hx = (m[0] * nx + m[1] * ny + m[2]) / w * W;
            hy = (m[3] * nx + m[4] * ny + m[5]) / w * H;
        }
        s.cursorHotX = hx;
        s.cursorHotY = hy;
        s.cursorLeft = static_cast<int>(std::lround(hx - u.cursorHotSpotPx[0]));
        s.cursorTop = static_cast<int>(std::lround(hy - u.cursorHotSpotPx[1]));
        s.ringRadius = std::max(u.cursorRadius, 0.0f);
        s.ringWidth = std::max(u.cursorRingWidth, 0.0f);
        s.ringColor = premultiplied(u.cursorColor);
        // The click progress is 1 at the click and runs down to 0: the ring grows as it fades.
        if (u.clickMaxRadius > 0 && u.clickProgress > 0 && u.clickProgress <= 1) {
            s.pulseRadius = (1.0f - u.clickProgress) * u.clickMaxRadius;
            s.pulseAlpha = u.clickProgress;
            s.pulseWidth = std::max(2.0f, s.ringWidth);
        }
        const float reach = std::max(s.ringRadius + s.ringWidth, s.pulseRadius + s.pulseWidth) + 2;
        s.cursorReachTop = std::min(static_cast<float>(s.cursorTop), hy - reach);
        s.cursorReachBottom =
            std::max(static_cast<float>(s.cursorTop + s.cursor.height), hy + reach);
    }

    s.webcamOn = u.webcamEnabled > 0.5f && s.webcam;
    if (s.webcamOn) {
        // The picture's frame is given on a canvas whose origin is the bottom-left corner.
        s.camW = std::max(u.webcamRect[2], 0.0f);
        s.camH = std::max(u.webcamRect[3], 0.0f);
        s.camX = u.webcamRect[0];
        s.camY = H - u.webcamRect[1] - s.camH;
        const int shape = static_cast<int>(std::lround(u.webcamShape));
        const float half = std::min(s.camW, s.camH) * 0.5f;
        s.camRadius = shape == 1 ? half : shape == 2 ? 0.0f : std::min(u.webcamParams[0], half);
        s.camOpacity = u.webcamOpacity;
        s.camStrokeWidth = u.webcamParams[1] > 0.5f ? u.webcamParams[3] : 0.0f;
        s.camStroke = premultiplied(u.webcamStrokeColor);
        s.camShadow = u.webcamParams[2] > 0.5f && u.webcamShadowOpacity > 0.001f;
        s.camAlphaShadow = u.webcamAlphaShadowEnabled > 0.5f;
        s.camShadowRadius = u.webcamShadowRadius;
        s.camShadowOpacity = u.webcamShadowOpacity;
        s.camShadowX = u.webcamShadowOffsetPx[0];
        s.camShadowY = u.webcamShadowOffsetPx[1];
        s.cropL = std::clamp(u.webcamCrop[0], 0.0f, 1.0f);
        s.cropT = std::clamp(u.webcamCrop[1], 0.0f, 1.0f);
        s.cropR = std::clamp(u.webcamCrop[2], 0.0f, 1.0f - s.cropL);
        s.cropB = std::clamp(u.webcamCrop[3], 0.0f, 1.0f - s.cropT);
        if (s.camW < 0.5f || s.camH < 0.5f) s.webcamOn = false;
        // Only an opaque picture hides what lies beneath it.
        if (s.webcamOn && s.camOpacity == 1.0f && !s.camAlphaShadow)
            s.camOpaque = opaqueTexture(s.webcam);
    }
    if (s.webcamOn) {
        const int first = std::clamp(static_cast<int>(std::floor(s.camX)), 0, s.width);
        const int end = std::clamp(static_cast<int>(std::ceil(s.camX + s.camW)), 0, s.width);
        s.camColumnBase = first;
        s.camColumnCount = std::max(end - first, 0);
        const std::size_t n = static_cast<std::size_t>(s.camColumnCount);
        columns.camera0.resize(n);
        columns.camera1.resize(n);
        columns.cameraWeight.resize(n);
        s.camColumn0 = columns.camera0.data();
        s.camColumn1 = columns.camera1.data();
        s.camColumnWeight = columns.cameraWeight.data();
    }
    s.overlayOn = u.overlayEnabled > 0.5f && s.overlay;
    s.directStore = !((s.transition == KernelTransition::dipColor ||
                       s.transition == KernelTransition::filmBurn) &&
                      s.dip > 0);

    if (s.rowSeparable && s.source) {
        const std::size_t n = static_cast<std::size_t>(s.width);
        s.sourceColumns = true;
        columns.source0.resize(n);
        columns.source1.resize(n);
        columns.sourceWeight.resize(n);
        s.sourceColumn0 = columns.source0.data();
        s.sourceColumn1 = columns.source1.data();
        s.sourceColumnWeight = columns.sourceWeight.data();
        s.columnTables.column0 = s.sourceColumn0;
        s.columnTables.column1 = s.sourceColumn1;
        s.columnTables.weight = s.sourceColumnWeight;
        if (wideLanes()) {
            const std::size_t groups = n / 4;
            s.sourceGroups = true;
            columns.groupWindow.resize(groups);
            columns.groupLeft.resize(groups * 16);
            columns.groupRight.resize(groups * 16);
            s.sourceGroupWindow = columns.groupWindow.data();
            s.sourceGroupLeft = columns.groupLeft.data();
            s.sourceGroupRight = columns.groupRight.data();
            s.columnTables.groupWindow = s.sourceGroupWindow;
            s.columnTables.groupLeft = s.sourceGroupLeft;
            s.columnTables.groupRight = s.sourceGroupRight;
        }
    }
    return s;
}

// Everything fillColumnTables reads, compared bit for bit.
std::array<float, 16> columnTableInputs(const ZoomCompositeSetup& s) {
    auto whole = [](int v) { return static_cast<float>(v); };
    return {whole(s.width),
            whole(s.sourceColumns ? 1 : 0),
            whole(s.sourceGroups ? 1 : 0),
            whole(s.source.width),
            s.contentX,
            s.contentW,
            s.zoomX,
            s.zoomW,
            whole(s.camColumnBase),
            whole(s.camColumnCount),
            whole(s.webcam.width),
            s.camX,
            s.camW,
            s.cropL,
            s.cropR,
            0};
}

// Output columns per piece of the column tables handed to a thread.
constexpr int columnPiece = 16;

// The column tables for output columns [firstPiece × columnPiece, endPiece × columnPiece).
// Pieces are independent, so the threads fill them side by side before the rows are drawn.
void fillColumnTables(const ZoomCompositeSetup& s, int firstPiece, int endPiece) {
    const int x0 = firstPiece * columnPiece;
    const int x1 = std::min(endPiece * columnPiece, s.width);
    if (s.sourceColumns) {
        const float sw = static_cast<float>(s.source.width);
        const int maxX = s.source.width - 1;
        for (int x = x0; x < x1; ++x) {
            const float nx = (static_cast<float>(x) + 0.5f - s.contentX) / s.contentW;
            const float sx = (s.zoomX + nx * s.zoomW) * sw - 0.5f;
            const float fx0 = std::floor(sx);
            const int c = static_cast<int>(fx0);
            s.sourceColumn0[x] = std::clamp(c, 0, maxX);
            s.sourceColumn1[x] = std::clamp(c + 1, 0, maxX);
            s.sourceColumnWeight[x] = sx - fx0;
        }
    }
    // A piece holds whole groups of four columns.
    static_assert(columnPiece % 4 == 0);
    if (s.sourceGroups) {
        const int groupEnd = std::min(x1, s.width / 4 * 4) / 4;
        for (int g = x0 / 4; g < groupEnd; ++g) {
            int window = s.sourceColumn0[g * 4];
            int last = window;
            for (int k = 0; k < 4; ++k) {
                window = std::min({window, s.sourceColumn0[g * 4 + k], s.sourceColumn1[g * 4 + k]});
                last = std::max({last, s.sourceColumn0[g * 4 + k], s.sourceColumn1[g * 4 + k]});
            }
            const bool fits = last - window < texelWindow;
            s.sourceGroupWindow[g] = fits ? window : -1;
            for (int k = 0; k < 4 && fits; ++k) {
                for (int lane = 0; lane < 4; ++lane) {
                    const std::size_t i = static_cast<std::size_t>(g * 16 + k * 4 + lane);
                    s.sourceGroupLeft[i] =
                        static_cast<std::uint8_t>((s.sourceColumn0[g * 4 + k] - window) * 4 + lane);
                    s.sourceGroupRight[i] =
                        static_cast<std::uint8_t>((s.sourceColumn1[g * 4 + k] - window) * 4 + lane);
                }
            }
        }
    }
    if (s.camColumnCount > 0) {
        const float visibleW = 1.0f - s.cropL - s.cropR;
        const float tw = static_cast<float>(s.webcam.width);
        const int maxX = s.webcam.width - 1;
        const int first = std::max(x0, s.camColumnBase);
        const int end = std::min(x1, s.camColumnBase + s.camColumnCount);
        for (int x = first; x < end; ++x) {
            const float u = s.cropL + (static_cast<float>(x) + 0.5f - s.camX) / s.camW * visibleW;
            const float sx = u * tw - 0.5f;
            const float fx0 = std::floor(sx);
            const int c = static_cast<int>(fx0);
            const int k = x - s.camColumnBase;
            s.camColumn0[k] = std::clamp(c, 0, maxX);
            s.camColumn1[k] = std::clamp(c + 1, 0, maxX);
            s.camColumnWeight[k] = sx - fx0;
        }
    }
}

// Everything the backdrop's pixels are drawn from, compared bit for bit.
std::vector<float> backdropInputs(const ZoomCompositeSetup& s) {
    auto whole = [](int v) { return static_cast<float>(v); };
    std::vector<float> v{whole(s.width),
                         whole(s.height),
                         whole(s.backgroundMode),
                         whole(s.wallpaperStyle),
                         s.wallpaperSeed,
                         s.radial ? 1.0f : 0.0f,
                         s.radialInverted ? 1.0f : 0.0f,
                         s.gradientVX,
                         s.gradientVY,
                         s.gradientSpan,
                         s.radialCX,
                         s.radialCY,
                         s.radialReach,
                         s.animationPhase,
                         s.contentX,
                         s.contentY,
                         s.contentW,
                         s.contentH,
                         s.contentRadius,
                         s.shadow ? 1.0f : 0.0f,
                         s.shadowRadius,
                         s.shadowOpacity,
                         s.shadowOffsetX,
                         s.shadowOffsetY,
                         separableRowGeometry(s, 0.5f).fade};
    auto colour = [&v](KernelColor c) { v.insert(v.end(), {c.r, c.g, c.b, c.a}); };
    colour(s.solid);
    for (const KernelColor& c : s.stops) colour(c);
    for (const KernelColor& c : s.wallpaperColors) colour(c);
    v.insert(v.end(), s.stopPositions.begin(), s.stopPositions.end());
    v.insert(v.end(), s.wallpaperCentres.begin(), s.wallpaperCentres.end());
    const AnimatedGradientLayers& a = s.animated;
    v.insert(v.end(), {a.x0, a.y0, a.dx, a.dy});
    colour(a.start);
    colour(a.end);
    for (const AnimatedGradientGlow& glow : a.glows) {
        v.insert(v.end(), {glow.cx, glow.cy, glow.radius});
        colour(glow.color);
    }
    return v;
}

// Decides whether the frame copies the kept backdrop or draws it into the storage, and lays the
// storage out for this frame's geometry when it draws.
void prepareBackdrop(ZoomCompositeSetup& s, CompositorBackdropStorage& kept) {
    // A background image is not compared, and a colour wash covers the whole frame.
    if (!s.rowSeparable || !s.drawContent || !s.source || !s.directStore || s.backgroundImage) {
        kept.filled = false;
        return;
    }
    std::vector<float> from = backdropInputs(s);
    const bool same =
        kept.filled && from.size() == kept.drawnFrom.size() &&
        std::memcmp(from.data(), kept.drawnFrom.data(), from.size() * sizeof(float)) == 0;
    if (!same) {
        kept.rowStart.resize(static_cast<std::size_t>(s.height) + 1);
        std::size_t pixels = 0;
        for (int y = 0; y < s.height; ++y) {
            kept.rowStart[static_cast<std::size_t>(y)] = pixels;
            const SeparableRowGeometry g = separableRowGeometry(s, static_cast<float>(y) + 0.5f);
            for (RowSpan b : backdropSpans(s, g)) {
                pixels += static_cast<std::size_t>(std::max(b.end - b.first, 0));
            }
        }
        kept.rowStart[static_cast<std::size_t>(s.height)] = pixels;
        kept.bytes.resize(pixels * 4);
        kept.drawnFrom = std::move(from);
        kept.filled = false;
        kept.encoderFilled = false;
    }
    s.backdrop = same ? ZoomCompositeSetup::Backdrop::read : ZoomCompositeSetup::Backdrop::write;
    s.backdropBytes = kept.bytes.data();
    s.backdropRowStart = kept.rowStart.data();
}

// The kept backdrop's pixels converted to the encoder's bytes once, for the frames that copy it
// into an interleaved-chroma picture; `s` then takes them.
void prepareEncoderBackdrop(ZoomCompositeSetup& s, CompositorBackdropStorage& kept) {
    if (s.backdrop != ZoomCompositeSetup::Backdrop::read) return;
    if (!kept.encoderFilled) {
        const std::size_t pixels = kept.bytes.size() / 4;
        kept.luma.resize(pixels);
        kept.chroma.resize(pixels);
        for (int y = 0; y < s.height; ++y) {
            const SeparableRowGeometry g = separableRowGeometry(s, static_cast<float>(y) + 0.5f);
            for (RowSpan b : backdropSpans(s, g)) {
                if (b.first >= b.end) continue;
                // As the rows find them: the columns right of the content follow those left.
                const int skipped = g.inContentRows && b.first >= g.end ? g.end - g.first : 0;
                const std::size_t at = kept.rowStart[static_cast<std::size_t>(y)] +
                                       static_cast<std::size_t>(b.first - skipped);
                encoderLuma(kept.bytes.data() + at * 4, b.end - b.first, kept.luma.data() + at);
                // Only a pair's lower row gives its chroma.
                if (y % 2 == 0) continue;
                const int pairsFirst = (b.first + 1) & ~1;
                const int pairsEnd = b.end & ~1;
                if (pairsFirst >= pairsEnd) continue;
                const std::size_t pairsAt = at + static_cast<std::size_t>(pairsFirst - b.first);
                encoderInterleavedChroma(kept.bytes.data() + pairsAt * 4,
                                         (pairsEnd - pairsFirst) / 2, kept.chroma.data() + pairsAt);
            }
        }
        kept.encoderFilled = true;
    }
    s.backdropLuma = kept.luma.data();
    s.backdropChroma = kept.chroma.data();
}

}  // namespace
}  // namespace compositor_kernels

namespace {

// Row pairs drawn before they are written in the encoder's format: 32 rows of a 4K frame are
// about 1 MB of BGRA, within the second-level cache.
constexpr int encoderRowPairsAtOnce = 16;
// Row pairs drawn into scratch at a time where the frame is not kept: 8 rows of a 4K frame are
// about 120 KB, which leaves the second-level cache room for the source rows being read.
constexpr int scratchRowPairsAtOnce = 4;

}  // namespace

void CPUFrameCompositorKernels::setFixedPointContentRows(bool on) {
    compositor_kernels::fixedPointContentRows.store(on, std::memory_order_relaxed);
}

CPUFrameCompositorKernels::CPUFrameCompositorKernels(int threadCount)
    : m_pool(std::make_unique<CompositorThreadPool>(threadCount)),
      m_columns(std::make_unique<CompositorColumnStorage>()),
      m_backdrop(std::make_unique<CompositorBackdropStorage>()) {}

CPUFrameCompositorKernels::~CPUFrameCompositorKernels() = default;

int CPUFrameCompositorKernels::threadCount() const {
    return m_pool->threadCount();
}

void CPUFrameCompositorKernels::zoomComposite(const ZoomCompositeTextures& textures,
                                              const FrameCompositorUniforms& uniforms) {
    using namespace compositor_kernels;
    ZoomCompositeSetup setup = makeZoomSetup(textures, uniforms, *m_columns);
    // Only the separable rows convert a decoded picture as they read it; the other path samples
    // anywhere, from the whole picture converted once.
    if (setup.source.planar && !setup.rowSeparable && setup.drawContent) {
        const PlanarPicture& picture = setup.source.planar->picture;
        if (!m_wholeSource || m_wholeSource->width() != picture.width ||
            m_wholeSource->height() != picture.height)
            m_wholeSource = std::make_unique<PixelBuffer>(picture.width, picture.height);
        convertPlanarToBGRA(picture, setup.source.planar->factors, *m_wholeSource);
        setup.source = textureView(m_wholeSource.get());
    }
    prepareBackdrop(setup, *m_backdrop);
    const EncoderPicture* encoded = textures.encoded;
    if (encoded && !encoded->keepsFrame && encoded->layout == EncoderPictureLayout::nv12 &&
        encoded->fits(*textures.output)) {
        prepareEncoderBackdrop(setup, *m_backdrop);
        setup.encoderPicture = encoded;
    }
    // The tables take a frame's worth of columns one by one: split, they are off the single-
    // threaded start of the frame.
    if (setup.sourceColumns || setup.camColumnCount > 0) {
        const std::array<float, 16> from = columnTableInputs(setup);
        CompositorColumnStorage& columns = *m_columns;
        if (!columns.filled || std::memcmp(&from, &columns.filledFrom, sizeof from) != 0) {
            columns.filled = false;
            m_pool->forEachBand(
                (setup.width + columnPiece - 1) / columnPiece,
                [&setup](int first, int end) { fillColumnTables(setup, first, end); });
            columns.filledFrom = from;
            columns.filled = true;
        }
    } else {
        // The setup may have resized the tables it did not need.
        m_columns->filled = false;
    }
    forEachOutputBand(
        *textures.output, textures.encoded,
        [&setup](int first, int end, std::uint8_t* rows, std::size_t stride) {
            zoomCompositeBand(setup, first, end, rows, stride);
        },
        setup.backdropLuma || setup.encoderPicture ? &setup : nullptr);
    if (setup.backdrop == ZoomCompositeSetup::Backdrop::write) m_backdrop->filled = true;
}

void CPUFrameCompositorKernels::fullFrameTransition(const FullFrameTransitionTextures& textures,
                                                    const FrameCompositorUniforms& u) {
    using namespace compositor_kernels;
    FullFrameSetup s;
    s.width = textures.output->width();
    s.height = textures.output->height();
    s.outgoing = textureView(textures.outgoing);
    s.incoming = textureView(textures.incoming);
    s.plain = textureView(textures.plain);
    s.kind = static_cast<int>(std::lround(u.transitionKind));
    s.progress = u.transitionProgress;
    s.eased = u.transitionEasedProgress;
    s.dip = u.transitionDip;
    s.intensity = u.transitionIntensity;
    s.direction = transitionDirectionVector(u.transitionDirection);
    const float W = static_cast<float>(s.width);
    const float H = static_cast<float>(s.height);
    s.cardX = u.sourceContentRect[0] * W;
    s.cardY = u.sourceContentRect[1] * H;
    s.cardW = std::max(u.sourceContentRect[2] * W, 1.0f);
    s.cardH = std::max(u.sourceContentRect[3] * H, 1.0f);
    s.cardRadius = std::clamp(u.sourceCornerRadius, 0.0f, std::min(s.cardW, s.cardH) * 0.5f);
    forEachOutputBand(*textures.output, textures.encoded,
                      [&s](int first, int end, std::uint8_t* rows, std::size_t stride) {
                          fullFrameBand(s, first, end, rows, stride);
                      });
}

void CPUFrameCompositorKernels::encoderRows(const PixelBuffer& frame, const EncoderPicture& picture,
                                            int firstRow, int endRow) {
    if (!picture.fits(frame)) return;
    const int first = std::clamp(firstRow, 0, frame.height()) / 2;
    const int end = (std::clamp(endRow, 0, frame.height()) + 1) / 2;
    if (first >= end) return;
    m_pool->forEachBand(end - first, [&](int from, int to) {
        writeEncoderRows(frame.data(), frame.bytesPerRow(), picture, 2 * (first + from),
                         2 * (first + to));
    });
}

void CPUFrameCompositorKernels::forEachOutputBand(
    PixelBuffer& output, const EncoderPicture* encoded, const OutputBand& band,
    const compositor_kernels::ZoomCompositeSetup* keptEncoderBytes) {
    std::uint8_t* const frame = output.data();
    const std::size_t stride = output.bytesPerRow();
    const auto frameRow = [&](int y) { return frame + static_cast<std::size_t>(y) * stride; };
    if (!encoded || !encoded->fits(output)) {
        m_pool->forEachBand(output.height(),
                            [&](int first, int end) { band(first, end, frameRow(first), stride); });
        return;
    }
    // Bands of whole row pairs: each chroma row needs both of its rows drawn. A band is drawn
    // and written a few rows at a time, so the rows are read back while still in the cache.
    const int height = output.height();
    if (encoded->keepsFrame) {
        m_pool->forEachBand(height / 2, [&](int first, int end) {
            for (int pair = first; pair < end; pair += encoderRowPairsAtOnce) {
                const int last = std::min(end, pair + encoderRowPairsAtOnce);
                band(2 * pair, 2 * last, frameRow(2 * pair), stride);
                writeEncoderRows(frame, stride, *encoded, 2 * pair, 2 * last);
            }
        });
        return;
    }
    // Nothing reads the frame: its rows are drawn into the same few rows of scratch each time,
    // which stay in the cache, instead of into a frame far larger than the caches.
    const std::size_t rowBytes = static_cast<std::size_t>(output.width()) * 4;
    m_pool->forEachBand(height / 2, [&](int first, int end) {
        thread_local std::vector<std::uint8_t> scratch;
        const std::size_t bytes = rowBytes * 2 * scratchRowPairsAtOnce;
        if (scratch.size() < bytes) scratch.resize(bytes);
        for (int pair = first; pair < end; pair += scratchRowPairsAtOnce) {
            const int last = std::min(end, pair + scratchRowPairsAtOnce);
            band(2 * pair, 2 * last, scratch.data(), rowBytes);
            writeEncoderRowsFrom(
                scratch.data(), rowBytes, *encoded, 2 * pair, 2 * last,
                keptEncoderBytes
                    ? EncoderKeptBytes{compositor_kernels::rowScratch().encoderKept.data(),
                                       keptEncoderBytes->backdropLuma,
                                       keptEncoderBytes->backdropChroma}
                    : EncoderKeptBytes{});
        }
    });
}

void FrameCompositorKernels::encoderRows(const PixelBuffer& frame, const EncoderPicture& picture,
                                         int firstRow, int endRow) {
    if (picture.fits(frame))
        writeEncoderRows(frame.data(), frame.bytesPerRow(), picture, firstRow, endRow);
}

}  // namespace vexelo
