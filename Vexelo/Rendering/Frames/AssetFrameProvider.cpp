#include "Vexelo/Rendering/Frames/AssetFrameProvider.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/buffer.h>
#include <libavutil/display.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <stdexcept>

#include "Vexelo/Foundation/LargestPicture.h"
#include "Vexelo/Foundation/Log.h"
#include "Vexelo/Foundation/PackagePath.h"
#include "Vexelo/Foundation/ProcessMemory.h"
#include "Vexelo/Model/TimelineExportError.h"
#include "Vexelo/Platform/MediaInput.h"
#include "Vexelo/Rendering/Frames/PlanarPictureConversion.h"

namespace vexelo {

namespace {

const Logger& renderPerformanceLog() {
    static const Logger logger("RenderPerformance");
    return logger;
}

const Logger& assetFrameProviderLog() {
    static const Logger logger("AssetFrameProvider");
    return logger;
}

constexpr double slowScaleMilliseconds = 10;
// Spare buffers a provider keeps at most; more frames held at once are allocated afresh.
constexpr std::size_t maximumSpareBuffers = 16;
constexpr std::int32_t snappedTimescale = 600;
// Below this many pixels a picture is scaled on the caller's thread alone: waking the scaler's
// threads for a small picture costs more CPU than its slices save.
constexpr std::int64_t slicedScalingPixels = 1'000'000;
// Idle scalers deferred conversions keep for the next ones: one per thread that converts.
constexpr std::size_t maximumIdleScalers = 16;

}  // namespace

// Named, not anonymous: the provider's private parts hold these.
namespace asset_frame_decoding {

struct ProviderCodecDeleter {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct ProviderFrameDeleter {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct ProviderPacketDeleter {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct ProviderScalerDeleter {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};

// The memory of the decoded pictures. The decoder's own pool takes every new picture 4 KiB at a
// time, each a page fault, which costs tens of milliseconds for a 4K picture on a virtual
// machine; this pool maps its pictures with large pages. Its buffers outlive it as long as the
// frames hold them.
struct DecoderPictureMemory {
    std::mutex mutex;
    AVBufferPool* pool = nullptr;
    std::size_t bufferSize = 0;

    DecoderPictureMemory() = default;
    DecoderPictureMemory(const DecoderPictureMemory&) = delete;
    DecoderPictureMemory& operator=(const DecoderPictureMemory&) = delete;
    ~DecoderPictureMemory() { av_buffer_pool_uninit(&pool); }
};

// How the stream asks for its pictures to be shown, snapped to the eight axis-aligned
// orientations: the output pixel of source pixel (x, y) in a w × h picture is
// (a·x + c·y, b·x + d·y) moved back into the picture, with each factor -1, 0 or 1.
struct DisplayOrientation {
    int a = 1, b = 0, c = 0, d = 1;

