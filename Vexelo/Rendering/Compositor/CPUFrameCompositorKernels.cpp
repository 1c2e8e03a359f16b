#include "Vexelo/Rendering/Compositor/CPUFrameCompositorKernels.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#include <immintrin.h>
#define VEXELO_WIDE_LANES 1
#endif

#include "Vexelo/Rendering/Compositor/CompositorThreadPool.h"
#include "Vexelo/Rendering/Compositor/FrameCompositorUniforms.h"
#include "Vexelo/Rendering/Frames/PixelBuffer.h"
#include "Vexelo/Rendering/Frames/PlanarPictureConversion.h"

// Colours inside the kernels are premultiplied floats 0…1, in planar rows (one array per
// channel) wherever a loop runs over a whole row, so that those loops vectorise.

// The row loops are also built for AVX2 (twice the lanes, and gathers for the resampling); the
// loader picks the build the processor runs.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define VEXELO_ROW_LOOPS __attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))
#else
#define VEXELO_ROW_LOOPS
#endif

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
};

namespace {

constexpr float inv255 = 1.0f / 255.0f;

// Columns per run when deciding where the layers above the content draw.
constexpr int layerRun = 64;

enum class KernelTransition {
    none,
    dissolve,
    dipColor,
    slide,
    zoom,
    blur,
    pixelate,
    wipe,
    filmBurn,
};

struct KernelColor {
    float r = 0, g = 0, b = 0, a = 0;
};

// Value-returning min, max and clamp for the row loops: the vectoriser turns these selects into
// vector min and max, where the reference-returning std versions leave branches behind.
inline float laneMax(float a, float b) {
    return a > b ? a : b;
}
inline float laneMin(float a, float b) {
    return a < b ? a : b;
}
inline float laneClamp(float v, float lo, float hi) {
    return laneMin(laneMax(v, lo), hi);
}

// Four lanes of one texel or of one channel across four columns, where a loop must move between
// the interleaved and the planar layouts, which the vectoriser does not find by itself.
using Lanes4 = float __attribute__((vector_size(16)));
using IntLanes4 = std::int32_t __attribute__((vector_size(16)));
// Pixels are read and written as 32-bit words whose low byte is blue.
static_assert(std::endian::native == std::endian::little);

[[gnu::always_inline]] inline Lanes4 loadLanes(const float* p) {
    Lanes4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline void storeLanes(float* p, Lanes4 v) {
    std::memcpy(p, &v, sizeof v);
}
inline Lanes4 lanesMax(Lanes4 a, Lanes4 b) {
    return a > b ? a : b;
}
inline Lanes4 lanesMin(Lanes4 a, Lanes4 b) {
    return a < b ? a : b;
}

// Four texels side by side, for the resampling loops: one wide operation then does the work of
// four, where the processor has the lanes (elsewhere the compiler splits it).
// They are only ever inlined into the row loops, so no call passes them by value and the warning
// about how such calls would pass them does not apply. (The compiler gives it at the end of the
// file, so it cannot be turned back on here.)
#pragma GCC diagnostic ignored "-Wpsabi"
using Lanes8 = float __attribute__((vector_size(32)));
using Lanes16 = float __attribute__((vector_size(64)));
using IntLanes16 = std::int32_t __attribute__((vector_size(64)));

[[gnu::always_inline]] inline Lanes16 joinTexels(const float* t0, const float* t1, const float* t2,
                                                 const float* t3) {
    const Lanes8 low =
        __builtin_shufflevector(loadLanes(t0), loadLanes(t1), 0, 1, 2, 3, 4, 5, 6, 7);
    const Lanes8 high =
        __builtin_shufflevector(loadLanes(t2), loadLanes(t3), 0, 1, 2, 3, 4, 5, 6, 7);
    return __builtin_shufflevector(low, high, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
}

// How the output columns of a frame read the source row: each column's left and right texel
// (clamped to the source) and the right one's weight, shared by every row.
struct ColumnTables {
    const int* column0 = nullptr;
    const int* column1 = nullptr;
    const float* weight = nullptr;
    // Per group of four columns from column 0, where the processor has sixteen float lanes: the
    // first of eight consecutive texels holding every texel the group reads (−1 when they do
    // not fit in eight), and which float of those eight each lane takes as its left and its
    // right texel (the weights are the columns'). Null when not in use. The lanes are bytes: a
    // row reads the tables of every column, and wider they would not stay in the nearest cache
    // beside the row's texels.
    const int* groupWindow = nullptr;
    // Sixteen lanes per group each.
    const std::uint8_t* groupLeft = nullptr;
    const std::uint8_t* groupRight = nullptr;
};

[[gnu::always_inline]] inline Lanes16 loadLanes16(const float* p) {
    Lanes16 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// v held within 0…hi, as a byte level 0…255 (rounded).
[[gnu::always_inline]] inline IntLanes16 byteLevels16(Lanes16 v, Lanes16 hi) {
    const Lanes16 zero{};
    v = v > zero ? v : zero;
    v = v < hi ? v : hi;
    return __builtin_convertvector(v * (Lanes16{} + 255.0f) + (Lanes16{} + 0.5f), IntLanes16);
}

// Each of four columns' weights across its texel's four lanes. The weights are widened by whole
// registers first: a wide shuffle straight from a narrow one goes through memory.
[[gnu::always_inline]] inline Lanes16 columnWeights(const float* weights) {
    const Lanes8 w8 =
        __builtin_shufflevector(loadLanes(weights), loadLanes(weights), 0, 1, 2, 3, 4, 5, 6, 7);
    const Lanes16 w16 =
        __builtin_shufflevector(w8, w8, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    return __builtin_shufflevector(w16, w16, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3);
}

// Texels the resampling may read past the last one it uses.
constexpr int texelWindow = 8;

// Columns x … x + 3 from their two texels each: t0 + (t1 − t0) × weight, texel by texel.
[[gnu::always_inline]] inline Lanes16 resampleFourColumns(int x, const ColumnTables& c,
                                                          const float* __restrict texels) {
    const int* column0 = c.column0;
    const int* column1 = c.column1;
    const Lanes16 t0 = joinTexels(texels + column0[x] * 4, texels + column0[x + 1] * 4,
                                  texels + column0[x + 2] * 4, texels + column0[x + 3] * 4);
    const Lanes16 t1 = joinTexels(texels + column1[x] * 4, texels + column1[x + 1] * 4,
                                  texels + column1[x + 2] * 4, texels + column1[x + 3] * 4);
    return t0 + (t1 - t0) * columnWeights(c.weight + x);
}

KernelColor premultiplied(const std::array<float, 4>& c) {
    const float a = std::clamp(c[3], 0.0f, 1.0f);
    return {std::clamp(c[0], 0.0f, 1.0f) * a, std::clamp(c[1], 0.0f, 1.0f) * a,
            std::clamp(c[2], 0.0f, 1.0f) * a, a};
}

KernelColor mixColors(KernelColor x, KernelColor y, float t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t,
            x.a + (y.a - x.a) * t};
}

KernelColor scaledColor(KernelColor x, float s) {
    return {x.r * s, x.g * s, x.b * s, x.a * s};
}

// src over dst.
KernelColor overColor(KernelColor src, KernelColor dst) {
    const float k = 1.0f - src.a;
    return {src.r + dst.r * k, src.g + dst.g * k, src.b + dst.b * k, src.a + dst.a * k};
}

struct RowSpan {
    int first = 0;
    int end = 0;
};

struct TextureView {
    const std::uint8_t* data = nullptr;
    std::size_t stride = 0;
    int width = 0;
    int height = 0;
    // A decoded picture in place of the bytes: only the source rows read it, converting the rows
    // they need (sourceRowBytes).
    const HeldPlanarPicture* planar = nullptr;

    explicit operator bool() const { return data != nullptr || planar != nullptr; }
};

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

KernelColor texelAt(const TextureView& t, int x, int y) {
    x = std::clamp(x, 0, t.width - 1);
    y = std::clamp(y, 0, t.height - 1);
    const std::uint8_t* p = t.data + static_cast<std::size_t>(y) * t.stride + x * 4;
    return {p[2] * inv255, p[1] * inv255, p[0] * inv255, p[3] * inv255};
}

// (sx, sy) in texel units, texel centres on half-integers; edges clamp.
KernelColor bilinearAt(const TextureView& t, float sx, float sy) {
    sx -= 0.5f;
    sy -= 0.5f;
    const float fx0 = std::floor(sx);
    const float fy0 = std::floor(sy);
    const float fx = sx - fx0;
    const float fy = sy - fy0;
    const int x0 = static_cast<int>(fx0);
    const int y0 = static_cast<int>(fy0);
    const KernelColor c00 = texelAt(t, x0, y0);
    const KernelColor c10 = texelAt(t, x0 + 1, y0);
    const KernelColor c01 = texelAt(t, x0, y0 + 1);
    const KernelColor c11 = texelAt(t, x0 + 1, y0 + 1);
    return mixColors(mixColors(c00, c10, fx), mixColors(c01, c11, fx), fy);
}

// Normalised (u, v) over the whole texture.
KernelColor sampleNormalized(const TextureView& t, float u, float v) {
    return bilinearAt(t, u * static_cast<float>(t.width), v * static_cast<float>(t.height));
}

// Signed distance to a rounded rectangle given by its centre, half size and corner radius.
inline float roundedRectDistance(float px, float py, float cx, float cy, float hw, float hh,
                                 float radius) {
    const float qx = std::fabs(px - cx) - (hw - radius);
    const float qy = std::fabs(py - cy) - (hh - radius);
    const float ox = std::max(qx, 0.0f);
    const float oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - radius;
}

// Asks for the cache lines of bytes [first, end) ahead of their use: the source frame is far
// larger than the caches, and a row's bytes are spread over pages the hardware prefetcher does
// not cross, so the reads of the next row would otherwise wait on memory.
inline void prefetchBytes(const std::uint8_t* first, const std::uint8_t* end) {
    constexpr std::ptrdiff_t line = 64;
    for (const std::uint8_t* p = first; p < end; p += line) __builtin_prefetch(p, 0, 3);
}

inline float coverageOf(float distance) {
    return std::clamp(0.5f - distance, 0.0f, 1.0f);
}

// A soft shadow edge: full inside, fading over the blur radius outside.
inline float shadowFalloff(float distance, float radius) {
    const float t = std::clamp(0.5f - distance / std::max(radius, 1.0f), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

inline float hashNoise(float x, float y, float seed) {
    const float h = std::sin(x * 12.9898f + y * 78.233f + seed * 37.719f) * 43758.5453f;
    return h - std::floor(h);
}

struct DirectionVector {
    float x = 0;
    float y = 0;
};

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

// Everything a band needs, derived once per call from the uniform block.
struct ZoomCompositeSetup {
    // Tells one call's cached source rows from another's.
    std::uint64_t frameID = 0;
    int width = 0;
    int height = 0;
    TextureView source;
    TextureView sourceB;
    TextureView webcam;
    TextureView background;
    TextureView overlay;
    TextureView cursor;
    std::uint8_t* output = nullptr;
    std::size_t outputStride = 0;

    // Background.
    int backgroundMode = 0;
    bool backgroundImage = false;
    float backgroundBlurPx = 0;
    KernelColor solid;
    std::array<KernelColor, 5> stops;
    std::array<float, 5> stopPositions{};
    bool radial = false;
    bool radialInverted = false;
    float gradientVX = 0, gradientVY = 0, gradientSpan = 1;
    float radialCX = 0.5f, radialCY = 0.5f, radialReach = 1;
    float animationPhase = 0;
    int wallpaperStyle = 0;
    float wallpaperSeed = 0;
    std::array<KernelColor, 4> wallpaperColors;
    std::array<float, 8> wallpaperCentres{};

    // Content (the source frame in its rectangle).
    bool drawContent = true;
    float contentX = 0, contentY = 0, contentW = 1, contentH = 1;  // px
    float contentRadius = 0;
    float zoomX = 0, zoomY = 0, zoomW = 1, zoomH = 1;
    float sharpen = 0;
    float shadowRadius = 0, shadowOpacity = 0, shadowOffsetX = 0, shadowOffsetY = 0;
    bool shadow = false;

    // Tilt.
    bool punch = false;
    std::array<float, 9> inverseRows{};
    float backFaceDim = 0;
    std::array<float, 9> forwardRows{};

    // Transition.
    KernelTransition transition = KernelTransition::none;
    bool hasSourceB = false;
    bool sourceIsOutgoing = true;
    float progress = 0, eased = 0, dip = 0, intensity = 0, seed = 0;
    DirectionVector direction;
    KernelColor transitionColor;
    bool boundary = false;
    bool rowSeparable = true;

    // Cursor.
    bool cursorVisible = false;
    int cursorLeft = 0, cursorTop = 0;
    float cursorHotX = 0, cursorHotY = 0;
    float ringRadius = 0, ringWidth = 0;
    KernelColor ringColor;
    float pulseRadius = 0, pulseAlpha = 0, pulseWidth = 0;
    float cursorReachTop = 0, cursorReachBottom = 0;

    // Webcam.
    bool webcamOn = false;
    float camX = 0, camY = 0, camW = 0, camH = 0, camRadius = 0, camOpacity = 1;
    float camStrokeWidth = 0;
    KernelColor camStroke;
    bool camShadow = false, camAlphaShadow = false;
    float camShadowRadius = 0, camShadowOpacity = 0, camShadowX = 0, camShadowY = 0;
    float cropL = 0, cropT = 0, cropR = 0, cropB = 0;

    bool overlayOn = false;
    // The overlay's part that may hold drawn pixels, clamped to it.
    int overlayLeft = 0, overlayTop = 0, overlayRight = 0, overlayBottom = 0;
    // No colour wash: rows where the content is opaque and no layer lies above it may go from the
    // sampled source straight to the output bytes.
    bool directStore = false;

    // The source's x mapping, shared by every row of the separable path: left and right texel of
    // each output column (clamped to the source) and the right one's weight. Filled by
    // fillColumnTables before the rows are drawn.
    bool sourceColumns = false;
    bool sourceGroups = false;
    // The webcam picture's columns, from output column `camColumnBase` on.
    int camColumnBase = 0;
    int camColumnCount = 0;
    int* camColumn0 = nullptr;
    int* camColumn1 = nullptr;
    float* camColumnWeight = nullptr;
    int* sourceColumn0 = nullptr;
    int* sourceColumn1 = nullptr;
    float* sourceColumnWeight = nullptr;
    int* sourceGroupWindow = nullptr;
    std::uint8_t* sourceGroupLeft = nullptr;
    std::uint8_t* sourceGroupRight = nullptr;
    ColumnTables columnTables;

    // The kept backdrop: this frame copies it, draws it, or does without it.
    enum class Backdrop { none, read, write };
    Backdrop backdrop = Backdrop::none;
    std::uint8_t* backdropBytes = nullptr;
    const std::size_t* backdropRowStart = nullptr;
};

// Scratch rows owned by each worker thread, grown as needed and kept for the next frame.
// The source around one output row's source position.
struct KernelSourceRows {
    // The source's vertical blend, interleaved in the bytes' order (b, g, r, a per texel): the
    // horizontal resampling then reads a texel's four channels, and its right neighbour's, from
    // one place instead of gathering from four planes.
    std::vector<float> blended;
    // 1 for the colour channels, 0 for alpha, which the sharpening leaves as it is: a factor
    // read beside the texels keeps the loop flat and free of a channel test.
    std::vector<float> colourChannels;

    void ensure(int width) {
        const std::size_t n = static_cast<std::size_t>(width);
        if (colourChannels.size() >= n * 4) return;
        // The wide resampling reads up to a window of texels past the last one it uses.
        blended.resize((n + texelWindow) * 4);
        colourChannels.resize(n * 4);
        for (std::size_t i = 0; i < n * 4; ++i) colourChannels[i] = i % 4 == 3 ? 0.0f : 1.0f;
    }
};

// Source rows converted to planar floats, kept while consecutive output rows of a band read
// them: a row is converted once per band instead of once per output row that touches it.
struct KernelSourceRowCache {
    struct Entry {
        std::uint64_t frame = 0;
        int y = -1;
        std::uint64_t lastUse = 0;
        std::vector<float> texels;  // b, g, r, a per texel, 0…1
        // Every texel the row was made over has alpha 255.
        bool opaque = false;
    };
    std::array<Entry, 5> entries;
    std::uint64_t uses = 0;

    const Entry* find(std::uint64_t frame, int y) {
        ++uses;
        for (Entry& e : entries) {
            if (e.frame == frame && e.y == y) {
                e.lastUse = uses;
                return &e;
            }
        }
        return nullptr;
    }

    // The least recently used entry, taken for row y and sized for `width` texels. Rows handed
    // out by the last four calls stay in place.
    Entry& claim(std::uint64_t frame, int y, int width) {
        Entry* oldest = &entries[0];
        for (Entry& e : entries) {
            if (e.lastUse < oldest->lastUse) oldest = &e;
        }
        // The wide resampling reads up to a window of texels past the last one it uses.
        const std::size_t n = (static_cast<std::size_t>(width) + texelWindow) * 4;
        if (oldest->texels.size() < n) oldest->texels.resize(n);
        oldest->frame = frame;
        oldest->y = y;
        oldest->lastUse = ++uses;
        return *oldest;
    }
};

// The two source rows around one output row's source position and their weights: the row's
// texels are w0·r0 + w1·r1, blended where they are read.
struct SourceRows {
    const float* r0 = nullptr;
    const float* r1 = nullptr;
    float w0 = 1;
    float w1 = 0;
    // Both rows are opaque over every texel the row's columns read.
    bool opaque = false;
};

struct KernelRowScratch {
    KernelSourceRows source;
    KernelSourceRowCache sourceCache;
    KernelSourceRowCache sharpenedCache;
    std::vector<float> r, g, b, a;
    std::vector<float> sr, sg, sb, sa;
    std::vector<float> coverage, shadow, stroke;
    // Per run of layerRun columns of the row being drawn: whether the overlay covers a pixel
    // there, and whether any layer above the content (pointer, overlay, webcam) may.
    std::vector<std::uint8_t> overlayRuns, layerRuns;
    // Columns of the row written straight from the source or from the kept backdrop, left to
    // right.
    std::vector<RowSpan> directSpans;
    // Columns of the row copied from the kept backdrop, left to right.
    std::vector<RowSpan> backdropSpans;
    // The source row last asked for ahead of its use.
    std::uint64_t prefetchedFrame = 0;
    int prefetchedRow = -1;
    // Two rows of the webcam picture blended, interleaved as its bytes are.
    std::vector<float> cameraTexels;

    void ensureCamera(int width) {
        const std::size_t n = static_cast<std::size_t>(width) * 4;
        if (cameraTexels.size() < n) cameraTexels.resize(n);
    }

    void ensure(int width) {
        const std::size_t n = static_cast<std::size_t>(width);
        if (r.size() >= n) return;
        for (auto* v : {&r, &g, &b, &a, &sr, &sg, &sb, &sa, &coverage, &shadow, &stroke}) {
            v->resize(n);
        }
    }
};

KernelRowScratch& rowScratch() {
    thread_local KernelRowScratch scratch;
    return scratch;
}

float wallpaperHash(float n, float seed) {
    const float h = std::sin(n * 127.1f + seed * 311.7f) * 43758.5453f;
    return h - std::floor(h);
}

std::atomic<std::uint64_t> zoomCompositeCalls{0};

// Whether the processor has sixteen float lanes and picks lanes from two registers in one step;
// elsewhere the window resampling would be split into slow pieces, and columns are gathered.
bool wideLanes() {
#if defined(VEXELO_WIDE_LANES)
    static const bool wide = __builtin_cpu_supports("x86-64-v4");
    return wide;
#else
    return false;
#endif
}

// Everything a frame's rows read, but the column tables, which it sizes in `columns`.
ZoomCompositeSetup makeZoomSetup(const ZoomCompositeTextures& t, const FrameCompositorUniforms& u,
                                 CompositorColumnStorage& columns) {
    ZoomCompositeSetup s;
    s.frameID = ++zoomCompositeCalls;
    s.width = t.output->width();
    s.height = t.output->height();
    const float W = static_cast<float>(s.width);
    const float H = static_cast<float>(s.height);
    s.source = t.source != nullptr ? textureView(t.source) : textureView(t.planarSource);
    s.output = t.output->data();
    s.outputStride = t.output->bytesPerRow();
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

// ---- Background -------------------------------------------------------------------------

VEXELO_ROW_LOOPS void gradientRow(const ZoomCompositeSetup& s, float py, int x0, int x1,
                                  KernelRowScratch& row) {
    float* __restrict r = row.r.data();
    float* __restrict g = row.g.data();
    float* __restrict b = row.b.data();
    float* __restrict a = row.a.data();
    float* __restrict t = row.coverage.data();
    const float W = static_cast<float>(s.width);
    const float H = static_cast<float>(s.height);
    if (s.radial) {
        const float dy = py - s.radialCY * H;
        const float inv = 1.0f / s.radialReach;
        const float cx = s.radialCX * W;
        for (int x = x0; x < x1; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - cx;
            t[x] = std::sqrt(dx * dx + dy * dy) * inv;
        }
        if (s.radialInverted) {
            for (int x = x0; x < x1; ++x) t[x] = 1.0f - t[x];
        }
    } else {
        const float ky = (py / H - 0.5f) * s.gradientVY;
        const float kx = s.gradientVX / W;
        const float inv = 1.0f / s.gradientSpan;
        for (int x = x0; x < x1; ++x) {
            const float along = (static_cast<float>(x) + 0.5f) * kx - 0.5f * s.gradientVX + ky;
            t[x] = 0.5f + along * inv;
        }
    }
    if (s.backgroundMode == 3) {
        // The animated gradient runs the stops back and forth as the phase turns.
        const float phase = s.animationPhase * 2.0f;
        for (int x = x0; x < x1; ++x) {
            float v = t[x] + phase;
            v = v - 2.0f * std::floor(v * 0.5f);
            t[x] = v > 1.0f ? 2.0f - v : v;
        }
    }
    const KernelColor c0 = s.stops[0];
    for (int x = x0; x < x1; ++x) {
        r[x] = c0.r;
        g[x] = c0.g;
        b[x] = c0.b;
        a[x] = c0.a;
    }
    // Sorted stops: each segment adds its share of the colour step, so the loop needs no branch.
    for (int i = 0; i < 4; ++i) {
        const float p0 = s.stopPositions[i];
        const float span = std::max(s.stopPositions[i + 1] - p0, 1e-6f);
        const float invSpan = 1.0f / span;
        const KernelColor d{s.stops[i + 1].r - s.stops[i].r, s.stops[i + 1].g - s.stops[i].g,
                            s.stops[i + 1].b - s.stops[i].b, s.stops[i + 1].a - s.stops[i].a};
        // The stops past the last one in use repeat it: their segments add nothing.
        if (d.r == 0 && d.g == 0 && d.b == 0 && d.a == 0) continue;
        for (int x = x0; x < x1; ++x) {
            const float w = laneClamp((t[x] - p0) * invSpan, 0.0f, 1.0f);
            r[x] += d.r * w;
            g[x] += d.g * w;
            b[x] += d.b * w;
            a[x] += d.a * w;
        }
    }
}

VEXELO_ROW_LOOPS void wallpaperRow(const ZoomCompositeSetup& s, float py, int x0, int x1,
                                   KernelRowScratch& row) {
    float* __restrict r = row.r.data();
    float* __restrict g = row.g.data();
    float* __restrict b = row.b.data();
    float* __restrict a = row.a.data();
    float* __restrict total = row.coverage.data();
    const float scale = static_cast<float>(std::min(s.width, s.height));
    // Larger soft fields for the mesh and ripple styles, tighter ones for shapes and bands.
    const float softness = (s.wallpaperStyle == 1 || s.wallpaperStyle == 6) ? 0.35f : 0.22f;
    const float k = 1.0f / (softness * softness * scale * scale);
    for (int x = x0; x < x1; ++x) {
        r[x] = g[x] = b[x] = a[x] = 0;
        total[x] = 1e-4f;
    }
    for (int i = 0; i < 4; ++i) {
        const float cx = s.wallpaperCentres[i * 2];
        const float dy = py - s.wallpaperCentres[i * 2 + 1];
        const KernelColor c = s.wallpaperColors[i];
        for (int x = x0; x < x1; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - cx;
            const float w = 1.0f / (1.0f + (dx * dx + dy * dy) * k);
            const float w2 = w * w;
            r[x] += c.r * w2;
            g[x] += c.g * w2;
            b[x] += c.b * w2;
            a[x] += c.a * w2;
            total[x] += w2;
        }
    }
    for (int x = x0; x < x1; ++x) {
        const float inv = 1.0f / total[x];
        r[x] *= inv;
        g[x] *= inv;
        b[x] *= inv;
        a[x] *= inv;
    }
}

VEXELO_ROW_LOOPS void imageRow(const ZoomCompositeSetup& s, int y, int x0, int x1,
                               KernelRowScratch& row) {
    float* __restrict r = row.r.data();
    float* __restrict g = row.g.data();
    float* __restrict b = row.b.data();
    float* __restrict a = row.a.data();
    const TextureView& t = s.background;
    if (t.width == s.width && t.height == s.height && s.backgroundBlurPx < 0.5f) {
        const std::uint8_t* p = t.data + static_cast<std::size_t>(y) * t.stride;
        for (int x = x0; x < x1; ++x) {
            b[x] = p[x * 4 + 0] * inv255;
            g[x] = p[x * 4 + 1] * inv255;
            r[x] = p[x * 4 + 2] * inv255;
            a[x] = p[x * 4 + 3] * inv255;
        }
        return;
    }
    const float kx = static_cast<float>(t.width) / static_cast<float>(s.width);
    const float ky = static_cast<float>(t.height) / static_cast<float>(s.height);
    const float sy = (static_cast<float>(y) + 0.5f) * ky;
    if (s.backgroundBlurPx < 0.5f) {
        for (int x = x0; x < x1; ++x) {
            const KernelColor c = bilinearAt(t, (static_cast<float>(x) + 0.5f) * kx, sy);
            r[x] = c.r;
            g[x] = c.g;
            b[x] = c.b;
            a[x] = c.a;
        }
        return;
    }
    // A blurred image: a ring of bilinear taps around the centre sample, cheap and smooth enough
    // for a backdrop that is meant to be out of focus.
    const float radius = s.backgroundBlurPx;
    constexpr int taps = 8;
    for (int x = x0; x < x1; ++x) {
        const float cx = (static_cast<float>(x) + 0.5f) * kx;
        KernelColor sum = bilinearAt(t, cx, sy);
        for (int i = 0; i < taps; ++i) {
            const float angle = static_cast<float>(i) * (2.0f * std::numbers::pi_v<float> / taps);
            for (float ring : {0.5f, 1.0f}) {
                const KernelColor c = bilinearAt(t, cx + std::cos(angle) * radius * ring * kx,
                                                 sy + std::sin(angle) * radius * ring * ky);
                sum.r += c.r;
                sum.g += c.g;
                sum.b += c.b;
                sum.a += c.a;
            }
        }
        const float inv = 1.0f / (1 + 2 * taps);
        r[x] = sum.r * inv;
        g[x] = sum.g * inv;
        b[x] = sum.b * inv;
        a[x] = sum.a * inv;
    }
}

void backgroundRow(const ZoomCompositeSetup& s, int y, int x0, int x1, KernelRowScratch& row) {
    const float py = static_cast<float>(y) + 0.5f;
    if (s.wallpaperStyle != 0) {
        wallpaperRow(s, py, x0, x1, row);
        return;
    }
    switch (s.backgroundMode) {
        case 1:
        case 3:
            gradientRow(s, py, x0, x1, row);
            return;
        case 2:
            if (s.backgroundImage) {
                imageRow(s, y, x0, x1, row);
                return;
            }
            break;
        default:
            break;
    }
    std::fill(row.r.data() + x0, row.r.data() + x1, s.solid.r);
    std::fill(row.g.data() + x0, row.g.data() + x1, s.solid.g);
    std::fill(row.b.data() + x0, row.b.data() + x1, s.solid.b);
    std::fill(row.a.data() + x0, row.a.data() + x1, s.solid.a);
}

// ---- Content ----------------------------------------------------------------------------

// The source seen at flat output position (px, py): sampled through the zoom region and
// sharpened, without the rectangle's coverage.
KernelColor sourceColorAt(const ZoomCompositeSetup& s, const TextureView& t, float px, float py) {
    const float nx = (px - s.contentX) / s.contentW;
    const float ny = (py - s.contentY) / s.contentH;
    const float sx = (s.zoomX + nx * s.zoomW) * static_cast<float>(t.width);
    const float sy = (s.zoomY + ny * s.zoomH) * static_cast<float>(t.height);
    KernelColor c = bilinearAt(t, sx, sy);
    if (s.sharpen > 0) {
        const KernelColor l = bilinearAt(t, sx - 1, sy);
        const KernelColor rr = bilinearAt(t, sx + 1, sy);
        const KernelColor up = bilinearAt(t, sx, sy - 1);
        const KernelColor dn = bilinearAt(t, sx, sy + 1);
        const float k = s.sharpen;
        auto sharpened = [k](float centre, float a1, float a2, float a3, float a4, float alpha) {
            return std::clamp(centre + k * (centre - 0.25f * (a1 + a2 + a3 + a4)), 0.0f, alpha);
        };
        c.r = sharpened(c.r, l.r, rr.r, up.r, dn.r, c.a);
        c.g = sharpened(c.g, l.g, rr.g, up.g, dn.g, c.a);
        c.b = sharpened(c.b, l.b, rr.b, up.b, dn.b, c.a);
    }
    return c;
}

float contentCoverageAt(const ZoomCompositeSetup& s, float px, float py) {
    const float halfW = s.contentW * 0.5f;
    const float halfH = s.contentH * 0.5f;
    return coverageOf(roundedRectDistance(px, py, s.contentX + halfW, s.contentY + halfH, halfW,
                                          halfH, s.contentRadius));
}

// The source drawn at flat output position (px, py), times the rounded rectangle's coverage.
KernelColor contentAt(const ZoomCompositeSetup& s, const TextureView& t, float px, float py) {
    const float cov = contentCoverageAt(s, px, py);
    if (cov <= 0) return {};
    return scaledColor(sourceColorAt(s, t, px, py), cov);
}

float shadowAt(const ZoomCompositeSetup& s, float px, float py) {
    if (!s.shadow) return 0;
    const float halfW = s.contentW * 0.5f;
    const float halfH = s.contentH * 0.5f;
    const float d =
        roundedRectDistance(px - s.shadowOffsetX, py - s.shadowOffsetY, s.contentX + halfW,
                            s.contentY + halfH, halfW, halfH, s.contentRadius);
    return s.shadowOpacity * shadowFalloff(d, s.shadowRadius);
}

// Coverage and shadow of the content for a whole row (no tilt): vectorised.
VEXELO_ROW_LOOPS void contentMaskRow(const ZoomCompositeSetup& s, float py, int x0, int x1,
                                     KernelRowScratch& row) {
    float* __restrict cov = row.coverage.data();
    float* __restrict sh = row.shadow.data();
    const float halfW = s.contentW * 0.5f;
    const float halfH = s.contentH * 0.5f;
    const float cx = s.contentX + halfW;
    const float cy = s.contentY + halfH;
    const float radius = s.contentRadius;
    {
        const float qy = std::fabs(py - cy) - (halfH - radius);
        const float oy = laneMax(qy, 0.0f);
        for (int x = x0; x < x1; ++x) {
            const float qx = std::fabs(static_cast<float>(x) + 0.5f - cx) - (halfW - radius);
            const float ox = laneMax(qx, 0.0f);
            const float d = std::sqrt(ox * ox + oy * oy) + laneMin(laneMax(qx, qy), 0.0f) - radius;
            cov[x] = laneClamp(0.5f - d, 0.0f, 1.0f);
        }
    }
    if (s.shadow) {
        const float qy = std::fabs(py - s.shadowOffsetY - cy) - (halfH - radius);
        const float oy = laneMax(qy, 0.0f);
        const float inv = 1.0f / laneMax(s.shadowRadius, 1.0f);
        const float opacity = s.shadowOpacity;
        for (int x = x0; x < x1; ++x) {
            const float qx =
                std::fabs(static_cast<float>(x) + 0.5f - s.shadowOffsetX - cx) - (halfW - radius);
            const float ox = laneMax(qx, 0.0f);
            const float d = std::sqrt(ox * ox + oy * oy) + laneMin(laneMax(qx, qy), 0.0f) - radius;
            const float t = laneClamp(0.5f - d * inv, 0.0f, 1.0f);
            sh[x] = opacity * t * t * (3.0f - 2.0f * t);
        }
    } else {
        std::fill(sh + x0, sh + x1, 0.0f);
    }
}

// Two rows of bytes blended with fixed weights into interleaved floats over texels [first, end).
VEXELO_ROW_LOOPS void blendByteRows(const std::uint8_t* __restrict row0,
                                    const std::uint8_t* __restrict row1, float w0, float w1,
                                    int first, int end, float* __restrict out) {
    for (int i = first * 4; i < end * 4; ++i) out[i] = row0[i] * w0 + row1[i] * w1;
}

// Each column from its two texels of an interleaved row into the planar rows, one texel's four
// channels at a time, four columns turned into planes together.
void resampleCameraColumns(int first, int end, const int* column0, const int* column1,
                           const float* weight, const float* texels, float* sr, float* sg,
                           float* sb, float* sa) {
    auto column = [&](int k) {
        const Lanes4 t0 = loadLanes(texels + column0[k] * 4);
        const Lanes4 t1 = loadLanes(texels + column1[k] * 4);
        return t0 + (t1 - t0) * weight[k];
    };
    int x = first;
    for (; x + 4 <= end; x += 4) {
        const Lanes4 p0 = column(x - first), p1 = column(x - first + 1);
        const Lanes4 p2 = column(x - first + 2), p3 = column(x - first + 3);
        const Lanes4 lo01 = __builtin_shuffle(p0, p1, IntLanes4{0, 4, 1, 5});
        const Lanes4 hi01 = __builtin_shuffle(p0, p1, IntLanes4{2, 6, 3, 7});
        const Lanes4 lo23 = __builtin_shuffle(p2, p3, IntLanes4{0, 4, 1, 5});
        const Lanes4 hi23 = __builtin_shuffle(p2, p3, IntLanes4{2, 6, 3, 7});
        storeLanes(sb + x, __builtin_shuffle(lo01, lo23, IntLanes4{0, 1, 4, 5}));
        storeLanes(sg + x, __builtin_shuffle(lo01, lo23, IntLanes4{2, 3, 6, 7}));
        storeLanes(sr + x, __builtin_shuffle(hi01, hi23, IntLanes4{0, 1, 4, 5}));
        storeLanes(sa + x, __builtin_shuffle(hi01, hi23, IntLanes4{2, 3, 6, 7}));
    }
    for (; x < end; ++x) {
        const Lanes4 p = column(x - first);
        sb[x] = p[0];
        sg[x] = p[1];
        sr[x] = p[2];
        sa[x] = p[3];
    }
}

// One BGRA row to interleaved floats 0…1 over texels [first, end).
VEXELO_ROW_LOOPS void convertSourceRow(const std::uint8_t* __restrict texels, int first, int end,
                                       float* __restrict out) {
    for (int i = first * 4; i < end * 4; ++i) out[i] = texels[i] * inv255;
}

// w0·R0 + w1·R1 over the interleaved floats [first, end).
VEXELO_ROW_LOOPS void blendTexelRows(const float* __restrict r0, const float* __restrict r1,
                                     float w0, float w1, int first, int end,
                                     float* __restrict out) {
    for (int i = first; i < end; ++i) out[i] = r0[i] * w0 + r1[i] * w1;
}

// c + k × (c − mean of its four neighbours) over texels [first, end) of an interleaved row,
// colour channels only. Sharpening before the horizontal resampling is exact, as both steps are
// linear.
VEXELO_ROW_LOOPS void sharpenTexels(const std::uint8_t* __restrict centreBytes,
                                    const std::uint8_t* __restrict aboveBytes,
                                    const std::uint8_t* __restrict belowBytes,
                                    const float* __restrict colourChannels, int first, int end,
                                    float k, float* __restrict out) {
    // Straight from the bytes: the rows are read once each, not converted and stored first. The
    // neighbours are summed as integers, exactly, so that two values per channel are converted
    // to floats instead of five.
    for (int j = first * 4; j < end * 4; ++j) {
        const int neighbours =
            centreBytes[j - 4] + centreBytes[j + 4] + aboveBytes[j] + belowBytes[j];
        const float centre = static_cast<float>(centreBytes[j]);
        const float sharpened =
            centre + k * colourChannels[j] * (centre - 0.25f * static_cast<float>(neighbours));
        out[j] = sharpened * inv255;
    }
}

// One column of resampleColumns.
[[gnu::always_inline]] inline void resampleColumn(int x, const ColumnTables& c,
                                                  const float* __restrict texels,
                                                  float* __restrict sr, float* __restrict sg,
                                                  float* __restrict sb, float* __restrict sa) {
    const float* t0 = texels + c.column0[x] * 4;
    const float* t1 = texels + c.column1[x] * 4;
    const float wx = c.weight[x];
    const float alpha = t0[3] + (t1[3] - t0[3]) * wx;
    sa[x] = alpha;
    sb[x] = laneClamp(t0[0] + (t1[0] - t0[0]) * wx, 0.0f, alpha);
    sg[x] = laneClamp(t0[1] + (t1[1] - t0[1]) * wx, 0.0f, alpha);
    sr[x] = laneClamp(t0[2] + (t1[2] - t0[2]) * wx, 0.0f, alpha);
}

// Columns x … x + 7, given as the b, g, r, a of x … x + 3 then of x + 4 … x + 7, into the planar
// rows; colours held within alpha.
[[gnu::always_inline]] inline void storeEightColumns(int x, Lanes16 c0, Lanes16 c1,
                                                     float* __restrict sr, float* __restrict sg,
                                                     float* __restrict sb, float* __restrict sa) {
    const Lanes8 zero{};
    const Lanes8 alpha = __builtin_shufflevector(c0, c1, 3, 7, 11, 15, 19, 23, 27, 31);
    const Lanes8 blue = __builtin_shufflevector(c0, c1, 0, 4, 8, 12, 16, 20, 24, 28);
    const Lanes8 green = __builtin_shufflevector(c0, c1, 1, 5, 9, 13, 17, 21, 25, 29);
    const Lanes8 red = __builtin_shufflevector(c0, c1, 2, 6, 10, 14, 18, 22, 26, 30);
    const Lanes8 heldBlue = blue < alpha ? blue : alpha;
    const Lanes8 heldGreen = green < alpha ? green : alpha;
    const Lanes8 heldRed = red < alpha ? red : alpha;
    const Lanes8 planes[4] = {heldBlue > zero ? heldBlue : zero,
                              heldGreen > zero ? heldGreen : zero, heldRed > zero ? heldRed : zero,
                              alpha};
    std::memcpy(sb + x, &planes[0], sizeof planes[0]);
    std::memcpy(sg + x, &planes[1], sizeof planes[1]);
    std::memcpy(sr + x, &planes[2], sizeof planes[2]);
    std::memcpy(sa + x, &planes[3], sizeof planes[3]);
}

// Each output column from its two texels of the interleaved source row into the planar rows;
// colours stay within alpha. Eight columns at a time are turned from texels into planes.
VEXELO_ROW_LOOPS void resampleColumns(int first, int end, const ColumnTables& c,
                                      const float* __restrict texels, float* __restrict sr,
                                      float* __restrict sg, float* __restrict sb,
                                      float* __restrict sa) {
    int x = first;
    for (; x + 8 <= end; x += 8) {
        storeEightColumns(x, resampleFourColumns(x, c, texels),
                          resampleFourColumns(x + 4, c, texels), sr, sg, sb, sa);
    }
    for (; x < end; ++x) resampleColumn(x, c, texels, sr, sg, sb, sa);
}

#if defined(VEXELO_WIDE_LANES)
// The compiler's wide intrinsics start from an undefined register, which it then reports as
// possibly used before being set.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
// Columns x … x + 3 of group g from the eight texels of its window, held in `low` and `high`:
// each lane picks its left and right texel and blends them by its column's weight.
__attribute__((target("arch=x86-64-v4"), always_inline)) inline Lanes16 pickGroupColumns(
    int x, int g, const ColumnTables& c, __m512 low, __m512 high) {
    const __m512i left = _mm512_cvtepu8_epi32(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(c.groupLeft + g * 16)));
    const __m512i right = _mm512_cvtepu8_epi32(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(c.groupRight + g * 16)));
    // Each column's weight across its texel's four lanes.
    const __m512i spread = _mm512_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3);
    const __m512 w =
        _mm512_permutexvar_ps(spread, _mm512_castps128_ps512(_mm_loadu_ps(c.weight + x)));
    const __m512 t0 = _mm512_permutex2var_ps(low, left, high);
    const __m512 t1 = _mm512_permutex2var_ps(low, right, high);
    const __m512 v = _mm512_fmadd_ps(_mm512_sub_ps(t1, t0), w, t0);
    Lanes16 out;
    std::memcpy(&out, &v, sizeof out);
    return out;
}

// The group x / 4 of the tables (x a multiple of 4) as resampleFourColumns makes it: where its
// texels lie within eight consecutive ones they are picked from two wide loads instead of eight
// narrow ones.
__attribute__((target("arch=x86-64-v4"), always_inline)) inline Lanes16 resampleGroupWide(
    int x, const ColumnTables& c, const float* __restrict texels) {
    const int g = x / 4;
    const int window = c.groupWindow[g];
    if (window < 0) return resampleFourColumns(x, c, texels);
    const __m512 low = _mm512_loadu_ps(texels + window * 4);
    const __m512 high = _mm512_loadu_ps(texels + window * 4 + 16);
    return pickGroupColumns(x, g, c, low, high);
}

// resampleColumns where the processor has sixteen float lanes and the group tables are made.
__attribute__((target("arch=x86-64-v4"))) void resampleColumnsWide(
    int first, int end, const ColumnTables& c, const float* __restrict texels, float* __restrict sr,
    float* __restrict sg, float* __restrict sb, float* __restrict sa) {
    int x = first;
    // Single columns up to a group boundary, so that the groups below are the tables' groups.
    for (; x < end && x % 4 != 0; ++x) resampleColumn(x, c, texels, sr, sg, sb, sa);
    for (; x + 8 <= end; x += 8) {
        storeEightColumns(x, resampleGroupWide(x, c, texels), resampleGroupWide(x + 4, c, texels),
                          sr, sg, sb, sa);
    }
    for (; x < end; ++x) resampleColumn(x, c, texels, sr, sg, sb, sa);
}
#pragma GCC diagnostic pop
#endif

// Whether every pixel of [first, end) has alpha 255.
VEXELO_ROW_LOOPS bool allOpaque(const std::uint8_t* __restrict p, int first, int end) {
    // Whole pixels are AND-ed together and alpha's byte tested once, which vectorises.
    std::uint32_t all = 0xffffffffu;
    for (int x = first; x < end; ++x) {
        std::uint32_t pixel;
        std::memcpy(&pixel, p + x * 4, sizeof pixel);
        all &= pixel;
    }
    return (all & 0xff000000u) == 0xff000000u;
}

// Rows of a decoded source picture converted to BGRA bytes, a few kept per thread: the sharpening
// reads three rows at once, and the next output row mostly reads the same ones again.
struct KernelPlanarRows {
    struct Entry {
        std::uint64_t frame = 0;
        int y = -1;
        std::uint64_t lastUse = 0;
        std::vector<std::uint8_t> bytes;
    };
    std::array<Entry, 4> entries;
    std::uint64_t uses = 0;
};

KernelPlanarRows& planarRows() {
    thread_local KernelPlanarRows rows;
    return rows;
}

// The BGRA bytes of source row y (within the frame) holding at least texels [first, end); every
// call of a frame asks for the same texels. A decoded picture's row is converted into the
// thread's ring, where the rows handed out by the last three calls stay in place.
const std::uint8_t* sourceRowBytes(const TextureView& t, std::uint64_t frame, int y, int first,
                                   int end) {
    if (!t.planar) return t.data + static_cast<std::size_t>(y) * t.stride;
    KernelPlanarRows& rows = planarRows();
    ++rows.uses;
    KernelPlanarRows::Entry* oldest = &rows.entries[0];
    for (KernelPlanarRows::Entry& e : rows.entries) {
        if (e.frame == frame && e.y == y) {
            e.lastUse = rows.uses;
            return e.bytes.data();
        }
        if (e.lastUse < oldest->lastUse) oldest = &e;
    }
    const std::size_t n = static_cast<std::size_t>(t.width) * 4;
    if (oldest->bytes.size() < n) oldest->bytes.resize(n);
    convertPlanarRowToBGRA(t.planar->picture, t.planar->factors, y, first, end,
                           oldest->bytes.data());
    oldest->frame = frame;
    oldest->y = y;
    oldest->lastUse = rows.uses;
    return oldest->bytes.data();
}

// Asks for source row y's memory over texels [first, end) ahead of its use.
void prefetchSourceRow(const TextureView& t, int y, int first, int end) {
    if (!t.planar) {
        const std::uint8_t* p = t.data + static_cast<std::size_t>(y) * t.stride;
        prefetchBytes(p + first * 4, p + end * 4);
        return;
    }
    const PlanarPicture& picture = t.planar->picture;
    const std::uint8_t* luma = picture.planes[0] + picture.strides[0] * y;
    prefetchBytes(luma + first, luma + end);
    // A chroma row serves two rows; asked for with the first of them.
    if (y % 2 != 0) return;
    for (int plane = 1; plane < 3; ++plane) {
        const std::uint8_t* chroma = picture.planes[plane] + picture.strides[plane] * (y / 2);
        prefetchBytes(chroma + first / 2, chroma + (end + 1) / 2);
    }
}

// The interleaved float row y of the source (clamped to the frame) over texels [first, end).
const KernelSourceRowCache::Entry& cachedSourceRow(const ZoomCompositeSetup& s, int y, int first,
                                                   int end, KernelSourceRowCache& cache) {
    const TextureView& t = s.source;
    y = std::clamp(y, 0, t.height - 1);
    if (const KernelSourceRowCache::Entry* found = cache.find(s.frameID, y)) return *found;
    KernelSourceRowCache::Entry& entry = cache.claim(s.frameID, y, t.width);
    const std::uint8_t* bytes = sourceRowBytes(t, s.frameID, y, first, end);
    convertSourceRow(bytes, first, end, entry.texels.data());
    // A decoded picture converts to opaque pixels.
    entry.opaque = t.planar != nullptr || allOpaque(bytes, first, end);
    return entry;
}

// Source row y sharpened over texels [lo, hi] against its four neighbours (rows beyond the frame
// repeat its edge rows; the end texels, lacking an outer neighbour, are left as they are). As
// sharpening and the vertical blend are both linear, blending two sharpened rows equals
// sharpening the blend, so each source row is sharpened once rather than once per output row.
const KernelSourceRowCache::Entry& sharpenedSourceRow(const ZoomCompositeSetup& s, int y, int lo,
                                                      int hi, KernelRowScratch& row) {
    KernelSourceRowCache& sharpened = row.sharpenedCache;
    if (const KernelSourceRowCache::Entry* found = sharpened.find(s.frameID, y)) return *found;
    const TextureView& t = s.source;
    auto bytes = [&](int yy) {
        return sourceRowBytes(t, s.frameID, std::clamp(yy, 0, t.height - 1), lo, hi + 1);
    };
    KernelSourceRowCache::Entry& entry = sharpened.claim(s.frameID, y, t.width);
    float* out = entry.texels.data();
    const std::uint8_t* centre = bytes(y);
    const std::uint8_t* above = bytes(y - 1);
    const std::uint8_t* below = bytes(y + 1);
    sharpenTexels(centre, above, below, row.source.colourChannels.data(), lo + 1, hi, s.sharpen,
                  out);
    convertSourceRow(centre, lo, lo + 1, out);
    convertSourceRow(centre, hi, hi + 1, out);
    // The sharpening leaves alpha as it is; a decoded picture converts to opaque pixels.
    entry.opaque = t.planar != nullptr || allOpaque(centre, lo, hi + 1);
    return entry;
}

// The source rows for output columns [first, end) of one row: the source rows around the row's
// source position (converted once per band), optionally sharpened, with their weights.
SourceRows sourceRows(const ZoomCompositeSetup& s, float py, int first, int end,
                      KernelRowScratch& row) {
    const TextureView& t = s.source;
    const float sy =
        (s.zoomY + (py - s.contentY) / s.contentH * s.zoomH) * static_cast<float>(t.height) - 0.5f;
    const float fy0 = std::floor(sy);
    const float w1 = sy - fy0;
    const float w0 = 1.0f - w1;
    const int base = static_cast<int>(fy0);
    // Texels the columns reach, and one more on each side for the sharpening; every row of a
    // frame reads the same columns.
    const int lo = std::max(s.sourceColumn0[first] - 1, 0);
    const int hi = std::min(s.sourceColumn1[end - 1] + 1, t.width - 1);
    row.source.ensure(t.width);
    // The row the next output rows will newly read (the sharpening reads one row further down),
    // asked for once: output rows that share their source rows would ask again.
    {
        const int ahead = std::clamp(base + (s.sharpen > 0 ? 3 : 2), 0, t.height - 1);
        if (row.prefetchedFrame != s.frameID || row.prefetchedRow != ahead) {
            prefetchSourceRow(t, ahead, lo, hi + 1);
            row.prefetchedFrame = s.frameID;
            row.prefetchedRow = ahead;
        }
    }
    const bool sharpen = s.sharpen > 0 && hi - lo >= 2;
    const KernelSourceRowCache::Entry& e0 =
        sharpen ? sharpenedSourceRow(s, base, lo, hi, row)
                : cachedSourceRow(s, base, lo, hi + 1, row.sourceCache);
    const KernelSourceRowCache::Entry& e1 =
        sharpen ? sharpenedSourceRow(s, base + 1, lo, hi, row)
                : cachedSourceRow(s, base + 1, lo, hi + 1, row.sourceCache);
    return {e0.texels.data(), e1.texels.data(), w0, w1, e0.opaque && e1.opaque};
}

#if defined(VEXELO_WIDE_LANES)
// w0·R0 + w1·R1 as the wide build of blendTexelRows makes it, written out so that the resampling
// that blends as it reads gives the same floats.
__attribute__((target("arch=x86-64-v4"), always_inline)) inline __m512 blendSixteen(const float* r0,
                                                                                    const float* r1,
                                                                                    __m512 w0,
                                                                                    __m512 w1) {
    return _mm512_fmadd_ps(_mm512_loadu_ps(r0), w0, _mm512_mul_ps(_mm512_loadu_ps(r1), w1));
}

__attribute__((target("arch=x86-64-v4"))) void blendTexelRowsWide(const float* __restrict r0,
                                                                  const float* __restrict r1,
                                                                  float w0, float w1, int first,
                                                                  int end, float* __restrict out) {
    const __m512 v0 = _mm512_set1_ps(w0);
    const __m512 v1 = _mm512_set1_ps(w1);
    int i = first;
    for (; i + 16 <= end; i += 16) _mm512_storeu_ps(out + i, blendSixteen(r0 + i, r1 + i, v0, v1));
    if (i < end) {
        const __mmask16 m = static_cast<__mmask16>((1u << (end - i)) - 1);
        const __m512 v = _mm512_fmadd_ps(_mm512_maskz_loadu_ps(m, r0 + i), v0,
                                         _mm512_mul_ps(_mm512_maskz_loadu_ps(m, r1 + i), v1));
        _mm512_mask_storeu_ps(out + i, m, v);
    }
}
#endif

// The blended texels [first, end) of the row, in the row's scratch (interleaved, as the bytes).
const float* blendedTexels(const SourceRows& rows, int first, int end, KernelRowScratch& row) {
    float* mid = row.source.blended.data();
    if (first >= end) return mid;
#if defined(VEXELO_WIDE_LANES)
    // The wide build blends as the resampling reads; what it blends here must be the same.
    if (wideLanes()) {
        blendTexelRowsWide(rows.r0, rows.r1, rows.w0, rows.w1, first * 4, end * 4, mid);
        return mid;
    }
#endif
    blendTexelRows(rows.r0, rows.r1, rows.w0, rows.w1, first * 4, end * 4, mid);
    return mid;
}

void resampleIntoRow(const ZoomCompositeSetup& s, const SourceRows& rows, int first, int end,
                     KernelRowScratch& row) {
    if (first >= end) return;
    const float* texels =
        blendedTexels(rows, s.sourceColumn0[first], s.sourceColumn1[end - 1] + 1, row);
#if defined(VEXELO_WIDE_LANES)
    // The group tables are made only where the wide build runs.
    if (s.columnTables.groupWindow != nullptr) {
        resampleColumnsWide(first, end, s.columnTables, texels, row.r.data(), row.g.data(),
                            row.b.data(), row.a.data());
        return;
    }
#endif
    resampleColumns(first, end, s.columnTables, texels, row.r.data(), row.g.data(), row.b.data(),
                    row.a.data());
}

// The resampling and the store in one step for columns [first, end), with the same clamps and
// rounding as the two apart: the texels are interleaved as the bytes are, so no planes are
// written or read.
// One column of resampleStore.
[[gnu::always_inline]] inline void resampleStoreColumn(int x, const ColumnTables& c,
                                                       const float* __restrict texels,
                                                       std::uint8_t* __restrict out) {
    const Lanes4 scale{255, 255, 255, 255}, half{0.5f, 0.5f, 0.5f, 0.5f};
    const Lanes4 t0 = loadLanes(texels + c.column0[x] * 4);
    const Lanes4 t1 = loadLanes(texels + c.column1[x] * 4);
    const Lanes4 v = t0 + (t1 - t0) * c.weight[x];
    // Alpha here blends byte alphas with weights of 0…1, so it lies within 0…1 and needs no
    // clamp; only the sharpened colours can leave 0…alpha. They are held within alpha, and below
    // 0 they end as 0 where the levels are narrowed to bytes with saturation.
    const Lanes4 held = lanesMin(v, __builtin_shuffle(v, IntLanes4{3, 3, 3, 3}));
    const IntLanes4 l = __builtin_convertvector(held * scale + half, IntLanes4);
    for (int k = 0; k < 4; ++k) out[x * 4 + k] = static_cast<std::uint8_t>(std::max(l[k], 0));
}

VEXELO_ROW_LOOPS void resampleStore(int first, int end, const ColumnTables& c,
                                    const float* __restrict texels, std::uint8_t* __restrict out) {
    int x = first;
    for (; x < end && x % 4 != 0; ++x) resampleStoreColumn(x, c, texels, out);
#if defined(__SSE2__)
    const Lanes16 scale16 = Lanes16{} + 255.0f, half16 = Lanes16{} + 0.5f;
    for (; x + 4 <= end; x += 4) {
        // As resampleStoreColumn for four columns at once; the saturation to bytes is the same.
        const Lanes16 v = resampleFourColumns(x, c, texels);
        const Lanes16 alpha =
            __builtin_shufflevector(v, v, 3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15);
        const Lanes16 held = v < alpha ? v : alpha;
        const IntLanes16 l = __builtin_convertvector(held * scale16 + half16, IntLanes16);
        const IntLanes4 l0 = __builtin_shufflevector(l, l, 0, 1, 2, 3);
        const IntLanes4 l1 = __builtin_shufflevector(l, l, 4, 5, 6, 7);
        const IntLanes4 l2 = __builtin_shufflevector(l, l, 8, 9, 10, 11);
        const IntLanes4 l3 = __builtin_shufflevector(l, l, 12, 13, 14, 15);
        __m128i p0, p1, p2, p3;
        std::memcpy(&p0, &l0, sizeof p0);
        std::memcpy(&p1, &l1, sizeof p1);
        std::memcpy(&p2, &l2, sizeof p2);
        std::memcpy(&p3, &l3, sizeof p3);
        const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(p0, p1), _mm_packs_epi32(p2, p3));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x * 4), bytes);
    }
#endif
    for (; x < end; ++x) resampleStoreColumn(x, c, texels, out);
}

#if defined(VEXELO_WIDE_LANES)
// The compiler's wide intrinsics start from an undefined register, which it then reports as
// possibly used before being set.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
// The levels of four resampled columns, as resampleStoreColumn makes them.
__attribute__((target("arch=x86-64-v4"), always_inline)) inline __m512i levelsOfFourColumns(
    Lanes16 v) {
    __m512 lanes;
    std::memcpy(&lanes, &v, sizeof lanes);
    const __m512 held = _mm512_min_ps(lanes, _mm512_permute_ps(lanes, 0xff));
    return _mm512_cvttps_epi32(_mm512_fmadd_ps(held, _mm512_set1_ps(255.0f), _mm512_set1_ps(0.5f)));
}

// resampleGroupWide reading the two source rows instead of their blend: the two windows of each
// row are blended where they are loaded, so the row's blend is never written out and read back.
// Groups whose texels do not fit a window take their blend from `mid`.
__attribute__((target("arch=x86-64-v4"), always_inline)) inline Lanes16 resampleGroupBlendingWide(
    int x, const ColumnTables& c, const SourceRows& rows, __m512 w0, __m512 w1, float* mid) {
    const int g = x / 4;
    const int window = c.groupWindow[g];
    if (window < 0) {
        blendTexelRowsWide(rows.r0, rows.r1, rows.w0, rows.w1, c.column0[x] * 4,
                           (c.column1[x + 3] + 1) * 4, mid);
        return resampleFourColumns(x, c, mid);
    }
    const __m512 low = blendSixteen(rows.r0 + window * 4, rows.r1 + window * 4, w0, w1);
    const __m512 high = blendSixteen(rows.r0 + window * 4 + 16, rows.r1 + window * 4 + 16, w0, w1);
    return pickGroupColumns(x, g, c, low, high);
}

// resampleStore where the processor has sixteen float lanes, from the two source rows: eight
// columns are narrowed to bytes together, in one register, with the same saturation.
__attribute__((target("arch=x86-64-v4"))) void resampleStoreWide(int first, int end,
                                                                 const ColumnTables& tables,
                                                                 const SourceRows& sourceRows,
                                                                 float* __restrict mid,
                                                                 std::uint8_t* __restrict out) {
    // Copies the byte stores cannot reach, so that the addresses stay in registers.
    const ColumnTables c = tables;
    const SourceRows rows = sourceRows;
    const __m512 w0 = _mm512_set1_ps(rows.w0);
    const __m512 w1 = _mm512_set1_ps(rows.w1);
    // A single column from its two texels, blended first.
    auto column = [&](int x) {
        blendTexelRowsWide(rows.r0, rows.r1, rows.w0, rows.w1, c.column0[x] * 4,
                           (c.column1[x] + 1) * 4, mid);
        resampleStoreColumn(x, c, mid, out);
    };
    int x = first;
    for (; x < end && x % 4 != 0; ++x) column(x);
    // After the two narrowing steps each 128-bit lane holds one column of the first four and
    // one of the second four, in its first two 32-bit words.
    const __m512i order = _mm512_setr_epi32(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
    for (; x + 8 <= end; x += 8) {
        const __m512i a = levelsOfFourColumns(resampleGroupBlendingWide(x, c, rows, w0, w1, mid));
        const __m512i b =
            levelsOfFourColumns(resampleGroupBlendingWide(x + 4, c, rows, w0, w1, mid));
        const __m512i words = _mm512_packs_epi32(a, b);
        const __m512i bytes = _mm512_permutexvar_epi32(order, _mm512_packus_epi16(words, words));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x * 4), _mm512_castsi512_si256(bytes));
    }
    for (; x + 4 <= end; x += 4) {
        const __m512i a = levelsOfFourColumns(resampleGroupBlendingWide(x, c, rows, w0, w1, mid));
        const __m512i words = _mm512_packs_epi32(a, a);
        const __m512i bytes = _mm512_permutexvar_epi32(order, _mm512_packus_epi16(words, words));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x * 4), _mm512_castsi512_si128(bytes));
    }
    for (; x < end; ++x) column(x);
}
#pragma GCC diagnostic pop
#endif

