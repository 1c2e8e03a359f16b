#include <dlfcn.h>
#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/display.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/mathematics.h>
#include <libswscale/swscale.h>
}

#include <string>
#include <thread>

namespace vexelo {
namespace medialibrariesondemandtests {

bool isLoaded(const std::string& library) {
    void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle) ::dlclose(handle);
    return handle != nullptr;
}

// The program links the stubs, not the libraries: they load on the first call, from whichever
// thread makes it, and every kind of argument and result passes through untouched.
TEST(MediaLibrariesOnDemand, LoadOnTheFirstCallAndPassArgumentsAndResultsThrough) {
    const std::string codecs = "libavcodec.so." + std::to_string(LIBAVCODEC_VERSION_MAJOR);
    ASSERT_FALSE(isLoaded(codecs)) << "nothing loads them at the start";
    AVFrame* frames[2] = {nullptr, nullptr};
    std::thread first([&] { frames[0] = av_frame_alloc(); });
    std::thread second([&] { frames[1] = av_frame_alloc(); });
    first.join();
    second.join();
    EXPECT_TRUE(isLoaded(codecs));
    for (AVFrame*& frame : frames) {
        ASSERT_NE(frame, nullptr);
        av_frame_free(&frame);
        EXPECT_EQ(frame, nullptr);
    }
    // Integers of 64 bits, structures in registers, pointers and a floating-point result.
    EXPECT_EQ(av_rescale_q(180000, AVRational{1, 90000}, AVRational{1, 1000}), 2000);
    EXPECT_EQ(av_rescale(10, 3, 2), 15);
    const int32_t quarterTurn[9] = {0, 1 << 16, 0, -(1 << 16), 0, 0, 0, 0, 1 << 30};
    EXPECT_DOUBLE_EQ(av_display_rotation_get(quarterTurn), -90.0);
    const AVCodec* h264 = avcodec_find_decoder(AV_CODEC_ID_H264);
    ASSERT_NE(h264, nullptr);
    EXPECT_STREQ(h264->name, "h264");
    char text[64] = {};
    EXPECT_EQ(av_strerror(AVERROR(EINVAL), text, sizeof text), 0);
    EXPECT_STREQ(text, "Invalid argument");
    SwsContext* scaler = sws_getContext(64, 48, AV_PIX_FMT_YUV420P, 32, 24, AV_PIX_FMT_RGB24,
                                        SWS_BILINEAR, nullptr, nullptr, nullptr);
    EXPECT_NE(scaler, nullptr);
    sws_freeContext(scaler);
}

}  // namespace medialibrariesondemandtests
}  // namespace vexelo
