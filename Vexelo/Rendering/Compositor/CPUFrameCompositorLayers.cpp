#include "Vexelo/Rendering/Compositor/CPUFrameCompositorRows.h"

// The layers above the content, row by row: the pointer with its ring, the overlay and the
// webcam with its border and shadow.

namespace vexelo::compositor_kernels {

namespace {

void ringOver(KernelRowScratch& row, int x, KernelColor color, float coverage) {
    if (coverage <= 0) return;
    const KernelColor c = scaledColor(color, coverage);
    const float k = 1.0f - c.a;
    row.r[x] = c.r + row.r[x] * k;
    row.g[x] = c.g + row.g[x] * k;
    row.b[x] = c.b + row.b[x] * k;
    row.a[x] = c.a + row.a[x] * k;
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

// The columns of the row at py that the webcam's picture and border reach.
RowSpan webcamPictureSpan(const ZoomCompositeSetup& s, float py) {
    const float halfW = s.camW * 0.5f;
    const float halfH = s.camH * 0.5f;
    return roundedRectRowSpan(py, s.camX + halfW, s.camY + halfH, halfW, halfH, s.camRadius, 0.5f);
}

// The columns of the row at py where the webcam's picture, border or shadow reaches, within its
// frame and reach; elsewhere its layer is clear and blending it would change nothing.
RowSpan webcamRowColumns(const ZoomCompositeSetup& s, float py) {
    const float pad = webcamReach(s);
    const float halfW = s.camW * 0.5f;
    const float halfH = s.camH * 0.5f;
    RowSpan reached = webcamPictureSpan(s, py);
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
    return {std::max({0, static_cast<int>(std::floor(s.camX - pad)), reached.first}),
            std::min({s.width, static_cast<int>(std::ceil(s.camX + s.camW + pad)), reached.end})};
}

// The camera picture's two rows read at py, as the first and the weight of the second.
struct CameraRowPosition {
    int base = 0;
    float fy = 0;
};

CameraRowPosition cameraRowPosition(const ZoomCompositeSetup& s, float py) {
    const float visibleH = 1.0f - s.cropT - s.cropB;
    const float v = s.cropT + (py - s.camY) / s.camH * visibleH;
    const float sy = v * static_cast<float>(s.webcam.height) - 0.5f;
    const float fy0 = std::floor(sy);
    return {static_cast<int>(fy0), sy - fy0};
}

// The columns of the row at py where webcamRow samples the picture.
RowSpan webcamPictureColumns(const ZoomCompositeSetup& s, float py) {
    const RowSpan drawn = webcamRowColumns(s, py);
    const RowSpan covered = webcamPictureSpan(s, py);
    return {std::max({drawn.first, s.camColumnBase, covered.first}),
            std::min({drawn.end, s.camColumnBase + s.camColumnCount, covered.end})};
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

}  // namespace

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
            if (s.camAlphaShadow) {
                mark(s.camX - pad - 1, s.camX + s.camW + pad + 1);
            } else {
                // Only the columns webcamRow draws on: beside a round picture's top and bottom
                // rows the content stays on the direct path.
                const RowSpan drawn = webcamRowColumns(s, py);
                if (drawn.first < drawn.end) {
                    mark(static_cast<float>(drawn.first - 1), static_cast<float>(drawn.end + 1));
                }
            }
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

void webcamRow(const ZoomCompositeSetup& s, int y, KernelRowScratch& row) {
    if (s.camAlphaShadow) {
        webcamRowGeneral(s, y, row);
        return;
    }
    const float py = static_cast<float>(y) + 0.5f;
    const float pad = webcamReach(s);
    if (py < s.camY - pad || py > s.camY + s.camH + pad) return;
    const RowSpan drawn = webcamRowColumns(s, py);
    const int x0 = drawn.first;
    const int x1 = drawn.end;
    if (x0 >= x1) return;
    // Where the opaque picture covers the pixel whole, with no border, the blend gives the
    // picture's own colour to the bit: it is resampled straight into the row there, without its
    // mask and blend.
    const RowSpan hidden = webcamHiddenSpan(s, y);
    const int h0 = hidden.first < hidden.end ? std::clamp(hidden.first, x0, x1) : x1;
    const int h1 = hidden.first < hidden.end ? std::clamp(hidden.end, h0, x1) : x1;
    for (RowSpan part : {RowSpan{x0, h0}, RowSpan{h1, x1}}) {
        if (part.first >= part.end) continue;
        webcamMaskRow(s, py, part.first, part.end, row);
        // The camera picture for the rectangle's columns; nothing elsewhere.
        for (float* plane : {row.sr.data(), row.sg.data(), row.sb.data(), row.sa.data()})
            std::fill(plane + part.first, plane + part.end, 0.0f);
    }
    const RowSpan picture = webcamPictureColumns(s, py);
    const int first = picture.first;
    const int end = picture.end;
    if (py >= s.camY && py < s.camY + s.camH && first < end) {
        const TextureView& t = s.webcam;
        const CameraRowPosition at = cameraRowPosition(s, py);
        const float fy = at.fy;
        const int base = at.base;
        auto cameraRow = [&](int yy) {
            return t.data + static_cast<std::size_t>(std::clamp(yy, 0, t.height - 1)) * t.stride;
        };
        row.ensureCamera(t.width);
        const int k0 = first - s.camColumnBase;
        const int lo = s.camColumn0[k0];
        const int hi = s.camColumn1[end - 1 - s.camColumnBase];
        blendByteRows(cameraRow(base), cameraRow(base + 1), (1.0f - fy) * inv255, fy * inv255, lo,
                      hi + 1, row.cameraTexels.data());
        const auto resample = [&](int from, int to, float* r, float* g, float* b, float* a) {
            if (from >= to) return;
            const int k = from - s.camColumnBase;
            resampleCameraColumns(from, to, s.camColumn0 + k, s.camColumn1 + k,
                                  s.camColumnWeight + k, row.cameraTexels.data(), r, g, b, a);
        };
        // The hidden span lies within the picture's columns.
        const int pictureH0 = std::clamp(h0, first, end);
        const int pictureH1 = std::clamp(h1, pictureH0, end);
        resample(first, pictureH0, row.sr.data(), row.sg.data(), row.sb.data(), row.sa.data());
        resample(pictureH0, pictureH1, row.r.data(), row.g.data(), row.b.data(), row.a.data());
        resample(pictureH1, end, row.sr.data(), row.sg.data(), row.sb.data(), row.sa.data());
    }
    if (x0 < h0) webcamCompositeRow(s, x0, h0, row);
    if (h1 < x1) webcamCompositeRow(s, h1, x1, row);
}

RowSpan webcamHiddenSpan(const ZoomCompositeSetup& s, int y) {
    if (!s.webcamOn || !s.camOpaque || s.camAlphaShadow || s.camOpacity != 1.0f) return {};
    const float py = static_cast<float>(y) + 0.5f;
    if (!(py >= s.camY && py < s.camY + s.camH)) return {};
    // The picture's alpha on this row, blended from opaque texels as webcamRow blends them: a
    // sum that misses 1 by a rounding leaves a trace of what lies beneath.
    const CameraRowPosition at = cameraRowPosition(s, py);
    const std::uint8_t opaque[4] = {255, 255, 255, 255};
    float alpha[4];
    blendByteRows(opaque, opaque, (1.0f - at.fy) * inv255, at.fy * inv255, 0, 1, alpha);
    if (alpha[3] != 1.0f) return {};
    // Pixel centres at least a pixel further in than the border and the edge's half-covered
    // pixel: their coverage is 1 and their border 0 whatever the rounding of their distance.
    const double inset = std::max(static_cast<double>(s.camStrokeWidth), 0.0) + 1.5;
    const double halfW = s.camW * 0.5 - inset;
    const double halfH = s.camH * 0.5 - inset;
    const double dy = std::fabs(static_cast<double>(py) - (s.camY + s.camH * 0.5));
    if (!(halfW > 0) || !(halfH > 0) || dy > halfH) return {};
    // A rounded rectangle moved in by the inset is one with its radius less the inset.
    const double radius = std::max(static_cast<double>(s.camRadius) - inset, 0.0);
    const double qy = dy - (halfH - radius);
    const double halfSpan =
        qy <= 0 ? halfW : halfW - radius + std::sqrt(std::max(radius * radius - qy * qy, 0.0));
    const double cx = s.camX + s.camW * 0.5;
    constexpr double margin = 1;
    const RowSpan picture = webcamPictureColumns(s, py);
    const int first =
        std::max({static_cast<int>(std::ceil(cx - halfSpan + margin - 0.5)), picture.first, 0});
    const int end = std::min(
        {static_cast<int>(std::floor(cx + halfSpan - margin - 0.5)) + 1, picture.end, s.width});
    if (first >= end) return {};
    return {first, end};
}

}  // namespace vexelo::compositor_kernels