// The resampled columns [first, end) of an opaque stretch straight to the output bytes.
void resampleStoreSpan(const ZoomCompositeSetup& s, const SourceRows& rows, int first, int end,
                       std::uint8_t* out, KernelRowScratch& row) {
    const ColumnTables& c = s.columnTables;
#if defined(VEXELO_WIDE_LANES)
    // The group tables are made only where the wide build runs.
    if (c.groupWindow != nullptr) {
        resampleStoreWide(first, end, c, rows, row.source.blended.data(), out);
        return;
    }
#endif
    resampleStore(first, end, c, blendedTexels(rows, c.column0[first], c.column1[end - 1] + 1, row),
                  out);
}

// bg = content × coverage over (bg darkened by the shadow), over [first, end). The planes come
// as parameters: only there does the compiler take `__restrict` at its word.
VEXELO_ROW_LOOPS void compositeContentSpan(int first, int end, float contentScale,
                                           float* __restrict r, float* __restrict g,
                                           float* __restrict b, float* __restrict a,
                                           const float* __restrict sr, const float* __restrict sg,
                                           const float* __restrict sb, const float* __restrict sa,
                                           const float* __restrict cov,
                                           const float* __restrict sh) {
    for (int x = first; x < end; ++x) {
        const float c = cov[x] * contentScale;
        const float keep = (1.0f - sh[x]) * (1.0f - sa[x] * c);
        const float shadowAlpha = sh[x] * (1.0f - sa[x] * c);
        r[x] = sr[x] * c + r[x] * keep;
        g[x] = sg[x] * c + g[x] * keep;
        b[x] = sb[x] * c + b[x] * keep;
        a[x] = sa[x] * c + a[x] * keep + shadowAlpha;
    }
}

