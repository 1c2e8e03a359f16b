/*
 * Sends single frames through the sharpening compositor and checks what its finish callback
 * receives: a composed buffer or an error. Each request carries one source frame and a function
 * that makes the output buffer, and compose waits for the answer. The pixels are compared with a
 * direct call of the sharpening filter.
 */
#include <gtest/gtest.h>

#include <future>
#include <variant>

#include "Vexelo/Rendering/Views/TextClaritySharpenCompositor.h"

namespace vexelo {
namespace text_clarity_compositor_tests {

using Result = std::variant<PixelBuffer, VideoCompositionError>;

// Grey bars three pixels wide: x from 0 to 2 is 40, 3 to 5 is 200, and so on. All rows are alike
// and the fourth byte is 255.
PixelBuffer stripes(int width, int height) {
    PixelBuffer buffer(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = buffer.row(y) + 4 * x;
            p[0] = p[1] = p[2] = (x / 3) % 2 ? 200 : 40;
            p[3] = 255;
        }
    return buffer;
}

// Turns the callback into a return value by blocking until it runs. The callback must come exactly
// once: without it get() waits forever, and a second set_value throws. It refers to the local
// promise, so it must not be called after this function returns.
Result compose(TextClaritySharpenCompositor& compositor, VideoCompositionRequest request) {
    std::promise<Result> promise;
    std::future<Result> result = promise.get_future();
    request.finish = [&promise](Result r) { promise.set_value(std::move(r)); };
    compositor.startVideoCompositionRequest(std::move(request));
    return result.get();
}

// Width and height are those of the output buffer and may differ from the frame's.
VideoCompositionRequest requestFor(const PixelBuffer& frame, int width, int height) {
    VideoCompositionRequest request;
    request.sourceTrackIDs = {7};
    request.sourceFrames = {{7, frame}};
    request.newPixelBuffer = [width, height] {
        return std::optional<PixelBuffer>(PixelBuffer(width, height));
    };
    return request;
}

TEST(TextClaritySharpenCompositorTests, AFrameComesBackSharpenedAsTheFilterMakesIt) {
    TextClaritySharpenCompositor compositor;
    const PixelBuffer frame = stripes(24, 10);
    const Result result = compose(compositor, requestFor(frame, 24, 10));
    ASSERT_TRUE(std::holds_alternative<PixelBuffer>(result));
    const PixelBuffer& composed = std::get<PixelBuffer>(result);
    PixelBuffer expected(24, 10);
    sharpenLuminance(frame, expected, TextClaritySharpenCompositor::sharpening);
    // One byte per pixel of a middle row is enough, as the stripes are grey and every row is the
    // same.
    for (int x = 0; x < 24; ++x) EXPECT_EQ(composed.row(5)[4 * x], expected.row(5)[4 * x]) << x;
    // Pixel 2 is the last of a dark bar. This shows that the frame was not merely copied.
    EXPECT_NE(composed.row(5)[4 * 2], frame.row(5)[4 * 2]);  // next to an edge
}

TEST(TextClaritySharpenCompositorTests, RequestsThatCannotBeServedFinishWithTheError) {
    TextClaritySharpenCompositor compositor;
    const VideoCompositionError expected{"com.kelvar.textclarity", -1};
    const PixelBuffer frame = stripes(8, 8);

    // Each request lacks one thing only: the track list, the source frame or the output buffer.
    VideoCompositionRequest noTracks = requestFor(frame, 8, 8);
    noTracks.sourceTrackIDs.clear();
    VideoCompositionRequest noFrame = requestFor(frame, 8, 8);
    noFrame.sourceFrames.clear();
    VideoCompositionRequest noBuffer = requestFor(frame, 8, 8);
    noBuffer.newPixelBuffer = [] { return std::optional<PixelBuffer>(); };
    for (VideoCompositionRequest* request : {&noTracks, &noFrame, &noBuffer}) {
        const Result result = compose(compositor, std::move(*request));
        ASSERT_TRUE(std::holds_alternative<VideoCompositionError>(result));
        EXPECT_EQ(std::get<VideoCompositionError>(result), expected);
    }
}

TEST(TextClaritySharpenCompositorTests, ALargerRenderBufferGetsTheFrameAtItsCorner) {
    TextClaritySharpenCompositor compositor;
    const Result result = compose(compositor, requestFor(stripes(6, 4), 10, 8));
    ASSERT_TRUE(std::holds_alternative<PixelBuffer>(result));
    const PixelBuffer& composed = std::get<PixelBuffer>(result);
    // Pixel (5, 3) is the last one of the 6 by 4 frame. The next column and the next row lie
    // outside it and must keep a fourth byte of 0.
    EXPECT_EQ(composed.row(3)[4 * 5 + 3], 255);
    EXPECT_EQ(composed.row(3)[4 * 6 + 3], 0);
    EXPECT_EQ(composed.row(4)[4 * 0 + 3], 0);
}

}  // namespace text_clarity_compositor_tests
}  // namespace vexelo
