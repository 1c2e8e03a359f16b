#include "Vexelo/Rendering/Compositor/CPUFrameCompositorRows.h"
#include "Vexelo/Rendering/Compositor/EncoderPictureLanes.h"
#include "Vexelo/Rendering/Frames/PlanarPictureConversion.h"

// The content rows: the source frame sampled through the zoom, sharpened and resampled, in its
// rounded rectangle with its shadow, and the transitions and tilt drawn pixel by pixel.

namespace vexelo::compositor_kernels {

namespace {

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

#if defined(VEXELO_WIDE_LANES)
// Columns x + k and x + k + 4 in the halves of an eight-lane register, as resampleFourColumns
// makes them: a multiply and an add, as its build for these processors has no fused one.
__attribute__((target("avx2"), always_inline)) inline __m256 twoColumnsApart(
    int x, int k, const ColumnTables& c, const float* __restrict texels) {
    const __m256 t0 =
        _mm256_loadu2_m128(texels + c.column0[x + k + 4] * 4, texels + c.column0[x + k] * 4);
    const __m256 t1 =
        _mm256_loadu2_m128(texels + c.column1[x + k + 4] * 4, texels + c.column1[x + k] * 4);
    const __m256 w =
        _mm256_set_m128(_mm_set1_ps(c.weight[x + k + 4]), _mm_set1_ps(c.weight[x + k]));
    return _mm256_add_ps(t0, _mm256_mul_ps(_mm256_sub_ps(t1, t0), w));
}

// resampleColumns' eight-column steps where the processor has eight lanes but not sixteen: the
// texels of columns k and k + 4 share a register, so one transposition within each half turns
// them into the planes' eight lanes, where the generic steps shuffle sixteen-lane values the
// processor does not have. The same floats. Returns the first column left.
__attribute__((target("avx2"))) int resampleColumnsEight(int x, int end, const ColumnTables& c,
                                                         const float* __restrict texels,
                                                         float* __restrict sr, float* __restrict sg,
                                                         float* __restrict sb,
                                                         float* __restrict sa) {
    const __m256 zero = _mm256_setzero_ps();
    for (; x + 8 <= end; x += 8) {
        const __m256 p0 = twoColumnsApart(x, 0, c, texels);
        const __m256 p1 = twoColumnsApart(x, 1, c, texels);
        const __m256 p2 = twoColumnsApart(x, 2, c, texels);
        const __m256 p3 = twoColumnsApart(x, 3, c, texels);
        const __m256 lo01 = _mm256_unpacklo_ps(p0, p1);  // b0 b1 g0 g1
        const __m256 hi01 = _mm256_unpackhi_ps(p0, p1);  // r0 r1 a0 a1
        const __m256 lo23 = _mm256_unpacklo_ps(p2, p3);
        const __m256 hi23 = _mm256_unpackhi_ps(p2, p3);
        const __m256 blue = _mm256_shuffle_ps(lo01, lo23, 0x44);
        const __m256 green = _mm256_shuffle_ps(lo01, lo23, 0xee);
        const __m256 red = _mm256_shuffle_ps(hi01, hi23, 0x44);
        const __m256 alpha = _mm256_shuffle_ps(hi01, hi23, 0xee);
        // As storeEightColumns: held within alpha, then at least 0.
        _mm256_storeu_ps(sb + x, _mm256_max_ps(_mm256_min_ps(blue, alpha), zero));
        _mm256_storeu_ps(sg + x, _mm256_max_ps(_mm256_min_ps(green, alpha), zero));
        _mm256_storeu_ps(sr + x, _mm256_max_ps(_mm256_min_ps(red, alpha), zero));
        _mm256_storeu_ps(sa + x, alpha);
    }
    return x;
}
#endif

// Each output column from its two texels of the interleaved source row into the planar rows;
// colours stay within alpha. Eight columns at a time are turned from texels into planes.
VEXELO_ROW_LOOPS void resampleColumns(int first, int end, const ColumnTables& c,
                                      const float* __restrict texels, float* __restrict sr,
                                      float* __restrict sg, float* __restrict sb,
                                      float* __restrict sa) {
    int x = first;
#if defined(VEXELO_WIDE_LANES)
    if (eightLanesOnly()) x = resampleColumnsEight(x, end, c, texels, sr, sg, sb, sa);
#endif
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

#if defined(VEXELO_WIDE_LANES)
// Texels of a row already blended, as resampleStoreEight reads them.
struct BlendedTexelReads {
    const float* texels;
    __attribute__((target("avx2"), always_inline)) __m128 one(int texel) const {
        return _mm_loadu_ps(texels + texel * 4);
    }
    __attribute__((target("avx2"), always_inline)) __m256 two(int texel) const {
        return _mm256_loadu_ps(texels + texel * 4);
    }
};

// Texels blended from the two source rows where they are read, with blendTexelRows's two
// products and sum (its build for these processors has no fused multiply-add): the same floats,
// without the blended row written out and read back.
struct BlendingTexelReads {
    const float* r0;
    const float* r1;
    __m256 w0, w1;
    __attribute__((target("avx2"), always_inline)) __m128 one(int texel) const {
        return _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(r0 + texel * 4), _mm256_castps256_ps128(w0)),
                          _mm_mul_ps(_mm_loadu_ps(r1 + texel * 4), _mm256_castps256_ps128(w1)));
    }
    __attribute__((target("avx2"), always_inline)) __m256 two(int texel) const {
        return _mm256_add_ps(_mm256_mul_ps(_mm256_loadu_ps(r0 + texel * 4), w0),
                             _mm256_mul_ps(_mm256_loadu_ps(r1 + texel * 4), w1));
    }
};

// Texels `t0` and `t1` mixed by `w` and held under their alpha, as levels. A multiply and an add,
// as the four-column loop's build for these processors has no fused multiply-add: the bytes are
// the same.
__attribute__((target("avx2"), always_inline)) inline __m256i levelsOfMix(__m256 t0, __m256 t1,
                                                                          __m256 w) {
    const __m256 v = _mm256_add_ps(t0, _mm256_mul_ps(_mm256_sub_ps(t1, t0), w));
    const __m256 held = _mm256_min_ps(v, _mm256_permute_ps(v, 0xff));
    return _mm256_cvttps_epi32(
        _mm256_add_ps(_mm256_mul_ps(held, _mm256_set1_ps(255.0f)), _mm256_set1_ps(0.5f)));
}

// Two columns of resampleStore in the halves of an eight-lane register, as levels.
template <class Reads>
__attribute__((target("avx2"), always_inline)) inline __m256i levelsOfTwoColumns(
    int x, const ColumnTables& c, const Reads& texels) {
    const __m256 t0 = _mm256_set_m128(texels.one(c.column0[x + 1]), texels.one(c.column0[x]));
    const __m256 t1 = _mm256_set_m128(texels.one(c.column1[x + 1]), texels.one(c.column1[x]));
    const __m256 w = _mm256_set_m128(_mm_set1_ps(c.weight[x + 1]), _mm_set1_ps(c.weight[x]));
    return levelsOfMix(t0, t1, w);
}

// levelsOfTwoColumns for columns x + k and x + k + 1 whose right texels follow their left ones:
// each column's two texels come in one read, and `weights` holds the weights of columns x … x + 7.
template <class Reads>
__attribute__((target("avx2"), always_inline)) inline __m256i levelsOfTwoNeighbourColumns(
    int x, int k, const ColumnTables& c, const Reads& texels, __m256 weights) {
    const __m256 first = texels.two(c.column0[x + k]);
    const __m256 second = texels.two(c.column0[x + k + 1]);
    const __m256 t0 = _mm256_permute2f128_ps(first, second, 0x20);
    const __m256 t1 = _mm256_permute2f128_ps(first, second, 0x31);
    const __m256 w = _mm256_permutevar8x32_ps(
        weights, _mm256_setr_epi32(k, k, k, k, k + 1, k + 1, k + 1, k + 1));
    return levelsOfMix(t0, t1, w);
}

// resampleStore's four-column steps eight columns at a time where the processor has eight-lane
// registers but not sixteen: the same levels and saturation with a quarter of the shuffles.
// Returns the first column left.
template <class Reads>
__attribute__((target("avx2"), always_inline)) inline int resampleStoreEight(
    int x, int end, const ColumnTables& c, const Reads& texels, std::uint8_t* __restrict out) {
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    const __m256i one = _mm256_set1_epi32(1);
    for (; x + 8 <= end; x += 8) {
        // Mostly each column's right texel is the one after its left: not where the source's
        // edge holds both.
        const __m256i left = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(c.column0 + x));
        const __m256i right = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(c.column1 + x));
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(right, _mm256_add_epi32(left, one))) == -1) {
            const __m256 weights = _mm256_loadu_ps(c.weight + x);
            const __m256i pairs01 = levelsOfTwoNeighbourColumns(x, 0, c, texels, weights);
            const __m256i pairs23 = levelsOfTwoNeighbourColumns(x, 2, c, texels, weights);
            const __m256i pairs45 = levelsOfTwoNeighbourColumns(x, 4, c, texels, weights);
            const __m256i pairs67 = levelsOfTwoNeighbourColumns(x, 6, c, texels, weights);
            const __m256i bytes = _mm256_packus_epi16(_mm256_packs_epi32(pairs01, pairs23),
                                                      _mm256_packs_epi32(pairs45, pairs67));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x * 4),
                                _mm256_permutevar8x32_epi32(bytes, order));
            continue;
        }
        // Halves hold columns (0, 1), (2, 3), (4, 5), (6, 7); the packs interleave them by
        // halves, the permutation puts them back in order.
        const __m256i pairs01 = levelsOfTwoColumns(x, c, texels);
        const __m256i pairs23 = levelsOfTwoColumns(x + 2, c, texels);
        const __m256i pairs45 = levelsOfTwoColumns(x + 4, c, texels);
        const __m256i pairs67 = levelsOfTwoColumns(x + 6, c, texels);
        const __m256i bytes = _mm256_packus_epi16(_mm256_packs_epi32(pairs01, pairs23),
                                                  _mm256_packs_epi32(pairs45, pairs67));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x * 4),
                            _mm256_permutevar8x32_epi32(bytes, order));
    }
    return x;
}