void compositeContentRow(int first, int end, float contentScale, KernelRowScratch& row) {
    compositeContentSpan(first, end, contentScale, row.r.data(), row.g.data(), row.b.data(),
                         row.a.data(), row.sr.data(), row.sg.data(), row.sb.data(), row.sa.data(),
                         row.coverage.data(), row.shadow.data());
}

VEXELO_ROW_LOOPS void shadowOnlyRow(int first, int end, KernelRowScratch& row) {
    float* __restrict r = row.r.data();
    float* __restrict g = row.g.data();
    float* __restrict b = row.b.data();
    float* __restrict a = row.a.data();
    const float* __restrict sh = row.shadow.data();
    for (int x = first; x < end; ++x) {
        const float keep = 1.0f - sh[x];
        r[x] *= keep;
        g[x] *= keep;
        b[x] *= keep;
        a[x] = a[x] * keep + sh[x];
    }
}

float wipeCoordinate(const ZoomCompositeSetup& s, float px, float py) {
    const float u = px / static_cast<float>(s.width);
    const float v = py / static_cast<float>(s.height);
    if (s.direction.x > 0) return u;
    if (s.direction.x < 0) return 1.0f - u;
    if (s.direction.y > 0) return v;
    return 1.0f - v;
}

// The content of one pixel during a transition that moves or mixes pictures, or under a tilt.
// (px, py) is the flat position; returns premultiplied colour and the shadow alpha.
KernelColor transitionContentAt(const ZoomCompositeSetup& s, float px, float py, float& shadow) {
    const float W = static_cast<float>(s.width);
    const float H = static_cast<float>(s.height);
    const TextureView& A = s.source;
    shadow = shadowAt(s, px, py);
    switch (s.transition) {
        case KernelTransition::none:
        case KernelTransition::dipColor:
            return contentAt(s, A, px, py);
        case KernelTransition::dissolve:
        case KernelTransition::filmBurn: {
            const KernelColor a = contentAt(s, A, px, py);
            if (!s.hasSourceB) {
                shadow *= 1.0f - s.dip;
                return s.transition == KernelTransition::dissolve ? scaledColor(a, 1.0f - s.dip)
                                                                  : a;
            }
            const KernelColor b = contentAt(s, s.sourceB, px, py);
            return mixColors(a, b, s.sourceIsOutgoing ? s.eased : 1.0f - s.eased);
        }
        case KernelTransition::slide: {
            const float dx = s.direction.x * W;
            const float dy = s.direction.y * H;
            if (!s.hasSourceB) {
                shadow = shadowAt(s, px - dx * s.dip, py - dy * s.dip);
                return contentAt(s, A, px - dx * s.dip, py - dy * s.dip);
            }
            const float e = s.eased;
            const float outShift = e, inShift = e - 1.0f;
            const TextureView& outgoing = s.sourceIsOutgoing ? A : s.sourceB;
            const TextureView& incoming = s.sourceIsOutgoing ? s.sourceB : A;
            const KernelColor o = contentAt(s, outgoing, px - dx * outShift, py - dy * outShift);
            const KernelColor i = contentAt(s, incoming, px - dx * inShift, py - dy * inShift);
            shadow = std::max(shadowAt(s, px - dx * outShift, py - dy * outShift),
                              shadowAt(s, px - dx * inShift, py - dy * inShift));
            return overColor(i, o);
        }
        case KernelTransition::zoom: {
            const float scale = 1.0f + s.dip * (0.25f + 0.75f * s.intensity);
            const float cx = s.contentX + s.contentW * 0.5f;
            const float cy = s.contentY + s.contentH * 0.5f;
            const float qx = cx + (px - cx) / scale;
            const float qy = cy + (py - cy) / scale;
            shadow = shadowAt(s, qx, qy) * (1.0f - s.dip);
            const KernelColor a = contentAt(s, A, qx, qy);
            if (!s.hasSourceB) return scaledColor(a, 1.0f - s.dip);
            const KernelColor b = contentAt(s, s.sourceB, qx, qy);
            return mixColors(a, b, s.sourceIsOutgoing ? s.eased : 1.0f - s.eased);
        }
        case KernelTransition::blur: {
            const KernelColor a = contentAt(s, A, px, py);
            if (!s.hasSourceB) return a;
            // The other side holds the current source already placed and blurred.
            const KernelColor b = sampleNormalized(s.sourceB, px / W, py / H);
            return mixColors(a, b, std::min(1.0f, s.dip * 2.0f));
        }
        case KernelTransition::pixelate: {
            const float block =
                1.0f + std::floor(s.dip * (0.3f + 0.7f * s.intensity) *
                                  static_cast<float>(std::min(s.width, s.height)) / 12.0f);
            const float qx = (std::floor((px - s.contentX) / block) + 0.5f) * block + s.contentX;
            const float qy = (std::floor((py - s.contentY) / block) + 0.5f) * block + s.contentY;
            // Each block shows the colour at its centre; the pixel's own coverage keeps the
            // rounded corners.
            const float cov = contentCoverageAt(s, px, py);
            if (cov <= 0) return {};
            KernelColor a = sourceColorAt(s, A, qx, qy);
            if (s.hasSourceB) {
                const KernelColor b = sourceColorAt(s, s.sourceB, qx, qy);
                a = mixColors(a, b, s.sourceIsOutgoing ? s.eased : 1.0f - s.eased);
            }
            return scaledColor(a, cov);
        }
        case KernelTransition::wipe: {
            const float c = wipeCoordinate(s, px, py);
            const float edge = 2.0f / static_cast<float>(std::max(s.width, s.height));
            const KernelColor a = contentAt(s, A, px, py);
            if (!s.hasSourceB) {
                const float visible = std::clamp((1.0f - s.dip - c) / edge + 0.5f, 0.0f, 1.0f);
                shadow *= visible;
                return scaledColor(a, visible);
            }
            const KernelColor b = contentAt(s, s.sourceB, px, py);
            const float incomingShown = std::clamp((s.eased - c) / edge + 0.5f, 0.0f, 1.0f);
            const KernelColor& outgoing = s.sourceIsOutgoing ? a : b;
            const KernelColor& incoming = s.sourceIsOutgoing ? b : a;
            return mixColors(outgoing, incoming, incomingShown);
        }
    }
    return {};
}