    bool swapsAxes() const { return a == 0; }
    bool isIdentity() const { return a == 1 && b == 0 && c == 0 && d == 1; }
};

}  // namespace asset_frame_decoding

using namespace asset_frame_decoding;

namespace {

int signOf(double v) {
    return v < 0 ? -1 : 1;
}

DisplayOrientation displayOrientationOf(const AVStream* stream) {
    const auto* matrix = reinterpret_cast<const std::int32_t*>(
        av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr));
    if (!matrix) return {};
    // 16.16 fixed point; only the directions count.
    const double a = matrix[0], b = matrix[1], c = matrix[3], d = matrix[4];
    DisplayOrientation o;
    if (std::fabs(a) >= std::fabs(b)) {
        o = {signOf(a), 0, 0, signOf(d)};
    } else {
        o = {0, signOf(b), signOf(c), 0};
    }
    return o;
}

// Where each pixel of `source` goes in `destination` (whose size is the source's, exchanged
// when the orientation swaps axes).
void orientPixels(const PixelBuffer& source, PixelBuffer& destination, DisplayOrientation o) {
    const int w = source.width();
    const int h = source.height();
    const auto axis = [](int factor, int v, int extent) { return factor > 0 ? v : extent - 1 - v; };
    for (int y = 0; y < h; ++y) {
        const auto* in = reinterpret_cast<const std::uint32_t*>(source.row(y));
        for (int x = 0; x < w; ++x) {
            const int ox = o.a != 0 ? axis(o.a, x, w) : axis(o.c, y, h);
            const int oy = o.b != 0 ? axis(o.b, x, w) : axis(o.d, y, h);
            reinterpret_cast<std::uint32_t*>(destination.row(oy))[ox] = in[x];
        }
    }
}

MovieTime movieTimeOf(std::int64_t ticks, AVRational timeBase) {
    if (timeBase.num == 1 && timeBase.den > 0) return MovieTime::make(ticks, timeBase.den);
    return MovieTime::make(av_rescale_q(ticks, timeBase, AVRational{1, 90000}), 90000);
}

int swsColorspaceOf(const AVFrame* frame) {
    switch (frame->colorspace) {
        case AVCOL_SPC_BT470BG:
        case AVCOL_SPC_SMPTE170M:
        case AVCOL_SPC_FCC:
            return SWS_CS_ITU601;
        case AVCOL_SPC_SMPTE240M:
            return SWS_CS_SMPTE240M;
        case AVCOL_SPC_BT2020_NCL:
        case AVCOL_SPC_BT2020_CL:
            return SWS_CS_BT2020;
        case AVCOL_SPC_BT709:
            return SWS_CS_ITU709;
        default:
            // Untagged pictures as FFmpeg's own conversion reads and writes them, whatever their
            // size: the movies its tools make without a tag are converted with 601.
            return SWS_CS_ITU601;
    }
}

void keepBufferAlive(void*, std::uint8_t*) {}

// Plane starts are aligned for the widest vector loads; decoders may touch a little past a
// plane's end, as the decoder's own pool allows for.
constexpr std::size_t planeAlignment = 64;
constexpr std::size_t planePadding = 16 + planeAlignment;

void unmapPictureMemory(void* length, std::uint8_t* data) {
    unmapLargeBuffer(data, reinterpret_cast<std::uintptr_t>(length));
}

AVBufferRef* mapPictureMemory(void*, std::size_t size) {
    std::uint8_t* memory = mapLargeBuffer(size, false);
    if (!memory) return nullptr;
    AVBufferRef* buffer =
        av_buffer_create(memory, size, unmapPictureMemory, reinterpret_cast<void*>(size), 0);
    if (!buffer) unmapLargeBuffer(memory, size);
    return buffer;
}

// The decoder's picture, its planes in one buffer of the provider's pool, laid out as the
// decoder's own pool lays them out. Anything unusual goes to the decoder's own pool.
int getDecoderPicture(AVCodecContext* context, AVFrame* frame, int flags) {
    auto* memory = static_cast<DecoderPictureMemory*>(context->opaque);
    const auto format = static_cast<AVPixelFormat>(frame->format);
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(format);
    const bool direct = context->codec && (context->codec->capabilities & AV_CODEC_CAP_DR1) != 0;
    if (!memory || !direct || !descriptor || context->codec_type != AVMEDIA_TYPE_VIDEO ||
        (descriptor->flags &
         (AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_BITSTREAM)) != 0 ||
        frame->width <= 0 || frame->height <= 0)
        return avcodec_default_get_buffer2(context, frame, flags);

    int width = frame->width;
    int height = frame->height;
    int strideAlignment[AV_NUM_DATA_POINTERS] = {};
    avcodec_align_dimensions2(context, &width, &height, strideAlignment);
    int linesizes[4] = {};
    for (;;) {
        if (av_image_fill_linesizes(linesizes, format, width) < 0)
            return avcodec_default_get_buffer2(context, frame, flags);
        bool aligned = true;
        for (int i = 0; i < 4; ++i)
            if (strideAlignment[i] > 0 && linesizes[i] % strideAlignment[i] != 0) aligned = false;
        if (aligned) break;
        width += width & ~(width - 1);
    }
    const ptrdiff_t strides[4] = {linesizes[0], linesizes[1], linesizes[2], linesizes[3]};
    std::size_t planeSizes[4] = {};
    if (av_image_fill_plane_sizes(planeSizes, format, height, strides) < 0)
        return avcodec_default_get_buffer2(context, frame, flags);
    std::size_t offsets[4] = {};
    std::size_t total = 0;
    for (int i = 0; i < 4; ++i) {
        if (planeSizes[i] == 0) continue;
        offsets[i] = total;
        total +=
            (planeSizes[i] + planePadding + planeAlignment - 1) / planeAlignment * planeAlignment;
    }
    if (total == 0) return avcodec_default_get_buffer2(context, frame, flags);

    AVBufferRef* buffer = nullptr;
    {
        std::lock_guard lock(memory->mutex);
        if (!memory->pool || memory->bufferSize != total) {
            // A pool of another size lets its buffers go as the frames holding them do.
            av_buffer_pool_uninit(&memory->pool);
            memory->pool = av_buffer_pool_init2(total, nullptr, mapPictureMemory, nullptr);
            memory->bufferSize = memory->pool ? total : 0;
        }
        if (memory->pool) buffer = av_buffer_pool_get(memory->pool);
    }
    if (!buffer) return AVERROR(ENOMEM);
    frame->buf[0] = buffer;
    for (int i = 0; i < 4; ++i) {
        if (planeSizes[i] == 0) continue;
        frame->data[i] = buffer->data + offsets[i];
        frame->linesize[i] = linesizes[i];
    }
    frame->extended_data = frame->data;
    return 0;
}

}  // namespace

namespace asset_frame_decoding {

// What a scaler is made for: the decoded picture's kind and the size it scales to.
struct ScalerKey {
    int sourceWidth = 0;
    int sourceHeight = 0;
    int sourceFormat = -1;
    int colorspace = -1;
    int sourceRange = -1;
    int width = 0;
    int height = 0;
    bool operator==(const ScalerKey&) const = default;
};

using Scaler = std::unique_ptr<SwsContext, ProviderScalerDeleter>;

ScalerKey scalerKeyFor(const AVFrame* source, int width, int height) {
    return {source->width,
            source->height,
            source->format,
            swsColorspaceOf(source),
            source->color_range == AVCOL_RANGE_JPEG ? 1 : 0,
            width,
            height};
}

// A bilinear scaler to BGRA with the picture's own matrix and range; null when it cannot be
// made. `threads` 0 lets the scaler split each picture over the cores.
Scaler makeScaler(const ScalerKey& key, int threads) {
    Scaler scaler(sws_alloc_context());
    if (!scaler) return nullptr;
    SwsContext* c = scaler.get();
    av_opt_set_int(c, "srcw", key.sourceWidth, 0);
    av_opt_set_int(c, "srch", key.sourceHeight, 0);
    av_opt_set_int(c, "src_format", key.sourceFormat, 0);
    av_opt_set_int(c, "dstw", key.width, 0);
    av_opt_set_int(c, "dsth", key.height, 0);
    av_opt_set_int(c, "dst_format", AV_PIX_FMT_BGRA, 0);
    av_opt_set_int(c, "sws_flags", SWS_BILINEAR, 0);
    av_opt_set_int(c, "threads", threads, 0);
    if (sws_init_context(c, nullptr, nullptr) < 0) return nullptr;
    const int* coefficients = sws_getCoefficients(key.colorspace);
    sws_setColorspaceDetails(c, coefficients, key.sourceRange, sws_getCoefficients(SWS_CS_DEFAULT),
                             1, 0, 1 << 16, 1 << 16);
    return scaler;
}

// Scales `source` into all of `stored`; false when the scaler fails.
bool scaleInto(SwsContext* scaler, const AVFrame* source, PixelBuffer& stored) {
    std::unique_ptr<AVFrame, ProviderFrameDeleter> destination(av_frame_alloc());
    if (!destination) return false;
    destination->format = AV_PIX_FMT_BGRA;
    destination->width = stored.width();
    destination->height = stored.height();
    destination->data[0] = stored.data();
    destination->linesize[0] = static_cast<int>(stored.bytesPerRow());
    // The scaler refers to its output through a buffer reference; the pixel buffer owns the
    // memory, so the reference frees nothing.
    destination->buf[0] = av_buffer_create(
        stored.data(), stored.bytesPerRow() * static_cast<std::size_t>(stored.height()),
        keepBufferAlive, nullptr, 0);
    if (!destination->buf[0]) return false;
    return sws_scale_frame(scaler, destination.get(), source) >= 0;
}

// Whether the picture converts at its own size without a scaler, to the scaler's very bytes.
bool convertsWithoutScaler(const ScalerKey& key) {
    return key.sourceFormat == AV_PIX_FMT_YUV420P && key.width == key.sourceWidth &&
           key.height == key.sourceHeight && planarConversionFits(key.width, key.height) &&
           planarConversionAvailable();
}

PlanarPicture planarPictureOf(const AVFrame* source) {
    PlanarPicture picture;
    for (int i = 0; i < 3; ++i) {
        picture.planes[i] = source->data[i];
        picture.strides[i] = source->linesize[i];
    }
    picture.width = source->width;
    picture.height = source->height;
    return picture;
}

PlanarToBGRAFactors planarFactorsOf(const ScalerKey& key) {
    return planarToBGRAFactors(
        sws_getCoefficients(key.colorspace),
        key.sourceRange == 1 ? PictureLevelRange::full : PictureLevelRange::limited);
}

void convertWithoutScaler(const ScalerKey& key, const AVFrame* source, PixelBuffer& stored) {
    convertPlanarToBGRA(planarPictureOf(source), planarFactorsOf(key), stored);
}

}  // namespace asset_frame_decoding

struct AssetFrameProvider::SharedConversions {
    std::mutex mutex;
    std::vector<std::pair<ScalerKey, Scaler>> idleScalers;
    // Buffers the provider and its deferred conversions scaled into, handed out again once
    // nobody holds them.
    std::vector<PixelBuffer> spareBuffers;
    std::atomic<long> scaledFrameCount{0};