__attribute__((target("avx2"))) int resampleStoreEightBlended(int x, int end, const ColumnTables& c,
                                                              const float* __restrict texels,
                                                              std::uint8_t* __restrict out) {
    return resampleStoreEight(x, end, c, BlendedTexelReads{texels}, out);
}

#endif

VEXELO_ROW_LOOPS void resampleStore(int first, int end, const ColumnTables& c,
                                    const float* __restrict texels, std::uint8_t* __restrict out) {
    int x = first;
    for (; x < end && x % 4 != 0; ++x) resampleStoreColumn(x, c, texels, out);
#if defined(VEXELO_WIDE_LANES)
    if (eightLanesOnly()) x = resampleStoreEightBlended(x, end, c, texels, out);
#endif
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
// resampleStore where the processor has eight float lanes but not sixteen, from the two source
// rows: the eight-column steps blend as they read. The columns before and after them take the
// blend of just their own texels.
__attribute__((target("avx2"))) void resampleStoreBlendingEight(int first, int end,
                                                                const ColumnTables& tables,
                                                                const SourceRows& rows,
                                                                float* __restrict mid,
                                                                std::uint8_t* __restrict out) {
    const ColumnTables c = tables;
    auto blendedSpan = [&](int from, int to) {
        if (from >= to) return;
        blendTexelRows(rows.r0, rows.r1, rows.w0, rows.w1, c.column0[from] * 4,
                       (c.column1[to - 1] + 1) * 4, mid);
        resampleStore(from, to, c, mid, out);
    };
    const int head = std::min(end, (first + 3) / 4 * 4);
    blendedSpan(first, head);
    const BlendingTexelReads reads{rows.r0, rows.r1, _mm256_set1_ps(rows.w0),
                                   _mm256_set1_ps(rows.w1)};
    blendedSpan(resampleStoreEight(head, end, c, reads, out), end);
}
#endif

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

// Whether any of values[4·first], values[4·(first + 1)], … before values[4·end] is below the
// limit. An OR of comparisons vectorises, where a running minimum waits on each value in turn.
VEXELO_ROW_LOOPS bool anyBelowEvery4th(const float* __restrict values, int first, int end,
                                       float limit) {
    int below = 0;
    for (int i = first; i < end; ++i) below |= values[i * 4] < limit ? 1 : 0;
    return below != 0;
}

// The content's source rows in 16-bit fixed point: twice the lanes of floats per instruction and
// half the bytes per row. Each source row is sharpened as levels, resampled across the output
// columns once (kept while the output rows beside it read it), and each output row is the
// vertical mix of two such rows. Sharpening and both resamplings are linear and the clamps come
// last, so this is the float rows' arithmetic in another order, rounded to a level in
// 1 / (255 · 2^levelShift) at each step.

// Whether the processor runs the eight-lane integer steps.
bool fixedEightLanes() {
#if defined(VEXELO_WIDE_LANES)
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
#else
    return false;
#endif
}

// (a · b + 2^14) >> 15: the processor's rounded high product of 16-bit lanes.
inline int roundedHighProduct(int a, int b) {
    return (a * b + 16384) >> 15;
}

// The finest units in which every sharpened level, and the difference of any two, fit 16 bits:
// sharpened levels lie within −255k … 255(1 + k), give or take the roundings the margin leaves
// room for.
int fixedLevelShift(float k) {
    const float span = 255.0f * (1.0f + 2.0f * k);
    int shift = 7;
    while (shift > 0 && span * static_cast<float>(1 << shift) > 32700.0f) --shift;
    return shift;
}

// Texels [first, end) of a row as levels: c · 2^shift for every channel.
void plainLevels(const std::uint8_t* __restrict bytes, int first, int end, int shift,
                 std::int16_t* __restrict out) {
    for (int j = first * 4; j < end * 4; ++j) out[j] = static_cast<std::int16_t>(bytes[j] << shift);
}

// One channel of sharpenedLevels: c · 2^shift + k/4 · (4c − its four neighbours) · 2^shift, the
// product rounded as the processor's; `factor` is k · 2^shift · 256 (0 for alpha).
inline std::int16_t sharpenedLevel(const std::uint8_t* centre, const std::uint8_t* above,
                                   const std::uint8_t* below, int j, int shift, int factor) {
    const int c = centre[j];
    const int detail = 4 * c - (centre[j - 4] + centre[j + 4] + above[j] + below[j]);
    return static_cast<std::int16_t>((c << shift) + roundedHighProduct(detail * 32, factor));
}

#if defined(VEXELO_WIDE_LANES)
// Sixteen bytes as 16-bit lanes.
__attribute__((target("avx2"), always_inline)) inline __m256i widened(const std::uint8_t* p) {
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

__attribute__((target("avx2"))) int sharpenedLevelsEight(const std::uint8_t* __restrict centre,
                                                         const std::uint8_t* __restrict above,
                                                         const std::uint8_t* __restrict below,
                                                         int j, int endJ, int shift, int factor,
                                                         std::int16_t* __restrict out) {
    const short f = static_cast<short>(factor);
    const __m256i factors = _mm256_setr_epi16(f, f, f, 0, f, f, f, 0, f, f, f, 0, f, f, f, 0);
    const __m128i count = _mm_cvtsi32_si128(shift);
    for (; j + 16 <= endJ; j += 16) {
        const __m256i c = widened(centre + j);
        const __m256i around =
            _mm256_add_epi16(_mm256_add_epi16(widened(centre + j - 4), widened(centre + j + 4)),
                             _mm256_add_epi16(widened(above + j), widened(below + j)));
        const __m256i detail =
            _mm256_slli_epi16(_mm256_sub_epi16(_mm256_slli_epi16(c, 2), around), 5);
        const __m256i v =
            _mm256_add_epi16(_mm256_sll_epi16(c, count), _mm256_mulhrs_epi16(detail, factors));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + j), v);
    }
    return j;
}
#endif