void generalContentRow(const ZoomCompositeSetup& s, int y, KernelRowScratch& row) {
    const float py = static_cast<float>(y) + 0.5f;
    const float W = static_cast<float>(s.width);
    const float H = static_cast<float>(s.height);
    float* __restrict r = row.r.data();
    float* __restrict g = row.g.data();
    float* __restrict b = row.b.data();
    float* __restrict a = row.a.data();
    const auto& m = s.inverseRows;
    for (int x = 0; x < s.width; ++x) {
        float fx = static_cast<float>(x) + 0.5f;
        float fy = py;
        if (s.punch) {
            const float nx = fx / W, ny = py / H;
            const float w = m[6] * nx + m[7] * ny + m[8];
            // Points on the far side of the eye show no content.
            if (!(w > 1e-6f)) continue;
            fx = (m[0] * nx + m[1] * ny + m[2]) / w * W;
            fy = (m[3] * nx + m[4] * ny + m[5]) / w * H;
        }
        float shadow = 0;
        KernelColor c = transitionContentAt(s, fx, fy, shadow);
        if (s.punch && s.backFaceDim > 0) {
            const float k = 1.0f - s.backFaceDim;
            c.r *= k;
            c.g *= k;
            c.b *= k;
        }
        const float keep = (1.0f - shadow) * (1.0f - c.a);
        r[x] = c.r + r[x] * keep;
        g[x] = c.g + g[x] * keep;
        b[x] = c.b + b[x] * keep;
        a[x] = c.a + a[x] * keep + shadow * (1.0f - c.a);
    }
}