    // A buffer nobody else holds, or a new one; empty when none can be made.
    PixelBuffer outputBuffer(int width, int height) {
        {
            std::lock_guard lock(mutex);
            for (const PixelBuffer& spare : spareBuffers)
                if (spare.isUniquelyHeld() && spare.width() == width && spare.height() == height)
                    return spare;
        }
        PixelBuffer made;
        try {
            made = PixelBuffer(width, height);
        } catch (const std::exception&) {
            return {};
        }
        std::lock_guard lock(mutex);
        if (spareBuffers.size() < maximumSpareBuffers) spareBuffers.push_back(made);
        return made;
    }

    Scaler takeScaler(const ScalerKey& key) {
        {
            std::lock_guard lock(mutex);
            const auto idle =
                std::find_if(idleScalers.begin(), idleScalers.end(),
                             [&](const std::pair<ScalerKey, Scaler>& s) { return s.first == key; });
            if (idle != idleScalers.end()) {
                Scaler scaler = std::move(idle->second);
                idleScalers.erase(idle);
                return scaler;
            }
        }
        // Each conversion runs on one of its caller's threads, beside others.
        return makeScaler(key, 1);
    }

    void returnScaler(const ScalerKey& key, Scaler scaler) {
        std::lock_guard lock(mutex);
        if (idleScalers.size() < maximumIdleScalers)
            idleScalers.emplace_back(key, std::move(scaler));
    }
};

struct DeferredAssetFrame::Conversion {
    std::shared_ptr<AssetFrameProvider::SharedConversions> shared;
    // Shared with the planar pictures handed out, which may outlive the conversion's hold.
    std::shared_ptr<AVFrame> picture;
    // Set when made: the picture as planarPicture hands it out, or none.
    std::optional<HeldPlanarPicture> planar;
    DisplayOrientation orientation;
    FrameRenderSize renderSize;
    std::mutex mutex;
    bool done = false;
    std::optional<PixelBuffer> result;