// Texels [first, end) sharpened as levels; their outer neighbours must exist.
void sharpenedLevels(const std::uint8_t* __restrict centre, const std::uint8_t* __restrict above,
                     const std::uint8_t* __restrict below, int first, int end, int shift,
                     int factor, std::int16_t* __restrict out) {
    int j = first * 4;
#if defined(VEXELO_WIDE_LANES)
    if (fixedEightLanes())
        j = sharpenedLevelsEight(centre, above, below, j, end * 4, shift, factor, out);
#endif
    for (; j < end * 4; ++j)
        out[j] = sharpenedLevel(centre, above, below, j, shift, j % 4 == 3 ? 0 : factor);
}

// Where output column x's levels lie in a resampled row: each run of eight columns from a multiple
// of eight holds them in the order 0, 1, 4, 5, 2, 3, 6, 7, the order in which the eight-lane
// steps make them and in which they narrow them to bytes, so that neither reorders them.
inline int levelSlot(int x) {
    return (x & ~7) | (x & 1) | (x & 2) << 1 | (x & 4) >> 1;
}

// One output column of resampleLevels: its pair of texels mixed by the pair's weights, rounded.
inline void resampleLevelColumn(int x, const std::int32_t* start, const std::int32_t* weights,
                                const std::int16_t* __restrict texels,
                                std::int16_t* __restrict out) {
    const std::int16_t* t = texels + start[x] * 4;
    const int w0 = static_cast<std::int16_t>(weights[x] & 0xffff);
    const int w1 = weights[x] >> 16;
    for (int k = 0; k < 4; ++k)
        out[levelSlot(x) * 4 + k] =
            static_cast<std::int16_t>((t[k] * w0 + t[k + 4] * w1 + 8192) >> 14);
}