// Which columns of a row the content reaches, and whether the row meets the content or its
// shadow at all.
struct SeparableRowGeometry {
    bool inContentRows = false;
    bool inShadowRows = false;
    int first = 0;
    int end = 0;
    float fade = 1;
};

SeparableRowGeometry separableRowGeometry(const ZoomCompositeSetup& s, float py) {
    SeparableRowGeometry g;
    g.inShadowRows = s.shadow && py > s.contentY + s.shadowOffsetY - s.shadowRadius - 1 &&
                     py < s.contentY + s.contentH + s.shadowOffsetY + s.shadowRadius + 1;
    g.inContentRows = py > s.contentY - 1 && py < s.contentY + s.contentH + 1;
    g.first = std::clamp(static_cast<int>(std::floor(s.contentX)) - 1, 0, s.width);
    g.end = std::clamp(static_cast<int>(std::ceil(s.contentX + s.contentW)) + 1, 0, s.width);
    if (g.first >= g.end) g.inContentRows = false;
    if (s.transition == KernelTransition::dissolve && !s.hasSourceB) g.fade = 1.0f - s.dip;
    return g;
}

// Whether any of values[4·first], values[4·(first + 1)], … before values[4·end] is below the
// limit. An OR of comparisons vectorises, where a running minimum waits on each value in turn.
VEXELO_ROW_LOOPS bool anyBelowEvery4th(const float* __restrict values, int first, int end,
                                       float limit) {
    int below = 0;
    for (int i = first; i < end; ++i) below |= values[i * 4] < limit ? 1 : 0;
    return below != 0;
}

