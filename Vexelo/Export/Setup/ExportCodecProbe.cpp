/*
 * Tests an export's codec and container by building the muxer and opening the encoder in memory.
 * isCodecSupported gets a fresh path from codecProbeURL, passes it to writerAcceptsCodec and then
 * removes whatever is at that path. Calls share no state of this code, and the path differs each
 * time.
 */
#include "Vexelo/Export/Setup/ExportCodecProbe.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <system_error>

#include "Vexelo/Foundation/Uuid.h"
#include "Vexelo/Model/TimelineExportSettings.h"

namespace vexelo::TimelineExporter {

namespace {

// Freeing the context is enough because its file is never opened, so there is no I/O handle to
// close first.
struct OutputContextDeleter {
    void operator()(AVFormatContext* c) const { avformat_free_context(c); }
};
struct EncoderContextDeleter {
    // avcodec_free_context wants the pointer's address and sets it to null; here that is the
    // deleter's own copy.
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};

const char* containerExtension(TimelineExportContainer container) {
    return container == TimelineExportContainer::mp4 ? "mp4" : "mov";
}

// The encoder the movie writer uses for the codec.
const AVCodec* probeEncoder(TimelineExportCodec codec) {
    // Null when the linked libavcodec was built without that encoder, which the caller takes as a
    // no.
    return avcodec_find_encoder_by_name(codec == TimelineExportCodec::hevc ? "libx265" : "libx264");
}

// Whether a writer for `file` takes the codec at 1920 × 1080: the muxer stores the codec and the
// encoder opens with that size. Nothing is written; the muxer's own file is never opened.
bool writerAcceptsCodec(const std::filesystem::path& file, TimelineExportContainer container,
                        TimelineExportCodec codec) {
    AVFormatContext* raw = nullptr;
    if (avformat_alloc_output_context2(&raw, nullptr, containerExtension(container), file.c_str()) <
            0 ||
        !raw)
        return false;
    const std::unique_ptr<AVFormatContext, OutputContextDeleter> output(raw);
    const AVCodec* encoder = probeEncoder(codec);
    if (!encoder) return false;
    // The query gives 1 for a codec the muxer can store, 0 for one it cannot and a negative value
    // when it does not know; the last two both count as a no.
    if (avformat_query_codec(output->oformat, encoder->id, FF_COMPLIANCE_NORMAL) != 1) return false;
    const std::unique_ptr<AVCodecContext, EncoderContextDeleter> context(
        avcodec_alloc_context3(encoder));
    if (!context) return false;
    context->width = 1920;
    context->height = 1080;
    context->pix_fmt = AV_PIX_FMT_YUV420P;
    context->time_base = AVRational{1, 30};
    context->framerate = AVRational{30, 1};
    context->thread_count = 1;
    // Must be set before the encoder opens, since it then puts its headers in the context's
    // extradata instead of in the stream.
    if (output->oformat->flags & AVFMT_GLOBALHEADER) context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    return avcodec_open2(context.get(), encoder, nullptr) == 0;
}

}  // namespace

std::filesystem::path codecProbeURL(TimelineExportContainer container) {
    std::error_code ec;
    std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
    if (ec) folder = "/tmp";
    return folder / ("kelvar-export-probe-" + Uuid::random().uuidString() + "." +
                     containerExtension(container));
}

bool isCodecSupported(TimelineExportContainer container, TimelineExportCodec codec) {
    const std::filesystem::path probe = codecProbeURL(container);
    bool supported = false;
    try {
        supported = writerAcceptsCodec(probe, container, codec);
    } catch (...) {
        supported = false;
    }
    std::error_code ignored;
    // This overload reports through the error code instead of throwing, and a file that does not
    // exist is no error.
    std::filesystem::remove(probe, ignored);
    return supported;
}

}  // namespace vexelo::TimelineExporter