#if defined(VEXELO_WIDE_LANES)
// Columns x + k and x + k + 4 in the halves of a register, as resampleLevelColumn makes them but
// not yet narrowed: the pair's texels are put side by side channel by channel, so that one
// multiply-add of 16-bit lanes mixes them.
template <int k>
__attribute__((target("avx2"), always_inline)) inline __m256i levelPairsApart(
    int x, const std::int32_t* start, __m256i weights, const std::int16_t* texels) {
    const __m256i pairs =
        _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(texels + start[x + k + 4] * 4),
                            reinterpret_cast<const __m128i*>(texels + start[x + k] * 4));
    const __m256i order = _mm256_setr_epi8(0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15, 0,
                                           1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15);
    const __m256i w = _mm256_shuffle_epi32(weights, k * 0x55);
    const __m256i mixed = _mm256_madd_epi16(_mm256_shuffle_epi8(pairs, order), w);
    return _mm256_srai_epi32(_mm256_add_epi32(mixed, _mm256_set1_epi32(8192)), 14);
}

__attribute__((target("avx2"))) int resampleLevelsEight(int x, int end, const std::int32_t* start,
                                                        const std::int32_t* weightTable,
                                                        const std::int16_t* __restrict texels,
                                                        std::int16_t* __restrict out) {
    for (; x + 8 <= end; x += 8) {
        const __m256i weights =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weightTable + x));
        // Halves: columns (0, 1) and (4, 5), then (2, 3) and (6, 7): levelSlot's order.
        const __m256i first = _mm256_packs_epi32(levelPairsApart<0>(x, start, weights, texels),
                                                 levelPairsApart<1>(x, start, weights, texels));
        const __m256i second = _mm256_packs_epi32(levelPairsApart<2>(x, start, weights, texels),
                                                  levelPairsApart<3>(x, start, weights, texels));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x * 4), first);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x * 4 + 16), second);
    }
    return x;
}
#endif