    std::optional<PixelBuffer> convert() {
        const AVFrame* source = picture.get();
        const int width = renderSize.width;
        const int height = renderSize.height;
        const int scaledWidth = orientation.swapsAxes() ? height : width;
        const int scaledHeight = orientation.swapsAxes() ? width : height;
        PixelBuffer output = shared->outputBuffer(width, height);
        if (output.isEmpty()) return std::nullopt;
        PixelBuffer stored;
        try {
            stored = orientation.isIdentity() ? output : PixelBuffer(scaledWidth, scaledHeight);
        } catch (const std::exception&) {
            return std::nullopt;
        }
        const ScalerKey key = scalerKeyFor(source, scaledWidth, scaledHeight);
        if (convertsWithoutScaler(key)) {
            convertWithoutScaler(key, source, stored);
        } else {
            Scaler scaler = shared->takeScaler(key);
            if (!scaler) return std::nullopt;
            const bool scaled = scaleInto(scaler.get(), source, stored);
            shared->returnScaler(key, std::move(scaler));
            if (!scaled) return std::nullopt;
        }
        if (!orientation.isIdentity()) orientPixels(stored, output, orientation);
        ++shared->scaledFrameCount;
        return output;
    }
};

std::optional<HeldPlanarPicture> DeferredAssetFrame::planarPicture() const {
    if (!m_conversion) return std::nullopt;
    // Fixed when the conversion was made; read only since.
    return m_conversion->planar;
}

std::optional<PixelBuffer> DeferredAssetFrame::buffer() const {
    if (!m_conversion) return std::nullopt;
    Conversion& c = *m_conversion;
    std::lock_guard lock(c.mutex);
    if (!c.done) {
        c.result = c.convert();
        c.done = true;
        // The decoder's picture goes back to it as soon as it is converted.
        c.picture.reset();
    }
    return c.result;
}

enum class ProviderReaderStatus { reading, completed, failed, cancelled };

struct AssetFrameProvider::Decoding {
    explicit Decoding(const std::filesystem::path& url) : input(url) {}