// The columns of a row that the sampled content covers completely and opaquely: nothing under
// them shows, so neither the background nor the shadow is computed there.
RowSpan opaqueContentSpan(const ZoomCompositeSetup& s, float py, const SeparableRowGeometry& g,
                          const SourceRows& rows, KernelRowScratch& row) {
    if (!g.inContentRows || g.fade < 1.0f) return {};
    const float top = s.contentY + 1;
    const float bottom = s.contentY + s.contentH - 1;
    if (py < top || py > bottom) return {};
    // Rows that cross a rounded corner keep the whole corner out of the span.
    const bool cornerRows =
        py < s.contentY + s.contentRadius + 1 || py > s.contentY + s.contentH - s.contentRadius - 1;
    const float inset = cornerRows ? s.contentRadius + 1 : 1.0f;
    const int first = std::max(g.first, static_cast<int>(std::ceil(s.contentX + inset)));
    const int end = std::min(g.end, static_cast<int>(std::floor(s.contentX + s.contentW - inset)));
    if (first >= end) return {};
    // A column blends two texels, so it is at least as opaque as the less opaque of them: the
    // texels the span reads are tested instead of its columns.
    // Two opaque source rows blend to an opaque row, so only a row with some translucent texel
    // is blended here to be tested.
    if (rows.opaque) return {first, end};
    const int lo = s.sourceColumn0[first];
    const int hi = s.sourceColumn1[end - 1];
    const float* texels = blendedTexels(rows, lo, hi + 1, row);
    if (anyBelowEvery4th(texels + 3, lo, hi + 1, 254.5f / 255.0f)) return {};
    return {first, end};
}

// Content and shadow over the background for columns [part.first, part.end) of a row.
void separableContentPart(const ZoomCompositeSetup& s, float py, const SeparableRowGeometry& g,
                          RowSpan part, KernelRowScratch& row) {
    if (!g.inShadowRows && !g.inContentRows) return;
    contentMaskRow(s, py, part.first, part.end, row);
    if (s.shadow && g.fade < 1.0f) {
        for (int x = part.first; x < part.end; ++x) row.shadow[x] *= g.fade;
    }
    if (!g.inContentRows) {
        shadowOnlyRow(part.first, part.end, row);
        return;
    }
    const int first = std::clamp(g.first, part.first, part.end);
    const int end = std::clamp(g.end, part.first, part.end);
    shadowOnlyRow(part.first, first, row);
    shadowOnlyRow(end, part.end, row);
    compositeContentRow(first, end, g.fade, row);
}

// Moves the sampled source of columns [first, end) aside, so the background can be drawn under it.
void setSourceAside(int first, int end, KernelRowScratch& row) {
    if (first >= end) return;
    std::copy(row.r.data() + first, row.r.data() + end, row.sr.data() + first);
    std::copy(row.g.data() + first, row.g.data() + end, row.sg.data() + first);
    std::copy(row.b.data() + first, row.b.data() + end, row.sb.data() + first);
    std::copy(row.a.data() + first, row.a.data() + end, row.sa.data() + first);
}

// ---- Pointer, overlay, webcam -----------------------------------------------------------

void ringOver(KernelRowScratch& row, int x, KernelColor color, float coverage) {
    if (coverage <= 0) return;
    const KernelColor c = scaledColor(color, coverage);
    const float k = 1.0f - c.a;
    row.r[x] = c.r + row.r[x] * k;
    row.g[x] = c.g + row.g[x] * k;
    row.b[x] = c.b + row.b[x] * k;
    row.a[x] = c.a + row.a[x] * k;
}

void cursorRow(const ZoomCompositeSetup& s, int y, KernelRowScratch& row) {
    const float py = static_cast<float>(y) + 0.5f;
    if (py < s.cursorReachTop || py > s.cursorReachBottom) return;
    const float dy = py - s.cursorHotY;
    const float reach = std::max(s.ringRadius + s.ringWidth, s.pulseRadius + s.pulseWidth) + 2;
    if ((s.ringRadius > 0 && s.ringWidth > 0) || s.pulseAlpha > 0) {
        const int x0 = std::max(0, static_cast<int>(std::floor(s.cursorHotX - reach)));
        const int x1 = std::min(s.width, static_cast<int>(std::ceil(s.cursorHotX + reach)));
        for (int x = x0; x < x1; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - s.cursorHotX;
            const float d = std::sqrt(dx * dx + dy * dy);
            if (s.ringRadius > 0 && s.ringWidth > 0) {
                ringOver(row, x, s.ringColor,
                         std::clamp(s.ringWidth * 0.5f + 0.5f - std::fabs(d - s.ringRadius), 0.0f,
                                    1.0f));
            }
            if (s.pulseAlpha > 0) {
                ringOver(row, x, scaledColor(s.ringColor, s.pulseAlpha),
                         std::clamp(s.pulseWidth * 0.5f + 0.5f - std::fabs(d - s.pulseRadius), 0.0f,
                                    1.0f));
            }
        }
    }
    const int ty = y - s.cursorTop;
    if (ty < 0 || ty >= s.cursor.height) return;
    const std::uint8_t* p = s.cursor.data + static_cast<std::size_t>(ty) * s.cursor.stride;
    const int x0 = std::max(0, s.cursorLeft);
    const int x1 = std::min(s.width, s.cursorLeft + s.cursor.width);
    for (int x = x0; x < x1; ++x) {
        const std::uint8_t* t = p + (x - s.cursorLeft) * 4;
        const float ca = t[3] * inv255;
        const float k = 1.0f - ca;
        row.b[x] = t[0] * inv255 + row.b[x] * k;
        row.g[x] = t[1] * inv255 + row.g[x] * k;
        row.r[x] = t[2] * inv255 + row.r[x] * k;
        row.a[x] = ca + row.a[x] * k;
    }
}

// Whether any pixel of [first, end) has a non-zero alpha.
VEXELO_ROW_LOOPS bool anyAlpha(const std::uint8_t* __restrict p, int first, int end) {
    // Whole pixels are OR-ed together and alpha's byte tested once, which vectorises.
    std::uint32_t any = 0;
    for (int x = first; x < end; ++x) {
        std::uint32_t pixel;
        std::memcpy(&pixel, p + x * 4, sizeof pixel);
        any |= pixel;
    }
    return (any & 0xff000000u) != 0;
}

VEXELO_ROW_LOOPS void overlaySpan(const std::uint8_t* __restrict p, int first, int end,
                                  float* __restrict r, float* __restrict g, float* __restrict b,
                                  float* __restrict a) {
    for (int x = first; x < end; ++x) {
        const float oa = p[x * 4 + 3] * inv255;
        const float k = 1.0f - oa;
        b[x] = p[x * 4 + 0] * inv255 + b[x] * k;
        g[x] = p[x * 4 + 1] * inv255 + g[x] * k;
        r[x] = p[x * 4 + 2] * inv255 + r[x] * k;
        a[x] = oa + a[x] * k;
    }
}

// How far outside its frame the webcam's shadow and edge reach.
float webcamReach(const ZoomCompositeSetup& s) {
    return s.camShadow
               ? s.camShadowRadius + std::max(std::fabs(s.camShadowX), std::fabs(s.camShadowY)) + 2
               : 2.0f;
}

// Marks the runs of row y that the overlay, the pointer or the webcam may draw on.
void markLayerRuns(const ZoomCompositeSetup& s, int y, KernelRowScratch& row) {
    const std::size_t runs = static_cast<std::size_t>((s.width + layerRun - 1) / layerRun);
    row.overlayRuns.assign(runs, 0);
    row.layerRuns.assign(runs, 0);
    auto mark = [&](float from, float to) {
        const int x0 = std::max(static_cast<int>(std::floor(from)), 0);
        const int x1 = std::min(static_cast<int>(std::ceil(to)), s.width);
        for (int k = x0 / layerRun; k * layerRun < x1; ++k) {
            row.layerRuns[static_cast<std::size_t>(k)] = 1;
        }
    };
    const float py = static_cast<float>(y) + 0.5f;
    if (s.cursorVisible && py >= s.cursorReachTop && py <= s.cursorReachBottom) {
        const float reach = std::max(s.ringRadius + s.ringWidth, s.pulseRadius + s.pulseWidth) + 2;
        mark(s.cursorHotX - reach, s.cursorHotX + reach);
        mark(static_cast<float>(s.cursorLeft), static_cast<float>(s.cursorLeft + s.cursor.width));
    }
    if (s.webcamOn) {
        const float pad = webcamReach(s);
        if (py >= s.camY - pad && py <= s.camY + s.camH + pad) {
            mark(s.camX - pad - 1, s.camX + s.camW + pad + 1);
        }
    }
    if (s.overlayOn) {
        const TextureView& t = s.overlay;
        if (t.width == s.width && t.height == s.height) {
            if (y < s.overlayTop || y >= s.overlayBottom) return;
            const std::uint8_t* p = t.data + static_cast<std::size_t>(y) * t.stride;
            const std::size_t lastRun =
                static_cast<std::size_t>((s.overlayRight + layerRun - 1) / layerRun);
            for (std::size_t k = static_cast<std::size_t>(s.overlayLeft / layerRun); k < lastRun;
                 ++k) {
                const int first = std::max(static_cast<int>(k) * layerRun, s.overlayLeft);
                if (!anyAlpha(p, first, std::min(first + layerRun, s.overlayRight))) continue;
                row.overlayRuns[k] = 1;
                row.layerRuns[k] = 1;
            }
        } else {
            std::fill(row.layerRuns.begin(), row.layerRuns.end(), std::uint8_t{1});
        }
    }
}

void overlayRow(const ZoomCompositeSetup& s, int y, KernelRowScratch& row) {
    float* __restrict r = row.r.data();
    float* __restrict g = row.g.data();
    float* __restrict b = row.b.data();
    float* __restrict a = row.a.data();
    const TextureView& t = s.overlay;
    if (t.width == s.width && t.height == s.height) {
        const std::uint8_t* p = t.data + static_cast<std::size_t>(y) * t.stride;
        // Overlays are mostly transparent: runs with no covered pixel are left alone.
        for (int k = 0, first = 0; first < s.width; ++k, first += layerRun) {
            if (!row.overlayRuns[static_cast<std::size_t>(k)]) continue;
            overlaySpan(p, first, std::min(first + layerRun, s.width), r, g, b, a);
        }
        return;
    }
    const float ky = static_cast<float>(t.height) / static_cast<float>(s.height);
    const float kx = static_cast<float>(t.width) / static_cast<float>(s.width);
    const float sy = (static_cast<float>(y) + 0.5f) * ky;
    for (int x = 0; x < s.width; ++x) {
        const KernelColor c = bilinearAt(t, (static_cast<float>(x) + 0.5f) * kx, sy);
        const float k = 1.0f - c.a;
        r[x] = c.r + r[x] * k;
        g[x] = c.g + g[x] * k;
        b[x] = c.b + b[x] * k;
        a[x] = c.a + a[x] * k;
    }
}