// Output columns [first, end) of one source row's levels, at their levelSlot.
void resampleLevels(int first, int end, const std::int32_t* start, const std::int32_t* weights,
                    const std::int16_t* __restrict texels, std::int16_t* __restrict out) {
    int x = first;
    for (; x < end && x % 8 != 0; ++x) resampleLevelColumn(x, start, weights, texels, out);
#if defined(VEXELO_WIDE_LANES)
    if (fixedEightLanes()) x = resampleLevelsEight(x, end, start, weights, texels, out);
#endif
    for (; x < end; ++x) resampleLevelColumn(x, start, weights, texels, out);
}

// Level j of the vertical mix of two resampled rows.
inline int mixedLevel(const SourceRows& rows, int j) {
    return rows.h0[j] + roundedHighProduct(rows.h1[j] - rows.h0[j], rows.v1);
}

// One column of storeLevels.
inline void storeLevelColumn(const SourceRows& rows, int x, std::uint8_t* out) {
    const int half = (1 << rows.levelShift) >> 1;
    const int j = levelSlot(x) * 4;
    const int alpha = mixedLevel(rows, j + 3);
    for (int k = 0; k < 4; ++k) {
        const int v = std::min(mixedLevel(rows, j + k), alpha);
        out[k] = static_cast<std::uint8_t>(std::clamp((v + half) >> rows.levelShift, 0, 255));
    }
}

#if defined(VEXELO_WIDE_LANES)
// Four columns' sixteen levels of the vertical mix.
__attribute__((target("avx2"), always_inline)) inline __m256i mixedLevels(const std::int16_t* h0,
                                                                          const std::int16_t* h1,
                                                                          __m256i v1) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(h0));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(h1));
    return _mm256_add_epi16(a, _mm256_mulhrs_epi16(_mm256_sub_epi16(b, a), v1));
}

// Four columns of storeLevels, rounded to byte levels. Where both rows are opaque, alpha is 255
// exactly and holding the colours within it is the bytes' own saturation.
template <bool opaque>
__attribute__((target("avx2"), always_inline)) inline __m256i storedLevels(const std::int16_t* h0,
                                                                           const std::int16_t* h1,
                                                                           __m256i v1, __m256i half,
                                                                           __m128i count) {
    __m256i v = mixedLevels(h0, h1, v1);
    if (!opaque) {
        const __m256i alphas =
            _mm256_setr_epi8(6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15, 6, 7, 6, 7, 6,
                             7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15);
        v = _mm256_min_epi16(v, _mm256_shuffle_epi8(v, alphas));
    }
    return _mm256_sra_epi16(_mm256_add_epi16(v, half), count);
}

template <bool opaque>
__attribute__((target("avx2"))) int storeLevelsEight(const SourceRows& rows, int x, int end,
                                                     std::uint8_t* __restrict out) {
    const __m256i v1 = _mm256_set1_epi16(static_cast<short>(rows.v1));
    const __m256i half = _mm256_set1_epi16(static_cast<short>((1 << rows.levelShift) >> 1));
    const __m128i count = _mm_cvtsi32_si128(rows.levelShift);
    const std::int16_t* h0 = rows.h0;
    const std::int16_t* h1 = rows.h1;
    for (; x + 8 <= end; x += 8) {
        const __m256i low = storedLevels<opaque>(h0 + x * 4, h1 + x * 4, v1, half, count);
        const __m256i high =
            storedLevels<opaque>(h0 + x * 4 + 16, h1 + x * 4 + 16, v1, half, count);
        // From levelSlot's order the narrowing leaves the columns in theirs.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x * 4),
                            _mm256_packus_epi16(low, high));
    }
    return x;
}
#endif

#if defined(VEXELO_WIDE_LANES) && defined(VEXELO_ENCODER_EIGHT_LANES)
// storeLevelsEight's bytes of columns x … x + 7, in a register.
template <bool opaque>
__attribute__((target("avx2"), always_inline)) inline __m256i storedBytesEight(
    const SourceRows& rows, int x, __m256i v1, __m256i half, __m128i count) {
    return _mm256_packus_epi16(
        storedLevels<opaque>(rows.h0 + x * 4, rows.h1 + x * 4, v1, half, count),
        storedLevels<opaque>(rows.h0 + x * 4 + 16, rows.h1 + x * 4 + 16, v1, half, count));
}