    MediaInput input;
    AVStream* stream = nullptr;
    // Before the decoder: it goes after the decoder has stopped asking it for pictures.
    DecoderPictureMemory pictureMemory;
    std::unique_ptr<AVCodecContext, ProviderCodecDeleter> codec;
    std::unique_ptr<AVPacket, ProviderPacketDeleter> packet{av_packet_alloc()};
    std::unique_ptr<AVFrame, ProviderFrameDeleter> received{av_frame_alloc()};
    // The last decoded frame, unscaled.
    std::unique_ptr<AVFrame, ProviderFrameDeleter> current{av_frame_alloc()};
    std::int64_t origin = 0;
    MovieTime duration;
    DisplayOrientation orientation;
    ProviderReaderStatus status = ProviderReaderStatus::reading;
    bool draining = false;
    // Whether the demuxer still stands at the start of the file.
    bool atFileStart = true;
};

struct AssetFrameProvider::Scaling {
    Scaler scaler;
    ScalerKey key;
};

AssetFrameProvider::AssetFrameProvider(const std::filesystem::path& url, int fps,
                                       MovieTime startTime, bool readFromStart,
                                       FrameRenderSize renderSize, int decoderThreads)
    : m_renderSize(renderSize),
      m_scaling(std::make_unique<Scaling>()),
      m_shared(std::make_shared<SharedConversions>()) {
    if (renderSize.width <= 0 || renderSize.height <= 0)
        throw std::invalid_argument("frame render size must be positive");
    m_decoding = std::make_unique<Decoding>(url);
    Decoding& d = *m_decoding;
    AVFormatContext* context = d.input.context();
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        AVStream* s = context->streams[i];
        const bool picture = s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
                             !(s->disposition & AV_DISPOSITION_ATTACHED_PIC);
        if (picture && !d.stream) d.stream = s;
        // Only the picture is demuxed.
        if (s != d.stream) s->discard = AVDISCARD_ALL;
    }
    if (!d.stream) throw TimelineExportError::videoTrackMissing();
    if (!d.packet || !d.received || !d.current) throw std::bad_alloc();
    if (const auto refusal = frameDecodeRefusal(d.input.displayName(), d.stream->codecpar->width,
                                                d.stream->codecpar->height))
        throw TimelineExportError::readerFailed(*refusal);

