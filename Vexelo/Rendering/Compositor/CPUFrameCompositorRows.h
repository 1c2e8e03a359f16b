#pragma once

// Private to the CPU compositor's files: what a frame's setup hands its row bands, the scratch
// rows each worker thread keeps, the small colour and lane helpers every pass shares, and the
// row passes one file calls in another.

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numbers>
#include <vector>

#include "Vexelo/Rendering/Compositor/EncoderPicture.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#include <immintrin.h>
#define VEXELO_WIDE_LANES 1
#endif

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

struct HeldPlanarPicture;

namespace compositor_kernels {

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

inline KernelColor premultiplied(const std::array<float, 4>& c) {
    const float a = std::clamp(c[3], 0.0f, 1.0f);
    return {std::clamp(c[0], 0.0f, 1.0f) * a, std::clamp(c[1], 0.0f, 1.0f) * a,
            std::clamp(c[2], 0.0f, 1.0f) * a, a};
}

inline KernelColor mixColors(KernelColor x, KernelColor y, float t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t,
            x.a + (y.a - x.a) * t};
}

inline KernelColor scaledColor(KernelColor x, float s) {
    return {x.r * s, x.g * s, x.b * s, x.a * s};
}

// src over dst.
inline KernelColor overColor(KernelColor src, KernelColor dst) {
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

inline KernelColor texelAt(const TextureView& t, int x, int y) {
    x = std::clamp(x, 0, t.width - 1);
    y = std::clamp(y, 0, t.height - 1);
    const std::uint8_t* p = t.data + static_cast<std::size_t>(y) * t.stride + x * 4;
    return {p[2] * inv255, p[1] * inv255, p[0] * inv255, p[3] * inv255};
}

// (sx, sy) in texel units, texel centres on half-integers; edges clamp.
inline KernelColor bilinearAt(const TextureView& t, float sx, float sy) {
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
inline KernelColor sampleNormalized(const TextureView& t, float u, float v) {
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

// One of the animated gradient's soft lights: a premultiplied colour fading to nothing at its
// radius.
struct AnimatedGradientGlow {
    float cx = 0, cy = 0;  // px
    float radius = 1;      // px
    KernelColor color;
};

// The animated gradient at one phase: a linear gradient between two points under three glows
// in screen blending.
struct AnimatedGradientLayers {
    float x0 = 0, y0 = 0, dx = 0, dy = 1;  // start point and end − start, px
    KernelColor start, end;
    std::array<AnimatedGradientGlow, 3> glows;
};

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
    AnimatedGradientLayers animated;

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
    // Every texel of the webcam picture has alpha 255.
    bool camOpaque = false;
    float camShadowRadius = 0, camShadowOpacity = 0, camShadowX = 0, camShadowY = 0;
    float cropL = 0, cropT = 0, cropR = 0, cropB = 0;

    bool overlayOn = false;
    // The overlay's part that may hold drawn pixels, clamped to it.
    int overlayLeft = 0, overlayTop = 0, overlayRight = 0, overlayBottom = 0;
    // No colour wash: rows where the content is opaque and no layer lies above it may go from the
    // sampled source straight to the output bytes.
    bool directStore = false;
    // The content's source rows in 16-bit fixed point rather than floats.
    bool fixedPointContent = true;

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
    // The kept backdrop in the encoder's format (same places as its pixels), set where the
    // frame's rows only pass through scratch into an interleaved-chroma picture: the copied
    // columns are then neither copied as BGRA nor converted, their encoder bytes copied instead.
    const std::uint8_t* backdropLuma = nullptr;
    const std::uint8_t* backdropChroma = nullptr;
    // The interleaved-chroma picture whose rows pass only through scratch: the content's opaque
    // stretches are written into it from their levels, never as BGRA (see EncoderKeptSpan).
    const EncoderPicture* encoderPicture = nullptr;
};

// One row's bytes in the encoder's picture: its luma, and on a pair's lower row its interleaved
// chroma (else none).
struct EncoderRowTarget {
    std::uint8_t* luma = nullptr;
    std::uint8_t* chroma = nullptr;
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
    // Where the rows are in fixed point (r0 and r1 then unused): the two source rows already
    // resampled across the output columns, b, g, r, a per column in units of
    // 1 / (255 · 2^levelShift), and h1's weight in 1/32768.
    const std::int16_t* h0 = nullptr;
    const std::int16_t* h1 = nullptr;
    int v1 = 0;
    int levelShift = 0;
};

// The fixed-point source rows of a frame, per worker thread: how each output column reads a pair
// of neighbouring texels, one source row's texels sharpened, and the last few source rows
// resampled across the output columns (each serves the one or two output rows between it and
// its neighbours).
struct KernelFixedRows {
    std::uint64_t frame = 0;
    int levelShift = 0;
    // The sharpening's weight in the units the products need; 0 for none.
    std::int16_t sharpenFactor = 0;
    // Per output column: the left texel of its pair and the pair's weights in 1/16384 (left in
    // the low half, right in the high half).
    std::vector<std::int32_t> pairStart;
    std::vector<std::int32_t> pairWeights;
    // b, g, r, a per texel.
    std::vector<std::int16_t> texels;
    struct Entry {
        std::uint64_t frame = 0;
        int y = std::numeric_limits<int>::min();
        std::uint64_t lastUse = 0;
        bool opaque = false;
        // b, g, r, a per output column, indexed from column 0.
        std::vector<std::int16_t> columns;
    };
    std::array<Entry, 4> entries;
    std::uint64_t uses = 0;
};

struct KernelRowScratch {
    KernelSourceRows source;
    KernelSourceRowCache sourceCache;
    KernelSourceRowCache sharpenedCache;
    KernelFixedRows fixedRows;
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
    // Per row of the band last drawn: the columns whose encoder bytes come from the kept
    // backdrop's, left to right (see ZoomCompositeSetup::backdropLuma).
    std::vector<std::vector<EncoderKeptSpan>> encoderKept;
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

inline KernelRowScratch& rowScratch() {
    thread_local KernelRowScratch scratch;
    return scratch;
}

// Whether the processor has sixteen float lanes and picks lanes from two registers in one step;
// elsewhere the window resampling would be split into slow pieces, and columns are gathered.
inline bool wideLanes() {
#if defined(VEXELO_WIDE_LANES)
    static const bool wide = __builtin_cpu_supports("x86-64-v4");
    return wide;
#else
    return false;
#endif
}

// Whether the processor has eight float lanes but not sixteen: there the compiler splits the
// sixteen-lane loops into single lanes, and the hottest of them have eight-lane versions.
inline bool eightLanesOnly() {
#if defined(VEXELO_WIDE_LANES)
    static const bool only = __builtin_cpu_supports("avx2") && !wideLanes();
    return only;
#else
    return false;
#endif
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

struct FullFrameSetup {
    int width = 0;
    int height = 0;
    TextureView outgoing, incoming, plain;
    int kind = 0;
    float progress = 0, eased = 0, dip = 0, intensity = 0;
    DirectionVector direction;
    float cardX = 0, cardY = 0, cardW = 1, cardH = 1, cardRadius = 0;  // px
};

// Defined in CPUFrameCompositorBackground.cpp.

// The animated gradient's layers from the frame's size and phase and the two end colours.
AnimatedGradientLayers animatedGradientLayers(int width, int height, float phase, KernelColor start,
                                              KernelColor end);

void backgroundRow(const ZoomCompositeSetup& s, int y, int x0, int x1, KernelRowScratch& row);

// Defined in CPUFrameCompositorContent.cpp.

// The source rows for output columns [first, end) of one row: the source rows around the row's
// source position (converted once per band), optionally sharpened, with their weights.
SourceRows sourceRows(const ZoomCompositeSetup& s, float py, int first, int end,
                      KernelRowScratch& row);

void resampleIntoRow(const ZoomCompositeSetup& s, const SourceRows& rows, int first, int end,
                     KernelRowScratch& row);

// The resampled columns [first, end) of an opaque stretch straight to the output bytes. With
// `encoder`, the columns it returns (a stretch of even bounds, maybe empty) go into the encoder's
// row instead, and their output bytes are not written.
RowSpan resampleStoreSpan(const ZoomCompositeSetup& s, const SourceRows& rows, int first, int end,
                          std::uint8_t* out, KernelRowScratch& row,
                          const EncoderRowTarget* encoder = nullptr);

void generalContentRow(const ZoomCompositeSetup& s, int y, KernelRowScratch& row);

SeparableRowGeometry separableRowGeometry(const ZoomCompositeSetup& s, float py);

// The columns of a row that the sampled content covers completely and opaquely: nothing under
// them shows, so neither the background nor the shadow is computed there.
RowSpan opaqueContentSpan(const ZoomCompositeSetup& s, float py, const SeparableRowGeometry& g,
                          const SourceRows& rows, KernelRowScratch& row);

// Content and shadow over the background for columns [part.first, part.end) of a row.
void separableContentPart(const ZoomCompositeSetup& s, float py, const SeparableRowGeometry& g,
                          RowSpan part, KernelRowScratch& row);

// Moves the sampled source of columns [first, end) aside, so the background can be drawn under it.
void setSourceAside(int first, int end, KernelRowScratch& row);

// Defined in CPUFrameCompositorLayers.cpp.

void cursorRow(const ZoomCompositeSetup& s, int y, KernelRowScratch& row);

// Marks the runs of row y that the overlay, the pointer or the webcam may draw on.
void markLayerRuns(const ZoomCompositeSetup& s, int y, KernelRowScratch& row);

void overlayRow(const ZoomCompositeSetup& s, int y, KernelRowScratch& row);

void webcamRow(const ZoomCompositeSetup& s, int y, KernelRowScratch& row);

// The columns of row y that the webcam hides whatever lies beneath: its opaque picture, fully
// covering and without border, at full opacity. What is drawn there before the webcam changes
// no byte, as long as it is finite. Empty where there is none or it cannot be known exactly.
RowSpan webcamHiddenSpan(const ZoomCompositeSetup& s, int y);

// Defined in CPUFrameCompositorFinishing.cpp.

// Columns [first, end) of the row to the bytes at `out`, which receive column `first`.
// Declared without the clones: another file calls it through its resolver, as the clones
// of a function are local to the file that defines it.
void storeSpan(std::uint8_t* __restrict out, int first, int end, const KernelRowScratch& row);

// The columns of a row that show only the background and the content's shadow: the whole row
// where the content does not reach it, else those either side of the content.
std::array<RowSpan, 2> backdropSpans(const ZoomCompositeSetup& s, const SeparableRowGeometry& g);

// Rows [firstRow, endRow) into `rows`, which receives row firstRow, each next row `stride` bytes
// further: the output's own rows, or scratch rows on their way to the encoder's picture.
void zoomCompositeBand(const ZoomCompositeSetup& s, int firstRow, int endRow, std::uint8_t* rows,
                       std::size_t stride);

// Defined in CPUFrameCompositorTransitions.cpp.

// As zoomCompositeBand.
void fullFrameBand(const FullFrameSetup& s, int firstRow, int endRow, std::uint8_t* rows,
                   std::size_t stride);

}  // namespace compositor_kernels

}  // namespace vexelo