// storeLevelsEight's bytes sixteen columns at a time, written into the encoder's row instead of
// the output's. Returns the first column left.
template <bool opaque>
__attribute__((target("avx2"))) int storeLevelsToEncoderEight(const SourceRows& rows, int x,
                                                              int end,
                                                              const EncoderRowTarget& encoder) {
    const __m256i v1 = _mm256_set1_epi16(static_cast<short>(rows.v1));
    const __m256i half = _mm256_set1_epi16(static_cast<short>((1 << rows.levelShift) >> 1));
    const __m128i count = _mm_cvtsi32_si128(rows.levelShift);
    for (; x + 16 <= end; x += 16)
        encoder_lanes::writeSixteen(storedBytesEight<opaque>(rows, x, v1, half, count),
                                    storedBytesEight<opaque>(rows, x + 8, v1, half, count),
                                    encoder.luma + x,
                                    encoder.chroma ? encoder.chroma + x : nullptr);
    return x;
}
#endif

// Output columns [first, end) as bytes of the row at `out`: colours held within alpha and
// 0 … 255, as the float rows' store holds them.
void storeLevels(const SourceRows& rows, int first, int end, std::uint8_t* out) {
    int x = first;
    for (; x < end && x % 8 != 0; ++x) storeLevelColumn(rows, x, out + x * 4);
#if defined(VEXELO_WIDE_LANES)
    if (fixedEightLanes()) {
        x = rows.opaque ? storeLevelsEight<true>(rows, x, end, out)
                        : storeLevelsEight<false>(rows, x, end, out);
    }
#endif
    for (; x < end; ++x) storeLevelColumn(rows, x, out + x * 4);
}

// One column of levelsIntoPlanes.
inline void levelColumnIntoPlanes(const SourceRows& rows, int x, float unit, float* __restrict sr,
                                  float* __restrict sg, float* __restrict sb,
                                  float* __restrict sa) {
    auto level = [&](int k) {
        return static_cast<float>(mixedLevel(rows, levelSlot(x) * 4 + k)) * unit;
    };
    const float alpha = level(3);
    sa[x] = alpha;
    sb[x] = laneClamp(level(0), 0.0f, alpha);
    sg[x] = laneClamp(level(1), 0.0f, alpha);
    sr[x] = laneClamp(level(2), 0.0f, alpha);
}

#if defined(VEXELO_WIDE_LANES)
// Eight levels of one channel as floats 0 … 1 (unscaled levels times `unit`).
__attribute__((target("avx2"), always_inline)) inline __m256 levelFloats(__m128i levels,
                                                                         __m256 unit) {
    return _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(levels)), unit);
}

// A colour held within alpha and 0.
__attribute__((target("avx2"), always_inline)) inline __m256 heldWithin(__m256 alpha, __m256 v) {
    return _mm256_max_ps(_mm256_min_ps(v, alpha), _mm256_setzero_ps());
}

__attribute__((target("avx2"))) int levelsIntoPlanesEight(const SourceRows& rows, int x, int end,
                                                          float unitScale, float* __restrict sr,
                                                          float* __restrict sg,
                                                          float* __restrict sb,
                                                          float* __restrict sa) {
    const __m256i v1 = _mm256_set1_epi16(static_cast<short>(rows.v1));
    const __m256 unit = _mm256_set1_ps(unitScale);
    // Within each half: b, g, r and a of its two columns side by side.
    const __m256i byChannel =
        _mm256_setr_epi8(0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15, 0, 1, 8, 9, 2, 3, 10,
                         11, 4, 5, 12, 13, 6, 7, 14, 15);
    for (; x + 8 <= end; x += 8) {
        // Halves (levelSlot's order): columns (0, 1), (4, 5); then (2, 3), (6, 7).
        const __m256i low =
            _mm256_shuffle_epi8(mixedLevels(rows.h0 + x * 4, rows.h1 + x * 4, v1), byChannel);
        const __m256i high = _mm256_shuffle_epi8(
            mixedLevels(rows.h0 + x * 4 + 16, rows.h1 + x * 4 + 16, v1), byChannel);
        // b then g of columns 0 … 7, and r then a.
        const __m256i blueGreen =
            _mm256_permute4x64_epi64(_mm256_unpacklo_epi32(low, high), _MM_SHUFFLE(3, 1, 2, 0));
        const __m256i redAlpha =
            _mm256_permute4x64_epi64(_mm256_unpackhi_epi32(low, high), _MM_SHUFFLE(3, 1, 2, 0));
        const __m256 alpha = levelFloats(_mm256_extracti128_si256(redAlpha, 1), unit);
        _mm256_storeu_ps(sa + x, alpha);
        _mm256_storeu_ps(sb + x,
                         heldWithin(alpha, levelFloats(_mm256_castsi256_si128(blueGreen), unit)));
        _mm256_storeu_ps(
            sg + x, heldWithin(alpha, levelFloats(_mm256_extracti128_si256(blueGreen, 1), unit)));
        _mm256_storeu_ps(sr + x,
                         heldWithin(alpha, levelFloats(_mm256_castsi256_si128(redAlpha), unit)));
    }
    return x;
}
#endif