    if (d.stream->duration > 0 && d.stream->duration != AV_NOPTS_VALUE)
        d.duration = movieTimeOf(d.stream->duration, d.stream->time_base);
    else if (context->duration > 0 && context->duration != AV_NOPTS_VALUE)
        d.duration = movieTimeOf(context->duration, AVRational{1, AV_TIME_BASE});
    if (d.stream->start_time != AV_NOPTS_VALUE) d.origin = d.stream->start_time;
    d.orientation = displayOrientationOf(d.stream);

    const AVCodec* decoder = avcodec_find_decoder(d.stream->codecpar->codec_id);
    d.codec.reset(avcodec_alloc_context3(decoder));
    if (!decoder || !d.codec ||
        avcodec_parameters_to_context(d.codec.get(), d.stream->codecpar) < 0)
        throw TimelineExportError::failedToCreateReader();
    d.codec->thread_count = std::max(0, decoderThreads);
    d.codec->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    d.codec->pkt_timebase = d.stream->time_base;
    d.codec->opaque = &d.pictureMemory;
    d.codec->get_buffer2 = getDecoderPicture;
#if FF_API_THREAD_SAFE_CALLBACKS
    // The picture callback may run on the decoder's threads. Unless told so, frame threading hands
    // every picture request to the thread that feeds the decoder, and that thread waits for each
    // frame's set-up to finish before it can send the next packet.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    d.codec->thread_safe_callbacks = 1;
#pragma GCC diagnostic pop
#endif
    if (avcodec_open2(d.codec.get(), decoder, nullptr) < 0)
        throw TimelineExportError::failedToCreateReader();

