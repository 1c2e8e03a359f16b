/*
 * Renders a band of output rows by inverse mapping: for each pixel centre, the case picked by
 * s.kind works out where in the source frames to sample and blends what it finds there.
 * fullFrameBand collects the colours of one row in the scratch channels and hands the full row to
 * storeSpan before it starts the next. Positions stay in pixels until the sample, where division
 * by the frame size normalizes them. The setup is only read and no pixel uses another's result, so
 * the way rows are split into bands does not change the picture.
 */
#include "Vexelo/Rendering/Compositor/CPUFrameCompositorRows.h"

// The blend of a whole-frame transition from its outgoing, incoming and plain frames.

namespace vexelo::compositor_kernels {

namespace {

KernelColor fullFramePixel(const FullFrameSetup& s, float px, float py) {
    const float W = static_cast<float>(s.width);
    const float H = static_cast<float>(s.height);
    const float e = s.eased;
    const float cx = s.cardX + s.cardW * 0.5f;
    const float cy = s.cardY + s.cardH * 0.5f;
    switch (s.kind) {
        case 6: {  // flip: the content card turns about its centre line over the plain frame
            const bool horizontal = s.direction.x != 0;
            // Runs from 1 through 0 at e = 0.5 to -1. The absolute value below keeps the incoming
            // face from being mirrored, and the floor keeps the divisions finite when the card is
            // edge-on.
            const float turn = std::cos(e * std::numbers::pi_v<float>);
            const float squeeze = std::max(std::fabs(turn), 1e-3f);
            // The faces swap at the moment the card is thinnest, which hides the change.
            const TextureView& face = e < 0.5f ? s.outgoing : s.incoming;
            // Dividing stretches the offset back onto the flat card: at e = 0.25 squeeze is about
            // 0.707, so a pixel 100 from the centre line reads the card 141 from it.
            const float qx = horizontal ? cx + (px - cx) / squeeze : px;
            const float qy = horizontal ? py : cy + (py - cy) / squeeze;
            // Measured at the stretched-back position, so the rounded corners narrow together with
            // the card.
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
                // Taps sit at -0.5, -0.25, 0, 0.25 and 0.5 of the streak; being centred, they blur
                // without shifting the frame.
                const float o = (static_cast<float>(i) / (taps - 1) - 0.5f) * streak;
                const float ox = (px - dx * (e + o)) / W;
                const float oy = (py - dy * (e + o)) / H;
                // The incoming frame trails by one whole frame. With W = 1000, direction.x = 1, e
                // = 0.25 and o = 0, pixel 600 reads the outgoing frame at 350, while pixel 100
                // falls outside it and reads the incoming frame at 850.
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
            // The cross-fade is confined to e from 0.4 to 0.6; at 0.45 the blend is 0.25.
            const float blend = std::clamp((e - 0.4f) / 0.2f, 0.0f, 1.0f);
            const float push = 1.0f + s.dip * (0.5f + 1.5f * s.intensity);
            KernelColor o, i;
            constexpr int taps = 4;
            for (int k = 0; k < taps; ++k) {
                // Each tap zooms slightly further (1, 1.04, 1.08, 1.12 times push at dip 1), which
                // gives a radial blur. At dip 0 the taps coincide and the frame stays sharp.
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
            // Half the card's diagonal, so d reaches 1 at its corners; the floor of 1 avoids
            // dividing by zero for an empty card.
            const float reach =
                std::max(std::sqrt(s.cardW * s.cardW + s.cardH * s.cardH) * 0.5f, 1.0f);
            const float dx = px - cx;
            const float dy = py - cy;
            const float d = std::sqrt(dx * dx + dy * dy) / reach;
            const float falloff = std::max(0.0f, 1.0f - d);
            // At dip 1 and intensity 1 the centre turns by π and a point halfway out by π/4.
            // Squaring the falloff lets the swirl fade smoothly to no turn at the reach.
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

}  // namespace

void fullFrameBand(const FullFrameSetup& s, int firstRow, int endRow, std::uint8_t* rows,
                   std::size_t stride) {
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
        // `rows` starts at firstRow, not at the top of the frame, hence the relative row index.
        storeSpan(rows + static_cast<std::size_t>(y - firstRow) * stride, 0, s.width, row);
    }
}

}  // namespace vexelo::compositor_kernels