// Output columns [first, end) into the planar float rows, as resampleColumns leaves them.
void levelsIntoPlanes(const SourceRows& rows, int first, int end, float* __restrict sr,
                      float* __restrict sg, float* __restrict sb, float* __restrict sa) {
    // Exact: a power of two, then the byte levels' own factor.
    const float unit = 1.0f / static_cast<float>(1 << rows.levelShift) * inv255;
    int x = first;
    for (; x < end && x % 8 != 0; ++x) levelColumnIntoPlanes(rows, x, unit, sr, sg, sb, sa);
#if defined(VEXELO_WIDE_LANES)
    if (fixedEightLanes()) x = levelsIntoPlanesEight(rows, x, end, unit, sr, sg, sb, sa);
#endif
    for (; x < end; ++x) levelColumnIntoPlanes(rows, x, unit, sr, sg, sb, sa);
}

// The frame's pair tables and units in the thread's fixed rows, for output columns [first, end).
void prepareFixedRows(const ZoomCompositeSetup& s, int first, int end, KernelFixedRows& f) {
    f.frame = s.frameID;
    const float k = s.sharpen > 0 ? s.sharpen : 0.0f;
    f.levelShift = fixedLevelShift(k);
    f.sharpenFactor =
        static_cast<std::int16_t>(std::lround(k * static_cast<float>(1 << f.levelShift) * 256.0f));
    const std::size_t n = static_cast<std::size_t>(s.width);
    if (f.pairStart.size() < n) {
        f.pairStart.resize(n);
        f.pairWeights.resize(n);
    }
    const int maxX = s.source.width - 1;
    for (int x = first; x < end; ++x) {
        const int c0 = s.sourceColumn0[x];
        int p = c0, w1 = 0;
        if (s.sourceColumn1[x] == c0 + 1) {
            w1 = std::clamp(static_cast<int>(std::lround(s.sourceColumnWeight[x] * 16384.0f)), 0,
                            16384);
        } else {
            // Both texels are the clamped edge one: a pair that takes all of it.
            p = std::min(c0, maxX - 1);
            w1 = c0 > p ? 16384 : 0;
        }
        f.pairStart[static_cast<std::size_t>(x)] = p;
        f.pairWeights[static_cast<std::size_t>(x)] = static_cast<std::int32_t>(
            static_cast<std::uint32_t>(16384 - w1) | static_cast<std::uint32_t>(w1) << 16);
    }
}

// Source row y (beyond the frame, its edge row, sharpened as sharpenedSourceRow does it) over
// texels [lo, hi], resampled across output columns [first, end).
const KernelFixedRows::Entry& fixedSourceRow(const ZoomCompositeSetup& s, int y, int lo, int hi,
                                             bool sharpen, int first, int end,
                                             KernelRowScratch& row) {
    KernelFixedRows& f = row.fixedRows;
    ++f.uses;
    KernelFixedRows::Entry* oldest = &f.entries[0];
    for (KernelFixedRows::Entry& e : f.entries) {
        if (e.frame == s.frameID && e.y == y) {
            e.lastUse = f.uses;
            return e;
        }
        if (e.lastUse < oldest->lastUse) oldest = &e;
    }
    const TextureView& t = s.source;
    const std::size_t texelLevels = (static_cast<std::size_t>(t.width) + 2) * 4;
    if (f.texels.size() < texelLevels) f.texels.resize(texelLevels);
    // Whole runs of eight columns, as levelSlot places them.
    const std::size_t columnLevels = static_cast<std::size_t>(s.width + 7) / 8 * 8 * 4;
    if (oldest->columns.size() < columnLevels) oldest->columns.resize(columnLevels);
    auto bytes = [&](int yy) {
        return sourceRowBytes(t, s.frameID, std::clamp(yy, 0, t.height - 1), lo, hi + 1);
    };
    const std::uint8_t* centre = bytes(y);
    std::int16_t* levels = f.texels.data();
    if (sharpen) {
        const std::uint8_t* above = bytes(y - 1);
        const std::uint8_t* below = bytes(y + 1);
        sharpenedLevels(centre, above, below, lo + 1, hi, f.levelShift, f.sharpenFactor, levels);
        plainLevels(centre, lo, lo + 1, f.levelShift, levels);
        plainLevels(centre, hi, hi + 1, f.levelShift, levels);
    } else {
        plainLevels(centre, lo, hi + 1, f.levelShift, levels);
    }
    resampleLevels(first, end, f.pairStart.data(), f.pairWeights.data(), levels,
                   oldest->columns.data());
    oldest->frame = s.frameID;
    oldest->y = y;
    oldest->lastUse = f.uses;
    // A decoded picture converts to opaque pixels.
    oldest->opaque = t.planar != nullptr || allOpaque(centre, lo, hi + 1);
    return *oldest;
}

}  // namespace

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
    if (s.fixedPointContent && t.width >= 2) {
        KernelFixedRows& f = row.fixedRows;
        if (f.frame != s.frameID) prepareFixedRows(s, first, end, f);
        const KernelFixedRows::Entry& e0 =
            fixedSourceRow(s, base, lo, hi, sharpen, first, end, row);
        const KernelFixedRows::Entry& e1 =
            fixedSourceRow(s, base + 1, lo, hi, sharpen, first, end, row);
        SourceRows rows;
        rows.opaque = e0.opaque && e1.opaque;
        rows.h0 = e0.columns.data();
        rows.h1 = e1.columns.data();
        rows.v1 = std::clamp(static_cast<int>(std::lround(w1 * 32768.0f)), 0, 32767);
        rows.levelShift = f.levelShift;
        return rows;
    }
    const KernelSourceRowCache::Entry& e0 =
        sharpen ? sharpenedSourceRow(s, base, lo, hi, row)
                : cachedSourceRow(s, base, lo, hi + 1, row.sourceCache);
    const KernelSourceRowCache::Entry& e1 =
        sharpen ? sharpenedSourceRow(s, base + 1, lo, hi, row)
                : cachedSourceRow(s, base + 1, lo, hi + 1, row.sourceCache);
    return {e0.texels.data(), e1.texels.data(), w0, w1, e0.opaque && e1.opaque};
}