    makeReader(startTime, readFromStart);
    setFrameGrid(fps);
}

void AssetFrameProvider::setFrameGrid(int fps) {
    m_sourceFPS = fps < 2 ? 1.0 : static_cast<double>(fps);
}

std::unique_ptr<AssetFrameProvider> AssetFrameProvider::openPackageMedia(
    const std::filesystem::path& packageURL, std::string_view mediaRelativePath, int fps,
    MovieTime startTime, bool readFromStart, FrameRenderSize renderSize, int decoderThreads) {
    std::filesystem::path url;
    try {
        url = resolvePackagePath(packageURL, mediaRelativePath);
    } catch (const PackagePathError& error) {
        assetFrameProviderLog().error("Refused media path {}: {}", mediaRelativePath, error.what());
        throw;
    }
    return std::make_unique<AssetFrameProvider>(url, fps, startTime, readFromStart, renderSize,
                                                decoderThreads);
}

AssetFrameProvider::~AssetFrameProvider() = default;

long AssetFrameProvider::scaledFrameCount() const {
    return m_scaledFrameCount + m_shared->scaledFrameCount;
}

MovieTime AssetFrameProvider::assetDuration() const {
    return m_decoding->duration;
}

void AssetFrameProvider::makeReader(MovieTime startTime, bool readFromStart) {
    Decoding& d = *m_decoding;
    // A movie written again with its index at the end took the name: read that one, and let
    // the old file's disk space go.
    if (const int picture = d.stream->index; d.input.reopenIfReplaced()) {
        AVFormatContext* context = d.input.context();
        d.stream = context->streams[picture];
        for (unsigned i = 0; i < context->nb_streams; ++i)
            if (context->streams[i] != d.stream) context->streams[i]->discard = AVDISCARD_ALL;
        if (d.stream->start_time != AV_NOPTS_VALUE) d.origin = d.stream->start_time;
        d.atFileStart = true;
    }
    const double start = startTime.seconds();
    const bool limited = !readFromStart && startTime.isNumeric() && std::isfinite(start) &&
                         start > 0 && d.duration.isValid() && startTime < d.duration;
    m_runStartTime = MovieTime::fromSeconds(limited ? start : 0.0, 600);
    if (limited || !d.atFileStart) {
        const std::int64_t target =
            limited ? av_rescale_q(startTime.value, AVRational{1, startTime.timescale},
                                   d.stream->time_base) +
                          d.origin
                    : d.origin;
        const int sought =
            av_seek_frame(d.input.context(), d.stream->index, target, AVSEEK_FLAG_BACKWARD);
        if (sought < 0) {
            d.status = ProviderReaderStatus::cancelled;
            throw TimelineExportError::readerFailed(mediaErrorText(sought));
        }
        d.atFileStart = !limited;
    }
    avcodec_flush_buffers(d.codec.get());
    d.draining = false;
    d.status = ProviderReaderStatus::reading;
    ++m_readerRunCount;
}

void AssetFrameProvider::restartReader(MovieTime time) {
    m_decoding->status = ProviderReaderStatus::cancelled;
    makeReader(time, false);
    m_currentSampleTime = MovieTime::negativeInfinity();
    m_hasCurrentFrame = false;
    av_frame_unref(m_decoding->current.get());
    m_cachedTime.reset();
    m_cachedBuffer.reset();
    m_deferred.reset();
}

bool AssetFrameProvider::readNextSample() {
    Decoding& d = *m_decoding;
    while (d.status == ProviderReaderStatus::reading) {
        const int received = avcodec_receive_frame(d.codec.get(), d.received.get());
        if (received == 0) {
            std::int64_t stamp = d.received->best_effort_timestamp;
            if (stamp == AV_NOPTS_VALUE) stamp = d.received->pts;
            if (stamp == AV_NOPTS_VALUE) {
                // A frame without a time cannot be placed on the timeline.
                av_frame_unref(d.received.get());
                continue;
            }
            av_frame_unref(d.current.get());
            av_frame_move_ref(d.current.get(), d.received.get());
            m_currentSampleTime = movieTimeOf(stamp - d.origin, d.stream->time_base);
            m_hasCurrentFrame = true;
            m_cachedTime.reset();
            m_cachedBuffer.reset();
            m_deferred.reset();
            return true;
        }
        if (received == AVERROR_EOF) {
            d.status = ProviderReaderStatus::completed;
            return false;
        }
        if (received != AVERROR(EAGAIN)) continue;  // a frame the decoder could not make
        if (d.draining) {
            d.status = ProviderReaderStatus::completed;
            return false;
        }
        const int read = av_read_frame(d.input.context(), d.packet.get());
        d.atFileStart = false;
        if (read == AVERROR_EOF) {
            d.draining = true;
            avcodec_send_packet(d.codec.get(), nullptr);
            continue;
        }
        if (read < 0) {
            // Passing on the last frame would show a stale picture as if it were current.
            d.status = ProviderReaderStatus::failed;
            throw TimelineExportError::readerFailed(mediaErrorText(read));
        }
        if (d.packet->stream_index == d.stream->index) {
            // A damaged packet is dropped; the decoder conceals what follows from it.
            avcodec_send_packet(d.codec.get(), d.packet.get());
        }
        av_packet_unref(d.packet.get());
    }
    return false;
}

bool AssetFrameProvider::seekCurrentFrame(MovieTime time) {
    const double requested = time.seconds();
    if (std::isfinite(requested) && m_sourceFPS > 0) {
        const double snapped = std::round(requested * m_sourceFPS) / m_sourceFPS;
        time = MovieTime::fromSeconds(std::max(snapped, 0.0), snappedTimescale);
    }
    // Backwards means a new run from the key frame before the time; so does a jump far ahead
    // (a preview's first frame at an hour's middle, a scrub), where decoding every frame in
    // between would cost seconds. Reading in frame order never jumps.
    const double ahead = m_currentSampleTime.isNumeric() ? secondsBetween(time, m_currentSampleTime)
                                                         : secondsBetween(time, m_runStartTime);
    if ((m_hasCurrentFrame && m_currentSampleTime.isNumeric() &&
         secondsBetween(m_currentSampleTime, time) > 1.0 / m_sourceFPS) ||
        ahead > forwardSeekThreshold)
        restartReader(time);

    while (m_decoding->status == ProviderReaderStatus::reading && m_currentSampleTime < time) {
        if (!readNextSample()) break;
    }
    return m_hasCurrentFrame;
}

DeferredAssetFrame AssetFrameProvider::deferredFrame(MovieTime time) {
    if (!seekCurrentFrame(time)) return {};
    if (!m_deferred) {
        auto conversion = std::make_shared<DeferredAssetFrame::Conversion>();
        conversion->picture.reset(av_frame_clone(m_decoding->current.get()),
                                  ProviderFrameDeleter());
        if (!conversion->picture) throw std::bad_alloc();
        conversion->shared = m_shared;
        conversion->orientation = m_decoding->orientation;
        conversion->renderSize = m_renderSize;
        const AVFrame* picture = conversion->picture.get();
        const ScalerKey key = scalerKeyFor(picture, m_renderSize.width, m_renderSize.height);
        if (conversion->orientation.isIdentity() && convertsWithoutScaler(key))
            conversion->planar = HeldPlanarPicture{planarPictureOf(picture), planarFactorsOf(key),
                                                   conversion->picture};
        m_deferred = std::move(conversion);
    }
    DeferredAssetFrame deferred;
    deferred.m_conversion = m_deferred;
    deferred.m_time = m_currentSampleTime;
    return deferred;
}

AssetFrame AssetFrameProvider::frame(MovieTime time) {
    if (!seekCurrentFrame(time)) return {};
    if (m_cachedTime && m_cachedBuffer && *m_cachedTime == m_currentSampleTime)
        return {m_cachedBuffer, m_currentSampleTime};
    std::optional<PixelBuffer> scaled = scaleCurrentFrame();
    if (!scaled) return {};
    m_cachedTime = m_currentSampleTime;
    m_cachedBuffer = scaled;
    return {std::move(scaled), m_currentSampleTime};
}

std::optional<PixelBuffer> AssetFrameProvider::scaleCurrentFrame() {
    const AVFrame* source = m_decoding->current.get();
    const DisplayOrientation orientation = m_decoding->orientation;
    const int width = m_renderSize.width;
    const int height = m_renderSize.height;
    // The picture is scaled in its stored orientation, to the size that turning it gives the
    // render size, and turned afterwards at that size.
    const int scaledWidth = orientation.swapsAxes() ? height : width;
    const int scaledHeight = orientation.swapsAxes() ? width : height;

    PixelBuffer output;
    PixelBuffer stored;
    try {
        // A new frame replaces the kept one. An earlier buffer that no one else holds any more is
        // reused: the scaler writes every pixel again.
        m_cachedBuffer.reset();
        m_cachedTime.reset();
        output = m_shared->outputBuffer(width, height);
        if (output.isEmpty()) return std::nullopt;
        stored = orientation.isIdentity() ? output : PixelBuffer(scaledWidth, scaledHeight);
    } catch (const std::exception&) {
        return std::nullopt;
    }

    const auto started = std::chrono::steady_clock::now();
    Scaling& s = *m_scaling;
    const ScalerKey key = scalerKeyFor(source, scaledWidth, scaledHeight);
    const bool small = std::int64_t(scaledWidth) * scaledHeight < slicedScalingPixels;
    // A large picture asked for here is waited for: the scaler's threads give it sooner.
    if (small && convertsWithoutScaler(key)) {
        convertWithoutScaler(key, source, stored);
    } else {
        if (!s.scaler || !(s.key == key)) {
            s.scaler = makeScaler(key, small ? 1 : 0);
            if (!s.scaler) return std::nullopt;
            s.key = key;
        }
        if (!scaleInto(s.scaler.get(), source, stored)) return std::nullopt;
    }
    if (!orientation.isIdentity()) orientPixels(stored, output, orientation);

    const double milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
            .count();
    if (milliseconds > slowScaleMilliseconds)
        renderPerformanceLog().debug("Slow CI frame scale: {:.2f} ms at {}x{}", milliseconds, width,
                                     height);
    ++m_scaledFrameCount;
    return output;
}

}  // namespace vexelo
