/*
 * Finishes a band of rows: composites each one in float planes held in a reused row scratch, then
 * rounds those planes to four-byte premultiplied pixels. In the separable path, stretches that no
 * layer touches can skip the planes: opaque content is resampled straight into the output, and
 * kept backdrop is copied or left to its encoder bytes. Such stretches go on one list, which the
 * last store of the row steps around. The order matters: layer runs are marked before stretches
 * are chosen, the backdrop is kept before layers are drawn, and the wash comes after them.
 */
#include "Vexelo/Rendering/Compositor/CPUFrameCompositorRows.h"

// The end of each row: the colour wash, the store into the output bytes, the kept backdrop
// copied or written, and the band loop that draws every layer of a row in turn.

namespace vexelo::compositor_kernels {

namespace {

// Moves the four planes towards a colour by a fraction, alpha included. With dip at 0.25, a red of
// 0.8 heading for 0.2 becomes 0.8 - 0.6 * 0.25 = 0.65. Only the planes change, so columns listed
// in directSpans don't show the wash.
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
        // y counts rows of the whole frame, not of the band, so the noise cells line up where two
        // bands meet.
        const float py = static_cast<float>(y) / static_cast<float>(s.height);
        for (int x = 0; x < s.width; ++x) {
            const float px = static_cast<float>(x) / static_cast<float>(s.width);
            // Flooring gives one noise value to each cell of a 24 by 14 grid; at a width of 240 a
            // cell is 10 pixels wide.
            const float grain = hashNoise(std::floor(px * 24), std::floor(py * 14), s.seed);
            // The noise counts for less lower down. With dip 0.5, intensity 1 and grain 0.5, the
            // flare is 0.5 in the top row and nears 0.4 at the bottom. The clamp stops the blend
            // from overshooting the warm colour.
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

// The stretches of `span` that no layer above the content draws on, appended left to right.
void appendUnlayeredSpans(RowSpan span, const KernelRowScratch& row, std::vector<RowSpan>& out) {
    // Works in whole runs of layerRun columns, trimmed to the span. If layerRun were 16 and run 2
    // marked, [10, 70) would give [10, 32) and [48, 70). An empty span appends nothing; span.first
    // must not be negative.
    RowSpan run;
    for (int k = span.first / layerRun; k * layerRun < span.end; ++k) {
        const int first = std::max(k * layerRun, span.first);
        const int end = std::min((k + 1) * layerRun, span.end);
        if (row.layerRuns[static_cast<std::size_t>(k)]) {
            if (run.first < run.end) out.push_back(run);
            run = {};
            continue;
        }
        // An empty run means the last one was closed by a layer, or none has begun, so a new one
        // starts here; otherwise the current run just grows.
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

// The kept backdrop's bytes of column x of row y (x in one of the row's backdrop spans).
std::uint8_t* backdropAt(const ZoomCompositeSetup& s, int y, const SeparableRowGeometry& g, int x) {
    // Kept rows leave out the content's columns, so pixels right of the content sit closer in.
    // With content at [100, 500), column 600 is pixel 200 of its kept row.
    const int skipped = g.inContentRows && x >= g.end ? g.end - g.first : 0;
    return s.backdropBytes + (s.backdropRowStart[y] + static_cast<std::size_t>(x - skipped)) * 4;
}

// Background, then content and shadow, for columns [part.first, part.end) of a separable row.
void drawSeparablePart(const ZoomCompositeSetup& s, int y, float py, const SeparableRowGeometry& g,
                       RowSpan part, KernelRowScratch& row) {
    if (part.first >= part.end) return;
    if (g.inContentRows) {
        // The resampled source lies in the same planes that backgroundRow is about to fill, so it
        // has to be moved first. For a part beside the content this range comes out with its end
        // at or before its start.
        setSourceAside(std::max(part.first, g.first), std::min(part.end, g.end), row);
    }
    backgroundRow(s, y, part.first, part.end, row);
    separableContentPart(s, py, g, part, row);
}

#if defined(VEXELO_WIDE_LANES)
// The levels of eight lanes as byteLevels16 makes them: clamped to 0…hi, scaled, rounded.
__attribute__((target("avx2"), always_inline)) inline __m256i byteLevelsEight(__m256 v, __m256 hi) {
    // Taking the maximum with zero as second operand also turns NaN into 0. Adding a half before
    // truncation rounds to nearest, so 0.5 gives 128.
    const __m256 held = _mm256_min_ps(_mm256_max_ps(v, _mm256_setzero_ps()), hi);
    return _mm256_cvttps_epi32(
        _mm256_add_ps(_mm256_mul_ps(held, _mm256_set1_ps(255.0f)), _mm256_set1_ps(0.5f)));
}

// storeSpan's sixteen-pixel steps eight pixels at a time, for processors with eight lanes: the
// same bytes. Returns the first column left.
__attribute__((target("avx2"))) int storeEight(std::uint8_t* __restrict out, int x, int end,
                                               int base, const KernelRowScratch& row) {
    const float* __restrict r = row.r.data();
    const float* __restrict g = row.g.data();
    const float* __restrict b = row.b.data();
    const float* __restrict a = row.a.data();
    const __m256 one = _mm256_set1_ps(1.0f);
    for (; x + 8 <= end; x += 8) {
        // Alpha is clamped first because it is the upper limit for the three colours.
        const __m256 alpha =
            _mm256_min_ps(_mm256_max_ps(_mm256_loadu_ps(a + x), _mm256_setzero_ps()), one);
        // Blue takes the lowest byte and alpha the highest, which puts B, G, R, A in memory on
        // this little-endian target.
        const __m256i packed = _mm256_or_si256(
            _mm256_or_si256(byteLevelsEight(_mm256_loadu_ps(b + x), alpha),
                            _mm256_slli_epi32(byteLevelsEight(_mm256_loadu_ps(g + x), alpha), 8)),
            _mm256_or_si256(_mm256_slli_epi32(byteLevelsEight(_mm256_loadu_ps(r + x), alpha), 16),
                            _mm256_slli_epi32(byteLevelsEight(alpha, one), 24)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + (x - base) * 4), packed);
    }
    return x;
}
#endif

// resampleIntoRow for [first, end) but the columns the webcam hides, which are left at zero.
void resampleBesideHidden(const ZoomCompositeSetup& s, const SourceRows& texels, int first, int end,
                          RowSpan hidden, KernelRowScratch& row) {
    // Both ends are clamped into [first, end), so a hidden span that misses the range leaves one
    // full resample. For [100, 500) with [300, 700) hidden, columns 100 to 299 are resampled and
    // 300 to 499 zeroed. The zeros matter because the scratch still holds an earlier row's values.
    const int from = std::clamp(hidden.first, first, end);
    const int to = std::clamp(hidden.end, from, end);
    resampleIntoRow(s, texels, first, from, row);
    for (float* plane : {row.r.data(), row.g.data(), row.b.data(), row.a.data()})
        std::fill(plane + from, plane + to, 0.0f);
    resampleIntoRow(s, texels, to, end, row);
}

}  // namespace

// `out` points at the pixel of column `first`, not at column 0, while the planes are indexed by
// frame column. The loops share x, each taking up where the wider one stopped, and an empty span
// writes nothing.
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
#if defined(VEXELO_WIDE_LANES)
    // At most seven columns are left after this, so the sixteen-pixel loop is then skipped. Of 30
    // columns, 24 are stored here, 4 by the four-pixel loop and 2 singly.
    if (eightLanesOnly()) x = storeEight(out, x, end, base, row);
#endif
    {
        // Sixteen pixels at a time, the same steps on wider registers.
        const Lanes16 zero16{}, one16 = Lanes16{} + 1.0f;
        for (; x + 16 <= end; x += 16) {
            Lanes16 av = loadLanes16(a + x);
            // Written so that a NaN alpha fails the comparison and becomes zero.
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
        // With alpha 0.5 and red 0.8, red is held to 0.5 and both bytes become 128.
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

// The parts of a row outside the content: left and right of it in content rows, otherwise the
// whole row and an empty second span.
std::array<RowSpan, 2> backdropSpans(const ZoomCompositeSetup& s, const SeparableRowGeometry& g) {
    if (!g.inContentRows) return {RowSpan{0, s.width}, RowSpan{}};
    return {RowSpan{0, g.first}, RowSpan{g.end, s.width}};
}

// `rows` starts at firstRow, so output and encoderKept are indexed by y - firstRow, while the
// encoder planes and the kept backdrop are indexed by the frame's y.
void zoomCompositeBand(const ZoomCompositeSetup& s, int firstRow, int endRow, std::uint8_t* rows,
                       std::size_t stride) {
    KernelRowScratch& row = rowScratch();
    row.ensure(s.width);
    const bool content = s.drawContent && s.source;
    const bool keptEncoderBytes = s.backdropLuma != nullptr;
    const EncoderPicture* const encoder = s.encoderPicture;
    if (keptEncoderBytes || encoder) {
        row.encoderKept.resize(static_cast<std::size_t>(std::max(endRow - firstRow, 0)));
        // Emptied but not freed, so the spans of an earlier band can't leak in and their storage
        // is reused.
        for (std::vector<EncoderKeptSpan>& spans : row.encoderKept) spans.clear();
    }
    for (int y = firstRow; y < endRow; ++y) {
        std::uint8_t* const out = rows + static_cast<std::size_t>(y - firstRow) * stride;
        EncoderRowTarget encoderRow;
        if (encoder) {
            encoderRow.luma =
                encoder->planes[0] + static_cast<std::size_t>(y) * encoder->bytesPerRow[0];
            // Two luma rows share one chroma row, which is handed over with the second of them:
            // rows 4 and 5 use chroma row 2, set when y is 5.
            if (y % 2 != 0)
                encoderRow.chroma =
                    encoder->planes[1] + static_cast<std::size_t>(y / 2) * encoder->bytesPerRow[1];
        }
        const float py = static_cast<float>(y) + 0.5f;
        // Has to run before any unlayered stretch is looked for, since those searches read the
        // marks it leaves.
        markLayerRuns(s, y, row);
        // The final store reads this list on the general path too, where stale spans would leave
        // columns unwritten.
        row.directSpans.clear();
        if (content && s.rowSeparable) {
            const SeparableRowGeometry g = separableRowGeometry(s, py);
            RowSpan opaque;
            if (g.inContentRows) {
                const SourceRows texels = sourceRows(s, py, g.first, g.end, row);
                const RowSpan hidden = webcamHiddenSpan(s, y);
                opaque = opaqueContentSpan(s, py, g, texels, row);
                if (s.directStore && opaque.first < opaque.end) findDirectSpans(opaque, row);
                int from = g.first;
                // Direct stretches go straight to the output bytes and never enter the planes;
                // only the gaps between them are resampled into the row.
                for (RowSpan direct : row.directSpans) {
                    resampleBesideHidden(s, texels, from, direct.first, hidden, row);
                    const RowSpan written =
                        resampleStoreSpan(s, texels, direct.first, direct.end, out, row,
                                          encoder ? &encoderRow : nullptr);
                    // encoderKept is sized only when encoder bytes are in play, so without an
                    // encoder row the returned span has to be empty.
                    if (written.first < written.end)
                        row.encoderKept[static_cast<std::size_t>(y - firstRow)].push_back(
                            {written.first, written.end, 0, true});
                    from = direct.end;
                }
                resampleBesideHidden(s, texels, from, g.end, hidden, row);
            }
            const std::array<RowSpan, 2> backdrop = backdropSpans(s, g);
            row.backdropSpans.clear();
            if (s.backdrop == ZoomCompositeSetup::Backdrop::read) {
                // What no layer covers is copied; the rest of the backdrop is drawn as before.
                for (RowSpan b : backdrop) appendUnlayeredSpans(b, row, row.backdropSpans);
            }
            // Nothing is drawn behind the opaque content. At width 800 with opaque [110, 690), the
            // parts are [0, 110) and [690, 800). In a row without content the opaque span is empty
            // at 0, so the second part is the full row.
            for (RowSpan part : {RowSpan{0, opaque.first}, RowSpan{opaque.end, s.width}}) {
                if (part.first >= part.end) continue;
                int from = part.first;
                for (RowSpan copied : row.backdropSpans) {
                    const int first = std::max(copied.first, part.first);
                    const int end = std::min(copied.end, part.end);
                    if (first >= end) continue;
                    // Draws the gap before the copied stretch; when two stretches touch or one
                    // opens the part, the gap is empty and the call returns at once.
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
                for (RowSpan copied : row.backdropSpans) {
                    const auto copy = [&](int first, int end) {
                        if (first >= end) return;
                        std::memcpy(out + static_cast<std::size_t>(first) * 4,
                                    backdropAt(s, y, g, first),
                                    static_cast<std::size_t>(end - first) * 4);
                    };
                    // Whole pixel pairs take their encoder bytes from the kept ones; a pixel
                    // left over at an end shares its chroma with its neighbour and is copied.
                    const int pairsFirst = keptEncoderBytes ? (copied.first + 1) & ~1 : 0;
                    const int pairsEnd = keptEncoderBytes ? copied.end & ~1 : 0;
                    if (pairsFirst < pairsEnd) {
                        copy(copied.first, pairsFirst);
                        copy(pairsEnd, copied.end);
                        // The place in the kept backdrop counted in pixels, hence the division by
                        // four. The output pixels of these pairs are not written here or by the
                        // final store.
                        const std::size_t kept =
                            static_cast<std::size_t>(backdropAt(s, y, g, pairsFirst) -
                                                     s.backdropBytes) /
                            4;
                        row.encoderKept[static_cast<std::size_t>(y - firstRow)].push_back(
                            {pairsFirst, pairsEnd, kept});
                    } else {
                        copy(copied.first, copied.end);
                    }
                    // Listed as direct so that the final store doesn't overwrite it with plane
                    // values that were never drawn for this row.
                    row.directSpans.push_back(copied);
                }
                // The content's stretches were added first, even where backdrop lies to their
                // left, and the final store needs them in column order.
                std::sort(row.directSpans.begin(), row.directSpans.end(),
                          [](RowSpan a, RowSpan b) { return a.first < b.first; });
            }
            if (keptEncoderBytes || encoder) {
                // The content's written spans came before the backdrop's kept ones.
                std::vector<EncoderKeptSpan>& spans =
                    row.encoderKept[static_cast<std::size_t>(y - firstRow)];
                std::sort(spans.begin(), spans.end(),
                          [](const EncoderKeptSpan& a, const EncoderKeptSpan& b) {
                              return a.first < b.first;
                          });
            }
        } else {
            backgroundRow(s, y, 0, s.width, row);
            if (content) generalContentRow(s, y, row);
        }
        // Later layers cover earlier ones, and the wash tints them all. Whatever columns a layer
        // draws on must have been marked by markLayerRuns, or its pixels can fall in a direct
        // stretch and be lost.
        if (s.cursorVisible) cursorRow(s, y, row);
        if (s.overlayOn) overlayRow(s, y, row);
        if (s.webcamOn) webcamRow(s, y, row);
        colourWashRow(s, y, row);
        // The columns written straight from the source are left as they are.
        int from = 0;
        // Stores the gaps between direct stretches. With [0, 64) and [128, 640) direct in a row of
        // 800, columns 64 to 127 and 640 to 799 are stored.
        for (RowSpan direct : row.directSpans) {
            storeSpan(out + static_cast<std::size_t>(from) * 4, from, direct.first, row);
            from = direct.end;
        }
        storeSpan(out + static_cast<std::size_t>(from) * 4, from, s.width, row);
    }
}

}  // namespace vexelo::compositor_kernels