void resampleIntoRow(const ZoomCompositeSetup& s, const SourceRows& rows, int first, int end,
                     KernelRowScratch& row) {
    if (first >= end) return;
    if (rows.h0 != nullptr) {
        levelsIntoPlanes(rows, first, end, row.r.data(), row.g.data(), row.b.data(), row.a.data());
        return;
    }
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

RowSpan resampleStoreSpan(const ZoomCompositeSetup& s, const SourceRows& rows, int first, int end,
                          std::uint8_t* out, KernelRowScratch& row,
                          const EncoderRowTarget* encoder) {
    if (rows.h0 != nullptr) {
#if defined(VEXELO_WIDE_LANES) && defined(VEXELO_ENCODER_EIGHT_LANES)
        // From a multiple of eight, where storeLevelsEight's columns start, and so on a pair.
        const int from = (first + 7) & ~7;
        if (encoder && fixedEightLanes() && from + 16 <= end) {
            storeLevels(rows, first, from, out);
            const int to = rows.opaque
                               ? storeLevelsToEncoderEight<true>(rows, from, end, *encoder)
                               : storeLevelsToEncoderEight<false>(rows, from, end, *encoder);
            storeLevels(rows, to, end, out);
            return {from, to};
        }
#endif
        storeLevels(rows, first, end, out);
        return {};
    }
    const ColumnTables& c = s.columnTables;
#if defined(VEXELO_WIDE_LANES)
    // The group tables are made only where the wide build runs.
    if (c.groupWindow != nullptr) {
        resampleStoreWide(first, end, c, rows, row.source.blended.data(), out);
        return {};
    }
    if (eightLanesOnly()) {
        resampleStoreBlendingEight(first, end, c, rows, row.source.blended.data(), out);
        return {};
    }
#endif
    resampleStore(first, end, c, blendedTexels(rows, c.column0[first], c.column1[end - 1] + 1, row),
                  out);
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
    if (rows.h0 != nullptr) {
        // The fixed-point rows are already resampled: their columns are tested.
        const int limit = 509 << rows.levelShift;
        for (int x = first; x < end; ++x)
            if (2 * mixedLevel(rows, levelSlot(x) * 4 + 3) < limit) return {};
        return {first, end};
    }
    const int lo = s.sourceColumn0[first];
    const int hi = s.sourceColumn1[end - 1];
    const float* texels = blendedTexels(rows, lo, hi + 1, row);
    if (anyBelowEvery4th(texels + 3, lo, hi + 1, 254.5f / 255.0f)) return {};
    return {first, end};
}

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

void setSourceAside(int first, int end, KernelRowScratch& row) {
    if (first >= end) return;
    std::copy(row.r.data() + first, row.r.data() + end, row.sr.data() + first);
    std::copy(row.g.data() + first, row.g.data() + end, row.sg.data() + first);
    std::copy(row.b.data() + first, row.b.data() + end, row.sb.data() + first);
    std::copy(row.a.data() + first, row.a.data() + end, row.sa.data() + first);
}

}  // namespace vexelo::compositor_kernels