// The webcam one pixel at a time; used when the shadow follows the picture's alpha.
void webcamRowGeneral(const ZoomCompositeSetup& s, int y, KernelRowScratch& row) {
    const float py = static_cast<float>(y) + 0.5f;
    const float pad = webcamReach(s);
    if (py < s.camY - pad || py > s.camY + s.camH + pad) return;
    const int x0 = std::max(0, static_cast<int>(std::floor(s.camX - pad)));
    const int x1 = std::min(s.width, static_cast<int>(std::ceil(s.camX + s.camW + pad)));
    const float halfW = s.camW * 0.5f;
    const float halfH = s.camH * 0.5f;
    const float cx = s.camX + halfW;
    const float cy = s.camY + halfH;
    const TextureView& t = s.webcam;
    const float visibleW = 1.0f - s.cropL - s.cropR;
    const float visibleH = 1.0f - s.cropT - s.cropB;
    auto cameraAt = [&](float px, float qy) {
        const float u = s.cropL + (px - s.camX) / s.camW * visibleW;
        const float v = s.cropT + (qy - s.camY) / s.camH * visibleH;
        return sampleNormalized(t, u, v);
    };
    for (int x = x0; x < x1; ++x) {
        const float px = static_cast<float>(x) + 0.5f;
        const float d = roundedRectDistance(px, py, cx, cy, halfW, halfH, s.camRadius);
        KernelColor layer{};
        if (s.camShadow) {
            const float sx = px - s.camShadowX;
            const float sy = py - s.camShadowY;
            float shadow;
            if (s.camAlphaShadow) {
                const float inside =
                    coverageOf(roundedRectDistance(sx, sy, cx, cy, halfW, halfH, s.camRadius));
                shadow = inside > 0 ? cameraAt(sx, sy).a * inside : 0.0f;
                shadow *= s.camShadowOpacity;
            } else {
                shadow =
                    s.camShadowOpacity *
                    shadowFalloff(roundedRectDistance(sx, sy, cx, cy, halfW, halfH, s.camRadius),
                                  s.camShadowRadius);
            }
            layer = {0, 0, 0, shadow};
        }
        const float cov = coverageOf(d);
        if (cov > 0) {
            KernelColor picture = scaledColor(cameraAt(px, py), cov);
            layer = overColor(picture, layer);
            if (s.camStrokeWidth > 0) {
                const float stroke = std::clamp(d + s.camStrokeWidth + 0.5f, 0.0f, 1.0f) * cov;
                layer = overColor(scaledColor(s.camStroke, stroke), layer);
            }
        }
        if (layer.a <= 0) continue;
        ringOver(row, x, layer, s.camOpacity);
    }
}

// Shape, border and shadow of the webcam for columns [x0, x1) of a row (vectorised).
VEXELO_ROW_LOOPS void webcamMaskRow(const ZoomCompositeSetup& s, float py, int x0, int x1,
                                    KernelRowScratch& row) {
    float* __restrict cov = row.coverage.data();
    float* __restrict sh = row.shadow.data();
    float* __restrict st = row.stroke.data();
    const float halfW = s.camW * 0.5f;
    const float halfH = s.camH * 0.5f;
    const float cx = s.camX + halfW;
    const float cy = s.camY + halfH;
    const float radius = s.camRadius;
    const float qy = std::fabs(py - cy) - (halfH - radius);
    const float oy = laneMax(qy, 0.0f);
    const float strokeWidth = s.camStrokeWidth;
    for (int x = x0; x < x1; ++x) {
        const float qx = std::fabs(static_cast<float>(x) + 0.5f - cx) - (halfW - radius);
        const float ox = laneMax(qx, 0.0f);
        const float d = std::sqrt(ox * ox + oy * oy) + laneMin(laneMax(qx, qy), 0.0f) - radius;
        const float c = laneClamp(0.5f - d, 0.0f, 1.0f);
        cov[x] = c;
        st[x] = strokeWidth > 0 ? laneClamp(d + strokeWidth + 0.5f, 0.0f, 1.0f) * c : 0.0f;
    }
    if (s.camShadow) {
        const float sqy = std::fabs(py - s.camShadowY - cy) - (halfH - radius);
        const float soy = laneMax(sqy, 0.0f);
        const float inv = 1.0f / laneMax(s.camShadowRadius, 1.0f);
        const float opacity = s.camShadowOpacity;
        for (int x = x0; x < x1; ++x) {
            const float qx =
                std::fabs(static_cast<float>(x) + 0.5f - s.camShadowX - cx) - (halfW - radius);
            const float ox = laneMax(qx, 0.0f);
            const float d =
                std::sqrt(ox * ox + soy * soy) + laneMin(laneMax(qx, sqy), 0.0f) - radius;
            const float t = laneClamp(0.5f - d * inv, 0.0f, 1.0f);
            sh[x] = opacity * t * t * (3.0f - 2.0f * t);
        }
    } else {
        std::fill(sh + x0, sh + x1, 0.0f);
    }
}

// Picture over shadow, border over both, all times the webcam's opacity, over the row.
VEXELO_ROW_LOOPS void webcamCompositeSpan(int x0, int x1, KernelColor stroke, float opacity,
                                          float* __restrict r, float* __restrict g,
                                          float* __restrict b, float* __restrict a,
                                          const float* __restrict pr, const float* __restrict pg,
                                          const float* __restrict pb, const float* __restrict pa,
                                          const float* __restrict cov, const float* __restrict sh,
                                          const float* __restrict st) {
    for (int x = x0; x < x1; ++x) {
        // Picture over its shadow (black).
        const float c = cov[x];
        float lr = pr[x] * c, lg = pg[x] * c, lb = pb[x] * c;
        float la = pa[x] * c + sh[x] * (1.0f - pa[x] * c);
        // The border over the picture.
        const float sa = stroke.a * st[x];
        const float keepUnderStroke = 1.0f - sa;
        lr = stroke.r * st[x] + lr * keepUnderStroke;
        lg = stroke.g * st[x] + lg * keepUnderStroke;
        lb = stroke.b * st[x] + lb * keepUnderStroke;
        la = sa + la * keepUnderStroke;
        const float keep = 1.0f - la * opacity;
        r[x] = lr * opacity + r[x] * keep;
        g[x] = lg * opacity + g[x] * keep;
        b[x] = lb * opacity + b[x] * keep;
        a[x] = la * opacity + a[x] * keep;
    }
}

void webcamCompositeRow(const ZoomCompositeSetup& s, int x0, int x1, KernelRowScratch& row) {
    webcamCompositeSpan(x0, x1, s.camStroke, s.camOpacity, row.r.data(), row.g.data(), row.b.data(),
                        row.a.data(), row.sr.data(), row.sg.data(), row.sb.data(), row.sa.data(),
                        row.coverage.data(), row.shadow.data(), row.stroke.data());
}

// The columns of a row, at py, whose pixel centres lie nearer than `reach` to a rounded rectangle
// (roundedRectDistance below `reach`, reach > 0), widened by a margin that covers any rounding;
// empty when none does.
RowSpan roundedRectRowSpan(float py, float cx, float cy, float halfW, float halfH, float radius,
                           float reach) {
    const float qy = std::fabs(py - cy) - (halfH - radius);
    float halfSpan;
    if (qy <= 0) {
        // Between the corners the distance is how far the pixel lies beyond the sides.
        halfSpan = halfW + reach;
    } else {
        // In a corner's rows it is the distance to the corner's circle.
        const float outer = radius + reach;
        if (qy >= outer) return {};
        halfSpan = halfW - radius + std::sqrt(outer * outer - qy * qy);
    }
    constexpr float margin = 2;
    return {static_cast<int>(std::floor(cx - halfSpan - margin)),
            static_cast<int>(std::ceil(cx + halfSpan + margin))};
}

void webcamRow(const ZoomCompositeSetup& s, int y, KernelRowScratch& row) {
    if (s.camAlphaShadow) {
        webcamRowGeneral(s, y, row);
        return;
    }
    const float py = static_cast<float>(y) + 0.5f;
    const float pad = webcamReach(s);
    if (py < s.camY - pad || py > s.camY + s.camH + pad) return;
    // Columns where neither the picture (with its border) nor the shadow reaches are left as they
    // are: the layer there is clear, so blending it would change nothing.
    const float halfW = s.camW * 0.5f;
    const float halfH = s.camH * 0.5f;
    const RowSpan covered =
        roundedRectRowSpan(py, s.camX + halfW, s.camY + halfH, halfW, halfH, s.camRadius, 0.5f);
    RowSpan reached = covered;
    if (s.camShadow) {
        const RowSpan shadow =
            roundedRectRowSpan(py - s.camShadowY, s.camX + halfW + s.camShadowX, s.camY + halfH,
                               halfW, halfH, s.camRadius, 0.5f * std::max(s.camShadowRadius, 1.0f));
        if (shadow.first < shadow.end) {
            reached = reached.first < reached.end ? RowSpan{std::min(reached.first, shadow.first),
                                                            std::max(reached.end, shadow.end)}
                                                  : shadow;
        }
    }
    const int x0 = std::max({0, static_cast<int>(std::floor(s.camX - pad)), reached.first});
    const int x1 =
        std::min({s.width, static_cast<int>(std::ceil(s.camX + s.camW + pad)), reached.end});
    if (x0 >= x1) return;
    webcamMaskRow(s, py, x0, x1, row);
    // The camera picture for the rectangle's columns; nothing elsewhere.
    std::fill(row.sr.data() + x0, row.sr.data() + x1, 0.0f);
    std::fill(row.sg.data() + x0, row.sg.data() + x1, 0.0f);
    std::fill(row.sb.data() + x0, row.sb.data() + x1, 0.0f);
    std::fill(row.sa.data() + x0, row.sa.data() + x1, 0.0f);
    const int columns = s.camColumnCount;
    const int first = std::max({x0, s.camColumnBase, covered.first});
    const int end = std::min({x1, s.camColumnBase + columns, covered.end});
    if (py >= s.camY && py < s.camY + s.camH && first < end) {
        const TextureView& t = s.webcam;
        const float visibleH = 1.0f - s.cropT - s.cropB;
        const float v = s.cropT + (py - s.camY) / s.camH * visibleH;
        const float sy = v * static_cast<float>(t.height) - 0.5f;
        const float fy0 = std::floor(sy);
        const float fy = sy - fy0;
        const int base = static_cast<int>(fy0);
        auto cameraRow = [&](int yy) {
            return t.data + static_cast<std::size_t>(std::clamp(yy, 0, t.height - 1)) * t.stride;
        };
        row.ensureCamera(t.width);
        const int k0 = first - s.camColumnBase;
        const int lo = s.camColumn0[k0];
        const int hi = s.camColumn1[end - 1 - s.camColumnBase];
        blendByteRows(cameraRow(base), cameraRow(base + 1), (1.0f - fy) * inv255, fy * inv255, lo,
                      hi + 1, row.cameraTexels.data());
        resampleCameraColumns(first, end, s.camColumn0 + k0, s.camColumn1 + k0,
                              s.camColumnWeight + k0, row.cameraTexels.data(), row.sr.data(),
                              row.sg.data(), row.sb.data(), row.sa.data());
    }
    webcamCompositeRow(s, x0, x1, row);
}

// ---- Finishing ---------------------------------------------------------------------------

void colourWashRow(const ZoomCompositeSetup& s, int y, KernelRowScratch& row) {
    if (s.transition == KernelTransition::dipColor && s.dip > 0) {
        const float t = s.dip;
        for (int x = 0; x < s.width; ++x) {
            row.r[x] += (s.transitionColor.r - row.r[x]) * t;
            row.g[x] += (s.transitionColor.g - row.g[x]) * t;
            row.b[x] += (s.transitionColor.b - row.b[x]) * t;
            row.a[x] += (s.transitionColor.a - row.a[x]) * t;
        }
    } else if (s.transition == KernelTransition::filmBurn && s.dip > 0) {
        // A warm burn that flares unevenly across the frame.
        const KernelColor warm = mixColors({1.0f, 0.55f, 0.2f, 1.0f}, s.transitionColor, 0.35f);
        const float py = static_cast<float>(y) / static_cast<float>(s.height);
        for (int x = 0; x < s.width; ++x) {
            const float px = static_cast<float>(x) / static_cast<float>(s.width);
            const float grain = hashNoise(std::floor(px * 24), std::floor(py * 14), s.seed);
            const float flare = std::clamp(
                s.dip * (0.5f + 0.5f * s.intensity) * (0.6f + 0.8f * grain * (1.0f - py * 0.5f)),
                0.0f, 1.0f);
            row.r[x] += (warm.r - row.r[x]) * flare;
            row.g[x] += (warm.g - row.g[x]) * flare;
            row.b[x] += (warm.b - row.b[x]) * flare;
            row.a[x] += (warm.a - row.a[x]) * flare;
        }
    }
}

// Columns [first, end) of the row to the bytes at `out`, which receive column `first`.
VEXELO_ROW_LOOPS void storeSpan(std::uint8_t* __restrict out, int first, int end,
                                const KernelRowScratch& row) {
    const int base = first;
    const float* __restrict r = row.r.data();
    const float* __restrict g = row.g.data();
    const float* __restrict b = row.b.data();
    const float* __restrict a = row.a.data();
    const Lanes4 zero{}, one{1, 1, 1, 1};
    const Lanes4 scale{255, 255, 255, 255}, half{0.5f, 0.5f, 0.5f, 0.5f};
    auto level = [&](Lanes4 v, Lanes4 hi) {
        return __builtin_convertvector(lanesMin(lanesMax(v, zero), hi) * scale + half, IntLanes4);
    };
    int x = first;
    {
        // Sixteen pixels at a time, the same steps on wider registers.
        const Lanes16 zero16{}, one16 = Lanes16{} + 1.0f;
        for (; x + 16 <= end; x += 16) {
            Lanes16 av = loadLanes16(a + x);
            av = av > zero16 ? av : zero16;
            av = av < one16 ? av : one16;
            const IntLanes16 packed =
                byteLevels16(loadLanes16(b + x), av) | byteLevels16(loadLanes16(g + x), av) << 8 |
                byteLevels16(loadLanes16(r + x), av) << 16 | byteLevels16(av, one16) << 24;
            std::memcpy(out + (x - base) * 4, &packed, sizeof packed);
        }
    }
    for (; x + 4 <= end; x += 4) {
        const Lanes4 av = lanesMin(lanesMax(loadLanes(a + x), zero), one);
        // Premultiplied: no channel may exceed alpha. Each lane packs one pixel's four bytes.
        const IntLanes4 packed = level(loadLanes(b + x), av) | level(loadLanes(g + x), av) << 8 |
                                 level(loadLanes(r + x), av) << 16 | level(av, one) << 24;
        std::memcpy(out + (x - base) * 4, &packed, sizeof packed);
    }
    for (; x < end; ++x) {
        const float av = laneClamp(a[x], 0.0f, 1.0f);
        // Premultiplied: no channel may exceed alpha.
        out[(x - base) * 4 + 0] =
            static_cast<std::uint8_t>(laneClamp(b[x], 0.0f, av) * 255.0f + 0.5f);
        out[(x - base) * 4 + 1] =
            static_cast<std::uint8_t>(laneClamp(g[x], 0.0f, av) * 255.0f + 0.5f);
        out[(x - base) * 4 + 2] =
            static_cast<std::uint8_t>(laneClamp(r[x], 0.0f, av) * 255.0f + 0.5f);
        out[(x - base) * 4 + 3] = static_cast<std::uint8_t>(av * 255.0f + 0.5f);
    }
}

