/*
 * Checks the YUV picture that the compositor writes for the encoder, in both the nv12 and the
 * planar layout. Planes owns the memory that an EncoderPicture points into; a render or
 * writeEncoderRows call fills it, and the result is compared with the BGRA frame converted by
 * libswscale, one level of difference allowed, or with integer arithmetic written out in the test,
 * to the bit. Other tests cover pictures written without keeping the frame, rows written again and
 * pictures that must be refused. The noisy inputs come from fixed seeds, so a failure repeats.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "CompositorTestSupport.h"
#include "Vexelo/Platform/Encoding/VideoFrameConverter.h"
#include "Vexelo/Rendering/Compositor/EncoderPicture.h"
#include "Vexelo/Rendering/Compositor/FrameCompositor.h"

namespace vexelo {
namespace encoder_picture_tests {

using namespace compositor_test_support;

// The three planes of a picture of either layout, owned.
struct Planes {
    // The plane pointers refer to the vectors below. Copying a Planes copies the bytes but leaves
    // the copy's pointers on the original's memory, so a copy has to be read through its vectors.
    // Moving is fine, because a moved vector hands over its storage.
    EncoderPicture picture;
    std::vector<std::uint8_t> luma, chroma, cr;

    // The fill value also covers the row padding, which lets a test see whether anything was
    // written.
    Planes(EncoderPictureLayout layout, int width, int height, std::uint8_t fill = 0) {
        picture.layout = layout;
        picture.width = width;
        picture.height = height;
        const bool interleaved = layout == EncoderPictureLayout::nv12;
        // Rows wider than the picture, as the encoder's pictures have them.
        picture.bytesPerRow[0] = width + 32;
        // An nv12 chroma row holds width / 2 pairs of Cb and Cr, as many bytes as a luma row,
        // while a planar one holds width / 2 single samples. At width 200 the strides are 232 for
        // nv12 chroma and 116 for each planar chroma plane.
        picture.bytesPerRow[1] = interleaved ? width + 32 : width / 2 + 16;
        picture.bytesPerRow[2] = interleaved ? 0 : width / 2 + 16;
        luma.assign(std::size_t(picture.bytesPerRow[0]) * height, fill);
        chroma.assign(std::size_t(picture.bytesPerRow[1]) * (height / 2), fill);
        // With nv12 the third stride is 0, so this leaves height / 2 filler bytes that no plane
        // pointer refers to.
        cr.assign(std::size_t(std::max(picture.bytesPerRow[2], 1)) * (height / 2), fill);
        picture.planes[0] = luma.data();
        picture.planes[1] = chroma.data();
        picture.planes[2] = interleaved ? nullptr : cr.data();
    }
};

// Today's path for the encoder: the BGRA frame converted by libswscale.
Planes convertedBySwscale(const PixelBuffer& frame, EncoderPictureLayout layout) {
    Planes out(layout, frame.width(), frame.height());
    VideoFrameConverter converter(1);
    // The sizes are all the frame's own and the offsets zero, so only the pixel format changes and
    // no scaling enters the comparison.
    const VideoFrameConversion whole{
        frame.width(), frame.height(), frame.width(), frame.height(), 0, 0,
        frame.width(), frame.height()};
    const EncoderPicture& p = out.picture;
    if (layout == EncoderPictureLayout::nv12)
        converter.convert(whole, frame.data(), int(frame.bytesPerRow()), p.planes[0],
                          p.bytesPerRow[0], p.planes[1], p.bytesPerRow[1]);
    else
        converter.convertToPlanar(whole, frame.data(), int(frame.bytesPerRow()), p.planes[0],
                                  p.bytesPerRow[0], p.planes[1], p.bytesPerRow[1], p.planes[2],
                                  p.bytesPerRow[2]);
    return out;
}

// The largest difference per plane (luma, Cb, Cr) over the pictures' pixels.
std::array<int, 3> largestDifferences(const Planes& a, const Planes& b) {
    // Layout, size and strides are read from the first picture alone, so the second must have been
    // made with the same ones. Bytes beyond the picture's width are not compared.
    const EncoderPicture& p = a.picture;
    const bool interleaved = p.layout == EncoderPictureLayout::nv12;
    std::array<int, 3> most{0, 0, 0};
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const std::size_t at = std::size_t(y) * p.bytesPerRow[0] + x;
            most[0] = std::max(most[0], std::abs(int(a.luma[at]) - int(b.luma[at])));
        }
    for (int y = 0; y < p.height / 2; ++y)
        for (int x = 0; x < p.width / 2; ++x) {
            if (interleaved) {
                // Cb and Cr alternate in one row: column 3 has its Cb at byte 6 and its Cr at byte
                // 7.
                const std::size_t at = std::size_t(y) * p.bytesPerRow[1] + 2 * x;
                most[1] = std::max(most[1], std::abs(int(a.chroma[at]) - int(b.chroma[at])));
                most[2] =
                    std::max(most[2], std::abs(int(a.chroma[at + 1]) - int(b.chroma[at + 1])));
            } else {
                const std::size_t at = std::size_t(y) * p.bytesPerRow[1] + x;
                most[1] = std::max(most[1], std::abs(int(a.chroma[at]) - int(b.chroma[at])));
                most[2] = std::max(most[2], std::abs(int(a.cr[at]) - int(b.cr[at])));
            }
        }
    return most;
}

// A picture with every level of each channel, edges between neighbours and noise.
PixelBuffer patterned(int width, int height, unsigned seed) {
    PixelBuffer buffer(width, height);
    // The same seed gives the same picture on every run, and different seeds keep two inputs
    // apart.
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int noise = int(random() % 64);
            // The alpha stays at its default of 255, so premultiplying leaves these levels as they
            // are. The modulo makes the ramps jump from high to low, which gives hard edges
            // between neighbours.
            setPixel(buffer, x, y,
                     {(x * 7 + noise) % 256, (y * 13 + x) % 256, ((x ^ y) * 5 + noise) % 256});
        }
    return buffer;
}

// A configuration with the frame size it is drawn at. The two flags tell the tests whether to pass
// a webcam picture and a second source to render; otherwise those pointers are null. Width and
// height must be even, or the encoder's picture is not usable.
struct CompositionCase {
    std::string name;
    FrameCompositorConfig config;
    int width;
    int height;
    bool webcam = false;
    bool transitionSide = false;
};

// The later configurations are copies of framed with a few fields changed, so an edit to framed
// reaches the odd edges, zoomed, camera and dissolve cases as well.
std::vector<CompositionCase> compositionCases() {
    FrameCompositorConfig flat;
    flat.backgroundMode = 0;
    flat.backgroundStartColor = {0.2f, 0.3f, 0.6f, 1};
    flat.sourceContentRect = {0, 0, 1, 1};

    FrameCompositorConfig framed = flat;
    framed.backgroundMode = 1;
    framed.backgroundGradientStopCount = 2;
    framed.backgroundGradientStop0 = {0.1f, 0.2f, 0.5f, 1};
    framed.backgroundGradientStop1 = {0.6f, 0.2f, 0.4f, 1};
    framed.backgroundGradientStopPositions = {0, 1, 1, 1};
    framed.sourceContentRect = {0.06, 0.06, 0.88, 0.88};
    framed.sourceCornerRadius = 9;
    framed.sourceShadowRadius = 8;
    framed.sourceShadowOpacity = 0.5f;

    // Content and corners that end on odd columns, pixel pairs split between backdrop and content.
    FrameCompositorConfig oddEdges = framed;
    // As fractions of the 202 columns this case is drawn at, the content runs from about 11.5 to
    // 187.5. Both edges fall in odd columns, the second of a chroma pair, so one chroma sample
    // mixes backdrop and content.
    oddEdges.sourceContentRect = {0.057, 0.05, 0.871, 0.9};
    oddEdges.sourceCornerRadius = 13;

    FrameCompositorConfig zoomed = framed;
    zoomed.zoomRegion = {0.2, 0.2, 0.5, 0.5};
    zoomed.sharpenAmount = 0.4f;

    FrameCompositorConfig camera = framed;
    camera.webcamRect = CanvasRect{150, 70, 40, 40};
    camera.webcamShape = "circle";
    camera.webcamOpacity = 1;
    camera.webcamShadowEnabled = true;
    camera.webcamShadowRadius = 4;
    camera.webcamShadowOpacity = 0.5f;

    FrameCompositorConfig dissolve = framed;
    dissolve.transitionKind = 1;
    dissolve.transitionProgress = 0.4f;
    dissolve.transitionEasedProgress = 0.4f;
    // The second source is switched on here, and the case below must set transitionSide so that a
    // picture is passed for it.
    dissolve.transitionSourceBEnabled = 1;

    return {{"plain", flat, 200, 120},
            {"framed", framed, 200, 120},
            {"framed, odd edges", oddEdges, 202, 120},
            {"zoomed", zoomed, 200, 120},
            {"camera circle", camera, 200, 120, true},
            {"dissolve", dissolve, 200, 120, false, true},
            {"wide, many bands", camera, 640, 48, true}};
}

// The compositor writes the encoder's picture as it draws: the same picture as the composed
// frame converted by libswscale (within its rounding), and the same BGRA frame as without it.
TEST(EncoderPictureRows, ComposedFramesMatchTheConvertedBGRAFrame) {
    // Three different seeds, so drawing from the wrong input would change the pixels.
    const PixelBuffer source = patterned(160, 90, 1);
    const PixelBuffer other = patterned(160, 90, 2);
    const PixelBuffer webcam = patterned(48, 48, 3);
    for (int threads : {1, 3}) {
        FrameCompositor compositor(threads);
        // The reference frames come from a compositor that is never given a picture, so nothing
        // the first one keeps between frames can hide a difference.
        FrameCompositor previewCompositor(threads);
        for (const CompositionCase& c : compositionCases()) {
            for (EncoderPictureLayout layout :
                 {EncoderPictureLayout::nv12, EncoderPictureLayout::yuv420p}) {
                SCOPED_TRACE(c.name + (layout == EncoderPictureLayout::nv12 ? " nv12" : " planar") +
                             ", threads " + std::to_string(threads));
                PixelBuffer output(c.width, c.height);
                PixelBuffer preview(c.width, c.height);
                Planes written(layout, c.width, c.height);
                compositor.render(output, source, c.transitionSide ? &other : nullptr, nullptr,
                                  c.webcam ? &webcam : nullptr, nullptr, c.config,
                                  &written.picture);
                previewCompositor.render(preview, source, c.transitionSide ? &other : nullptr,
                                         nullptr, c.webcam ? &webcam : nullptr, nullptr, c.config);
                // Just the visible bytes of each row are compared, since the stride may be wider
                // than the picture.
                for (int y = 0; y < c.height; ++y)
                    ASSERT_EQ(std::memcmp(output.row(y), preview.row(y), std::size_t(c.width) * 4),
                              0)
                        << "BGRA row " << y;
                // The reference is converted from the very frame this render produced, so only the
                // conversion is judged here and not the composition.
                const std::array<int, 3> most =
                    largestDifferences(written, convertedBySwscale(output, layout));
                EXPECT_LE(most[0], 1) << "luma";
                EXPECT_LE(most[1], 1) << "Cb";
                EXPECT_LE(most[2], 1) << "Cr";
            }
        }
    }
}

// Where the picture does not keep the frame, it gets the very bytes it gets beside the frame,
// over several scratch chunks per band, and the frame's own pixels are not touched.
TEST(EncoderPictureRows, APictureAloneIsTheSamePictureAndLeavesTheFrame) {
    const PixelBuffer source = patterned(160, 90, 1);
    const PixelBuffer other = patterned(160, 90, 2);
    const PixelBuffer webcam = patterned(48, 48, 3);
    // A composed pixel here is opaque and has alpha 255, so it differs from this fill in at least
    // that byte.
    const std::uint8_t untouched = 0x5a;
    const auto frameUntouched = [&](const PixelBuffer& frame) {
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width() * 4; ++x)
                if (frame.row(y)[x] != untouched) return false;
        return true;
    };
    for (int threads : {1, 3}) {
        // One compositor draws the whole list of cases, so what it keeps from one configuration or
        // layout must not show up in the next.
        FrameCompositor compositor(threads);
        for (const CompositionCase& c : compositionCases()) {
            for (EncoderPictureLayout layout :
                 {EncoderPictureLayout::nv12, EncoderPictureLayout::yuv420p}) {
                SCOPED_TRACE(c.name + (layout == EncoderPictureLayout::nv12 ? " nv12" : " planar") +
                             ", threads " + std::to_string(threads));
                PixelBuffer kept(c.width, c.height);
                Planes beside(layout, c.width, c.height);
                // The reference: the same render with the frame kept, its picture written beside
                // it.
                compositor.render(kept, source, c.transitionSide ? &other : nullptr, nullptr,
                                  c.webcam ? &webcam : nullptr, nullptr, c.config, &beside.picture);
                // Twice: the frames after the first copy the backdrop kept in the encoder's
                // format.
                for (int round = 0; round < 2; ++round) {
                    PixelBuffer frame(c.width, c.height);
                    // The whole buffer is filled, padding included, although frameUntouched looks
                    // at the visible bytes alone.
                    std::fill_n(frame.data(), frame.bytesPerRow() * std::size_t(c.height),
                                untouched);
                    Planes alone(layout, c.width, c.height);
                    // This has to be set before the render; with the flag off the compositor
                    // writes the encoder's planes and must leave the BGRA frame alone.
                    alone.picture.keepsFrame = false;
                    compositor.render(frame, source, c.transitionSide ? &other : nullptr, nullptr,
                                      c.webcam ? &webcam : nullptr, nullptr, c.config,
                                      &alone.picture);
                    // Whole vectors are compared, row padding included. Both pictures start filled
                    // with zeros, so this holds only if the padding is treated alike too. With
                    // nv12 the last comparison merely sees the filler bytes.
                    EXPECT_EQ(alone.luma, beside.luma) << "round " << round;
                    EXPECT_EQ(alone.chroma, beside.chroma) << "round " << round;
                    EXPECT_EQ(alone.cr, beside.cr) << "round " << round;
                    EXPECT_TRUE(frameUntouched(frame));
                }
            }
        }
    }
    // The full-frame transitions too.
    const PixelBuffer plain = solidFrame(160, 90, {40, 90, 200});
    FrameCompositorConfig c;
    c.sourceContentRect = {0.2, 0.2, 0.6, 0.6};
    c.transitionKind = 6;
    c.transitionEasedProgress = 0.3f;
    FrameCompositor compositor(3);
    PixelBuffer kept(160, 90);
    Planes beside(EncoderPictureLayout::nv12, 160, 90);
    compositor.renderFullFrameTransition(kept, source, other, plain, c, &beside.picture);
    PixelBuffer frame(160, 90);
    std::fill_n(frame.data(), frame.bytesPerRow() * 90, untouched);
    Planes alone(EncoderPictureLayout::nv12, 160, 90);
    alone.picture.keepsFrame = false;
    compositor.renderFullFrameTransition(frame, source, other, plain, c, &alone.picture);
    // Only two planes are compared because nv12 keeps Cb and Cr together in the second one.
    EXPECT_EQ(alone.luma, beside.luma);
    EXPECT_EQ(alone.chroma, beside.chroma);
    EXPECT_TRUE(frameUntouched(frame));
}

// Uses the separate entry point that takes the two full frames and a plain one, and holds its
// picture to the same limit of one level as the composed frames.
TEST(EncoderPictureRows, FullFrameTransitionsWriteThePictureToo) {
    const PixelBuffer outgoing = patterned(120, 64, 4);
    const PixelBuffer incoming = patterned(120, 64, 5);
    const PixelBuffer plain = solidFrame(120, 64, {40, 90, 200});
    FrameCompositorConfig c;
    c.sourceContentRect = {0.2, 0.2, 0.6, 0.6};
    c.transitionKind = 6;
    c.transitionEasedProgress = 0.3f;
    FrameCompositor compositor(3);
    PixelBuffer output(120, 64);
    Planes written(EncoderPictureLayout::nv12, 120, 64);
    compositor.renderFullFrameTransition(output, outgoing, incoming, plain, c, &written.picture);
    const std::array<int, 3> most =
        largestDifferences(written, convertedBySwscale(output, EncoderPictureLayout::nv12));
    // The largest of the three plane differences stands for them all.
    EXPECT_LE(*std::max_element(most.begin(), most.end()), 1);
}

// What is drawn after composing is followed row by row: only the rows asked for (rounded out
// to pairs) are written again, and they then match the frame.
TEST(EncoderPictureRows, RowsWrittenAgainAfterLateDrawing) {
    FrameCompositor compositor(3);
    PixelBuffer frame = patterned(96, 40, 6);
    Planes written(EncoderPictureLayout::nv12, 96, 40);
    compositor.writeEncoderRows(frame, written.picture, 0, 40);
    // A snapshot to compare with later. Its luma vector is a real copy, while its plane pointers
    // still lead to the picture that is about to be rewritten.
    const Planes before = written;
    // Something drawn over rows 11 to 16.
    for (int y = 11; y <= 16; ++y)
        for (int x = 10; x < 60; ++x) setPixel(frame, x, y, {250, 250, 250});
    // The end row is exclusive, so 11 to 17 names rows 11 to 16, and rounding out to pairs makes
    // it rows 10 to 17. Without the rounding, the chroma row shared by rows 10 and 11 would have
    // no whole pair to come from.
    compositor.writeEncoderRows(frame, written.picture, 11, 17);
    const int lumaStride = written.picture.bytesPerRow[0];
    for (int y = 0; y < 40; ++y) {
        const bool rewritten = y >= 10 && y < 18;
        const bool same = std::equal(written.luma.begin() + y * lumaStride,
                                     written.luma.begin() + y * lumaStride + 96,
                                     before.luma.begin() + y * lumaStride);
        // Rows 10 and 17 are written again but come out the same, because luma depends on the
        // pixel itself and theirs did not change. A difference is therefore expected in rows 11 to
        // 16 alone.
        EXPECT_EQ(same, !(rewritten && y >= 11 && y <= 16)) << "row " << y;
    }
    // Comparing the whole picture also covers the chroma, which the row check above does not look
    // at.
    const std::array<int, 3> most =
        largestDifferences(written, convertedBySwscale(frame, EncoderPictureLayout::nv12));
    EXPECT_LE(*std::max_element(most.begin(), most.end()), 1);
}

// Every 8-bit level of each channel, and the extremes beside each other in a pair.
TEST(EncoderPictureRows, EveryLevelMatchesTheConverter) {
    PixelBuffer frame(512, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 512; ++x) {
            std::uint8_t* p = frame.row(y) + x * 4;
            // Blue puts a level beside its complement, so row 0 alternates 0 and 255 within each
            // chroma pair. Green climbs one level every two columns and reaches 255 at column 511.
            // Red steps by 3, which has no factor in common with 256, so it passes through every
            // level as well.
            p[0] = std::uint8_t(x % 2 ? 255 - y : y);
            p[1] = std::uint8_t(x / 2);
            p[2] = std::uint8_t((x * 3 + y) % 256);
            p[3] = 255;
        }
    for (EncoderPictureLayout layout :
         {EncoderPictureLayout::nv12, EncoderPictureLayout::yuv420p}) {
        Planes written(layout, 512, 256);
        // This is the free function, which takes raw bytes and a stride and needs no compositor.
        writeEncoderRows(frame.data(), frame.bytesPerRow(), written.picture, 0, 256);
        const std::array<int, 3> most =
            largestDifferences(written, convertedBySwscale(frame, layout));
        EXPECT_LE(most[0], 1);
        EXPECT_LE(most[1], 1);
        EXPECT_LE(most[2], 1);
    }
}

// The levels to the bit, by the converter's arithmetic as written out here: its 15-bit BT.601
// factors, a rounding to its 14-bit intermediate, then one to 8 bits; chroma from the pair of the
// lower row. A width that is no multiple of the wide steps takes the column-by-column tail too.
TEST(EncoderPictureRows, EveryLevelIsTheConvertersTwoRoundingsToTheBit) {
    // The rounding half of the first shift is already in the sum passed in, while the 32 added
    // here is half of the 64 that the second shift divides by. Adding both halves at once would
    // round differently for some levels. White luma gives 7700499, then 15040 after the shift by
    // 9, then 235.
    const auto twoRoundings = [](long sum, int first, int second) {
        return int(((sum >> first) + 32) >> second);
    };
    const int width = 530, height = 6;
    PixelBuffer frame(width, height);
    std::mt19937 random(7);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = frame.row(y) + x * 4;
            // The first two rows are a checkerboard of black and white, the strongest contrast a
            // pair can have; the other four are random bytes.
            for (int c = 0; c < 3; ++c)
                p[c] = y < 2 ? std::uint8_t((x + y) % 2 ? 255 : 0) : std::uint8_t(random());
            p[3] = 255;
        }
    for (EncoderPictureLayout layout :
         {EncoderPictureLayout::nv12, EncoderPictureLayout::yuv420p}) {
        Planes written(layout, width, height);
        writeEncoderRows(frame.data(), frame.bytesPerRow(), written.picture, 0, height);
        const EncoderPicture& picture = written.picture;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const std::uint8_t* p = frame.row(y) + x * 4;
                // 16 << 15 is the luma offset at the scale of the factors, and 1 << 8 is half of
                // the first shift's divisor. A black pixel leaves just these two and comes out as
                // 16.
                const long sum =
                    8414L * p[2] + 16519L * p[1] + 3208L * p[0] + (16 << 15) + (1 << 8);
                ASSERT_EQ(picture.planes[0][y * picture.bytesPerRow[0] + x],
                          twoRoundings(sum, 9, 6))
                    << "luma at " << x << ", " << y;
            }
        for (int y = 0; y < height / 2; ++y)
            for (int x = 0; x < width / 2; ++x) {
                // Chroma row y takes the lower of its two picture rows, and each sample covers two
                // pixels of four bytes. Sample 3 starts at byte 24 and reads pixels 6 and 7.
                const std::uint8_t* p0 = frame.row(2 * y + 1) + x * 8;
                const std::uint8_t* p1 = p0 + 4;
                const long b = p0[0] + p1[0], g = p0[1] + p1[1], r = p0[2] + p1[2];
                // The channels are sums of two pixels, so the chroma offset of 128 is doubled to
                // 256 and the first shift is 10 instead of 9. A white pair has 510 in each
                // channel, gives 8388610, then 8192, then 128.
                const long offset = (256 << 15) + (1 << 9);
                const int cb = twoRoundings(-4865 * r - 9528 * g + 14392 * b + offset, 10, 6);
                const int cr = twoRoundings(14392 * r - 12061 * g - 2332 * b + offset, 10, 6);
                const bool interleaved = layout == EncoderPictureLayout::nv12;
                const std::uint8_t* cbRow = picture.planes[1] + y * picture.bytesPerRow[1];
                const int gotCb = interleaved ? cbRow[2 * x] : cbRow[x];
                const int gotCr = interleaved ? cbRow[2 * x + 1]
                                              : picture.planes[2][y * picture.bytesPerRow[2] + x];
                ASSERT_EQ(gotCb, cb) << "Cb at " << x << ", " << y;
                ASSERT_EQ(gotCr, cr) << "Cr at " << x << ", " << y;
            }
    }
}

// A picture of another size, of odd sides or without its planes is left alone; the BGRA frame
// is composed all the same.
TEST(EncoderPictureRows, APictureThatDoesNotFitIsLeftAlone) {
    const PixelBuffer source = patterned(32, 18, 7);
    FrameCompositorConfig c;
    c.backgroundStartColor = {1, 0, 0, 1};
    FrameCompositor compositor(2);
    // The three pictures each fail for a different reason. This one is sound in itself but does
    // not match the 66 by 36 frame it is given with below.
    Planes otherSize(EncoderPictureLayout::nv12, 64, 36, 7);
    Planes odd(EncoderPictureLayout::nv12, 63, 35, 7);
    Planes noChroma(EncoderPictureLayout::yuv420p, 64, 36, 7);
    noChroma.picture.planes[2] = nullptr;
    EXPECT_FALSE(odd.picture.isUsable());
    EXPECT_FALSE(noChroma.picture.isUsable());
    for (Planes* planes : {&otherSize, &odd, &noChroma}) {
        // The other two get a frame of exactly their own size, so the odd sides or the absent
        // plane are the sole reason to leave them alone.
        PixelBuffer output(planes == &otherSize ? 66 : planes->picture.width,
                           planes == &otherSize ? 36 : planes->picture.height);
        compositor.render(output, source, nullptr, nullptr, nullptr, nullptr, c, &planes->picture);
        // An opaque pixel near the corner shows that the frame was composed although the picture
        // was turned down.
        EXPECT_EQ(pixelAt(output, 1, 1).a, 255);
        // Every luma byte must still hold the fill of 7, the row padding included.
        EXPECT_TRUE(std::all_of(planes->luma.begin(), planes->luma.end(),
                                [](std::uint8_t v) { return v == 7; }));
    }
}

}  // namespace encoder_picture_tests
}  // namespace vexelo