// The stretches of `span` that no layer above the content draws on, appended left to right.
void appendUnlayeredSpans(RowSpan span, const KernelRowScratch& row, std::vector<RowSpan>& out) {
    RowSpan run;
    for (int k = span.first / layerRun; k * layerRun < span.end; ++k) {
        const int first = std::max(k * layerRun, span.first);
        const int end = std::min((k + 1) * layerRun, span.end);
        if (row.layerRuns[static_cast<std::size_t>(k)]) {
            if (run.first < run.end) out.push_back(run);
            run = {};
            continue;
        }
        if (run.first >= run.end) run.first = first;
        run.end = end;
    }
    if (run.first < run.end) out.push_back(run);
}

// The stretches of the opaque span that no layer above the content draws on, left to right:
// those columns' colour is the source's alone.
void findDirectSpans(RowSpan opaque, KernelRowScratch& row) {
    row.directSpans.clear();
    appendUnlayeredSpans(opaque, row, row.directSpans);
}

// The columns of a row that show only the background and the content's shadow: the whole row
// where the content does not reach it, else those either side of the content.
std::array<RowSpan, 2> backdropSpans(const ZoomCompositeSetup& s, const SeparableRowGeometry& g) {
    if (!g.inContentRows) return {RowSpan{0, s.width}, RowSpan{}};
    return {RowSpan{0, g.first}, RowSpan{g.end, s.width}};
}

// The kept backdrop's bytes of column x of row y (x in one of the row's backdrop spans).
std::uint8_t* backdropAt(const ZoomCompositeSetup& s, int y, const SeparableRowGeometry& g, int x) {
    const int skipped = g.inContentRows && x >= g.end ? g.end - g.first : 0;
    return s.backdropBytes + (s.backdropRowStart[y] + static_cast<std::size_t>(x - skipped)) * 4;
}

// Background, then content and shadow, for columns [part.first, part.end) of a separable row.
void drawSeparablePart(const ZoomCompositeSetup& s, int y, float py, const SeparableRowGeometry& g,
                       RowSpan part, KernelRowScratch& row) {
    if (part.first >= part.end) return;
    if (g.inContentRows) {
        setSourceAside(std::max(part.first, g.first), std::min(part.end, g.end), row);
    }
    backgroundRow(s, y, part.first, part.end, row);
    separableContentPart(s, py, g, part, row);
}

void zoomCompositeBand(const ZoomCompositeSetup& s, int firstRow, int endRow) {
    KernelRowScratch& row = rowScratch();
    row.ensure(s.width);
    const bool content = s.drawContent && s.source;
    for (int y = firstRow; y < endRow; ++y) {
        const float py = static_cast<float>(y) + 0.5f;
        markLayerRuns(s, y, row);
        row.directSpans.clear();
        if (content && s.rowSeparable) {
            const SeparableRowGeometry g = separableRowGeometry(s, py);
            RowSpan opaque;
            if (g.inContentRows) {
                const SourceRows texels = sourceRows(s, py, g.first, g.end, row);
                opaque = opaqueContentSpan(s, py, g, texels, row);
                if (s.directStore && opaque.first < opaque.end) findDirectSpans(opaque, row);
                int from = g.first;
                for (RowSpan direct : row.directSpans) {
                    resampleIntoRow(s, texels, from, direct.first, row);
                    resampleStoreSpan(s, texels, direct.first, direct.end,
                                      s.output + static_cast<std::size_t>(y) * s.outputStride, row);
                    from = direct.end;
                }
                resampleIntoRow(s, texels, from, g.end, row);
            }
            const std::array<RowSpan, 2> backdrop = backdropSpans(s, g);
            row.backdropSpans.clear();
            if (s.backdrop == ZoomCompositeSetup::Backdrop::read) {
                // What no layer covers is copied; the rest of the backdrop is drawn as before.
                for (RowSpan b : backdrop) appendUnlayeredSpans(b, row, row.backdropSpans);
            }
            for (RowSpan part : {RowSpan{0, opaque.first}, RowSpan{opaque.end, s.width}}) {
                if (part.first >= part.end) continue;
                int from = part.first;
                for (RowSpan copied : row.backdropSpans) {
                    const int first = std::max(copied.first, part.first);
                    const int end = std::min(copied.end, part.end);
                    if (first >= end) continue;
                    drawSeparablePart(s, y, py, g, {from, first}, row);
                    from = end;
                }
                drawSeparablePart(s, y, py, g, {from, part.end}, row);
                if (s.backdrop == ZoomCompositeSetup::Backdrop::write) {
                    // Kept before any layer is drawn over it.
                    for (RowSpan b : backdrop) {
                        const int first = std::max(b.first, part.first);
                        const int end = std::min(b.end, part.end);
                        if (first < end) storeSpan(backdropAt(s, y, g, first), first, end, row);
                    }
                }
            }
            if (!row.backdropSpans.empty()) {
                std::uint8_t* out = s.output + static_cast<std::size_t>(y) * s.outputStride;
                for (RowSpan copied : row.backdropSpans) {
                    std::memcpy(out + static_cast<std::size_t>(copied.first) * 4,
                                backdropAt(s, y, g, copied.first),
                                static_cast<std::size_t>(copied.end - copied.first) * 4);
                    row.directSpans.push_back(copied);
                }
                std::sort(row.directSpans.begin(), row.directSpans.end(),
                          [](RowSpan a, RowSpan b) { return a.first < b.first; });
            }
        } else {
            backgroundRow(s, y, 0, s.width, row);
            if (content) generalContentRow(s, y, row);
        }
        if (s.cursorVisible) cursorRow(s, y, row);
        if (s.overlayOn) overlayRow(s, y, row);
        if (s.webcamOn) webcamRow(s, y, row);
        colourWashRow(s, y, row);
        std::uint8_t* out = s.output + static_cast<std::size_t>(y) * s.outputStride;
        // The columns written straight from the source are left as they are.
        int from = 0;
        for (RowSpan direct : row.directSpans) {
            storeSpan(out + static_cast<std::size_t>(from) * 4, from, direct.first, row);
            from = direct.end;
        }
        storeSpan(out + static_cast<std::size_t>(from) * 4, from, s.width, row);
    }
}

// ---- Whole-frame transitions ------------------------------------------------------------

struct FullFrameSetup {
    int width = 0;
    int height = 0;
    TextureView outgoing, incoming, plain;
    std::uint8_t* output = nullptr;
    std::size_t outputStride = 0;
    int kind = 0;
    float progress = 0, eased = 0, dip = 0, intensity = 0;
    DirectionVector direction;
    float cardX = 0, cardY = 0, cardW = 1, cardH = 1, cardRadius = 0;  // px
};

KernelColor fullFramePixel(const FullFrameSetup& s, float px, float py) {
    const float W = static_cast<float>(s.width);
    const float H = static_cast<float>(s.height);
    const float e = s.eased;
    const float cx = s.cardX + s.cardW * 0.5f;
    const float cy = s.cardY + s.cardH * 0.5f;
    switch (s.kind) {
        case 6: {  // flip: the content card turns about its centre line over the plain frame
            const bool horizontal = s.direction.x != 0;
            const float turn = std::cos(e * std::numbers::pi_v<float>);
            const float squeeze = std::max(std::fabs(turn), 1e-3f);
            const TextureView& face = e < 0.5f ? s.outgoing : s.incoming;
            const float qx = horizontal ? cx + (px - cx) / squeeze : px;
            const float qy = horizontal ? py : cy + (py - cy) / squeeze;
            const float cov = coverageOf(
                roundedRectDistance(qx, qy, cx, cy, s.cardW * 0.5f, s.cardH * 0.5f, s.cardRadius));
            const KernelColor plain = sampleNormalized(s.plain, px / W, py / H);
            if (cov <= 0) return plain;
            const KernelColor card = scaledColor(sampleNormalized(face, qx / W, qy / H), cov);
            // The card darkens a little as it turns edge-on.
            const float shade = 0.75f + 0.25f * squeeze;
            return overColor({card.r * shade, card.g * shade, card.b * shade, card.a}, plain);
        }
        case 9: {  // whip pan: both frames travel with a streak along the direction
            const float dx = s.direction.x * W;
            const float dy = s.direction.y * H;
            const float streak = s.dip * (0.3f + 0.7f * s.intensity) * 0.12f;
            KernelColor sum;
            constexpr int taps = 5;
            for (int i = 0; i < taps; ++i) {
                const float o = (static_cast<float>(i) / (taps - 1) - 0.5f) * streak;
                const float ox = (px - dx * (e + o)) / W;
                const float oy = (py - dy * (e + o)) / H;
                const float ix = (px - dx * (e + o - 1.0f)) / W;
                const float iy = (py - dy * (e + o - 1.0f)) / H;
                const bool inOutgoing = ox >= 0 && ox <= 1 && oy >= 0 && oy <= 1;
                const KernelColor c = inOutgoing ? sampleNormalized(s.outgoing, ox, oy)
                                                 : sampleNormalized(s.incoming, ix, iy);
                sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b, sum.a + c.a};
            }
            return scaledColor(sum, 1.0f / taps);
        }
        case 11: {  // zoom whoosh: push into the outgoing frame, land out of the incoming one
            const float blend = std::clamp((e - 0.4f) / 0.2f, 0.0f, 1.0f);
            const float push = 1.0f + s.dip * (0.5f + 1.5f * s.intensity);
            KernelColor o, i;
            constexpr int taps = 4;
            for (int k = 0; k < taps; ++k) {
                const float z = push * (1.0f + 0.04f * s.dip * static_cast<float>(k));
                const float qx = (cx + (px - cx) / z) / W;
                const float qy = (cy + (py - cy) / z) / H;
                const KernelColor co = sampleNormalized(s.outgoing, qx, qy);
                const KernelColor ci = sampleNormalized(s.incoming, qx, qy);
                o = {o.r + co.r, o.g + co.g, o.b + co.b, o.a + co.a};
                i = {i.r + ci.r, i.g + ci.g, i.b + ci.b, i.a + ci.a};
            }
            return mixColors(scaledColor(o, 1.0f / taps), scaledColor(i, 1.0f / taps), blend);
        }
        case 12: {  // warp: a swirl about the content centre that peaks at the seam
            const float reach =
                std::max(std::sqrt(s.cardW * s.cardW + s.cardH * s.cardH) * 0.5f, 1.0f);
            const float dx = px - cx;
            const float dy = py - cy;
            const float d = std::sqrt(dx * dx + dy * dy) / reach;
            const float falloff = std::max(0.0f, 1.0f - d);
            const float angle =
                s.dip * (0.3f + 0.7f * s.intensity) * std::numbers::pi_v<float> * falloff * falloff;
            const float cs = std::cos(angle), sn = std::sin(angle);
            const float qx = (cx + dx * cs - dy * sn) / W;
            const float qy = (cy + dx * sn + dy * cs) / H;
            return mixColors(sampleNormalized(s.outgoing, qx, qy),
                             sampleNormalized(s.incoming, qx, qy), e);
        }
        default:
            return mixColors(sampleNormalized(s.outgoing, px / W, py / H),
                             sampleNormalized(s.incoming, px / W, py / H), e);
    }
}

void fullFrameBand(const FullFrameSetup& s, int firstRow, int endRow) {
    KernelRowScratch& row = rowScratch();
    row.ensure(s.width);
    for (int y = firstRow; y < endRow; ++y) {
        const float py = static_cast<float>(y) + 0.5f;
        for (int x = 0; x < s.width; ++x) {
            const KernelColor c = fullFramePixel(s, static_cast<float>(x) + 0.5f, py);
            row.r[x] = c.r;
            row.g[x] = c.g;
            row.b[x] = c.b;
            row.a[x] = c.a;
        }
        storeSpan(s.output + static_cast<std::size_t>(y) * s.outputStride, 0, s.width, row);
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
    }
    s.backdrop = same ? ZoomCompositeSetup::Backdrop::read : ZoomCompositeSetup::Backdrop::write;
    s.backdropBytes = kept.bytes.data();
    s.backdropRowStart = kept.rowStart.data();
}

}  // namespace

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
    m_pool->forEachBand(setup.height,
                        [&setup](int first, int end) { zoomCompositeBand(setup, first, end); });
    if (setup.backdrop == ZoomCompositeSetup::Backdrop::write) m_backdrop->filled = true;
}

void CPUFrameCompositorKernels::fullFrameTransition(const FullFrameTransitionTextures& textures,
                                                    const FrameCompositorUniforms& u) {
    FullFrameSetup s;
    s.width = textures.output->width();
    s.height = textures.output->height();
    s.outgoing = textureView(textures.outgoing);
    s.incoming = textureView(textures.incoming);
    s.plain = textureView(textures.plain);
    s.output = textures.output->data();
    s.outputStride = textures.output->bytesPerRow();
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
    m_pool->forEachBand(s.height, [&s](int first, int end) { fullFrameBand(s, first, end); });
}

}  // namespace vexelo
