/*
 * Turns a picture of four-byte BGR pixels into 4:2:0 video, as NV12 or as three planes, or into
 * BGRA, placed inside a frame that is black around it. A conversion describes both sizes and the
 * placement; it is checked on each call and compared with the last one, so that the swscale
 * contexts are built again when it changes. For 4:2:0 an unscaled picture can be cut into bands
 * that run in parallel, while scaled pictures and BGRA stay on the caller's thread. The cached
 * contexts are not locked, so a converter takes one call at a time.
 */
#include "Vexelo/Platform/Encoding/VideoFrameConverter.h"

extern "C" {
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace vexelo {

namespace video_frame_converter_detail {

struct ConverterSwsFree {
    void operator()(SwsContext* context) const { sws_freeContext(context); }
};

// One horizontal band of the picture, converted by a context of its own.
struct ConversionBand {
    // Top and row count are in picture rows: the frame's own offset (`c.y`) is added when the band
    // is converted. The tops are even, as two rows share one row of chroma.
    int sourceTop = 0;
    int sourceRows = 0;
    int destinationTop = 0;
    int destinationRows = 0;
    std::unique_ptr<SwsContext, ConverterSwsFree> context;
};

// Video-range black: luma 16 over `lumaWidth` columns, chroma 128 over `chromaBytes` a row.
void fillBlack(std::uint8_t* luma, int lumaBytesPerRow, std::uint8_t* chroma, int chromaBytesPerRow,
               int lumaWidth, int height, int chromaBytes) {
    // A `lumaWidth` of 0 skips the luma, which lets a caller fill one more chroma plane by itself.
    for (int row = 0; row < height && lumaWidth > 0; ++row)
        std::memset(luma + std::size_t(row) * lumaBytesPerRow, 16, std::size_t(lumaWidth));
    // Chroma has half the rows, rounded up: a frame 1081 rows high has 541 of them.
    for (int row = 0; row < (height + 1) / 2; ++row)
        std::memset(chroma + std::size_t(row) * chromaBytesPerRow, 128, std::size_t(chromaBytes));
}

// The threads that convert the bands after the first, kept for the converter's life: a thread
// made and ended for every frame costs its creation, and its stack handed back and paged in again
// (with the other threads' address translations flushed), every frame.
class BandThreads {
public:
    BandThreads() = default;
    BandThreads(const BandThreads&) = delete;
    BandThreads& operator=(const BandThreads&) = delete;
    ~BandThreads() {
        {
            // Set under the lock, so that a thread which has just tested its condition and is
            // about to sleep cannot miss the wake-up.
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        for (std::thread& thread : m_threads) thread.join();
    }

    // Runs `band(0)` on the caller's thread and the others on the kept threads; returns when
    // every band is done.
    void run(std::size_t count, const std::function<void(std::size_t)>& band) {
        while (m_threads.size() + 1 < count) m_threads.emplace_back([this] { serve(); });
        {
            std::lock_guard lock(m_mutex);
            m_band = &band;
            // Band 0 is the caller's, so the kept threads hand out indices from 1 and `m_pending`
            // starts one below the count.
            m_next = 1;
            m_count = count;
            m_pending = count - 1;
        }
        m_wake.notify_all();
        band(0);
        std::unique_lock lock(m_mutex);
        // `band` belongs to the caller and is held here by address: returning before the last
        // thread has finished would leave that thread calling a function that is gone.
        m_done.wait(lock, [&] { return m_pending == 0; });
        m_band = nullptr;
    }

private:
    // Each kept thread's loop: it takes the next index under the lock, converts without it, and
    // takes the lock again to count the band as done. A fast thread may take several bands of one
    // run.
    void serve() {
        std::unique_lock lock(m_mutex);
        for (;;) {
            // Once the indices are used up the condition is false again, so a thread that wakes
            // late goes back to sleep and does not touch a finished run.
            m_wake.wait(lock, [&] { return m_stopping || (m_band && m_next < m_count); });
            if (m_stopping) return;
            const std::size_t index = m_next++;
            const std::function<void(std::size_t)>& band = *m_band;
            lock.unlock();
            band(index);
            lock.lock();
            if (--m_pending == 0) m_done.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::vector<std::thread> m_threads;
    const std::function<void(std::size_t)>* m_band = nullptr;
    std::size_t m_next = 0;
    std::size_t m_count = 0;
    std::size_t m_pending = 0;
    bool m_stopping = false;
};

}  // namespace video_frame_converter_detail

using namespace video_frame_converter_detail;

// What is kept between calls. The BGRA context has a key of its own, so a converter used for both
// kinds of output does not rebuild one because of the other.
struct VideoFrameConverter::State {
    // 0 or less lets the number of bands follow the picture's size.
    int threads = 0;
    VideoFrameConversion bgraConversion;
    std::unique_ptr<SwsContext, ConverterSwsFree> bgraContext;
    VideoFrameConversion conversion;
    bool planar = false;
    std::vector<ConversionBand> bands;
    // Last: its threads stop before the bands they convert go.
    BandThreads bandThreads;
};

VideoFrameConverter::VideoFrameConverter(int threads) : m_state(std::make_unique<State>()) {
    m_state->threads = threads;
}

// Defined here, where `State` is a complete type, as its `unique_ptr` needs to delete it.
VideoFrameConverter::~VideoFrameConverter() = default;

void VideoFrameConverter::convert(const VideoFrameConversion& c, const std::uint8_t* source,
                                  int sourceBytesPerRow, std::uint8_t* luma, int lumaBytesPerRow,
                                  std::uint8_t* chroma, int chromaBytesPerRow) {
    std::uint8_t* planes[3] = {luma, chroma, nullptr};
    const int strides[3] = {lumaBytesPerRow, chromaBytesPerRow, 0};
    convertBands(c, source, sourceBytesPerRow, false, planes, strides);
}

void VideoFrameConverter::convertToPlanar(const VideoFrameConversion& c, const std::uint8_t* source,
                                          int sourceBytesPerRow, std::uint8_t* luma,
                                          int lumaBytesPerRow, std::uint8_t* cb, int cbBytesPerRow,
                                          std::uint8_t* cr, int crBytesPerRow) {
    std::uint8_t* planes[3] = {luma, cb, cr};
    const int strides[3] = {lumaBytesPerRow, cbBytesPerRow, crBytesPerRow};
    convertBands(c, source, sourceBytesPerRow, true, planes, strides);
}

// Sets up the contexts ahead of the first frame. `planar` must match the conversion that follows,
// or the bands are built again for the other layout. The threads start with the first banded
// frame.
void VideoFrameConverter::prepare(const VideoFrameConversion& c, bool planar) {
    makeBands(c, planar);
}

void VideoFrameConverter::makeBands(const VideoFrameConversion& c, bool planar) {
    // The offsets must be even because a chroma sample covers two columns and two rows; an odd one
    // would fall between samples.
    if (c.sourceWidth <= 0 || c.sourceHeight <= 0 || c.width < 2 || c.height < 2 || c.x < 0 ||
        c.y < 0 || c.x % 2 != 0 || c.y % 2 != 0 || c.x + c.width > c.destinationWidth ||
        c.y + c.height > c.destinationHeight)
        throw std::runtime_error("The picture does not fit the frame it is converted into.");
    State& s = *m_state;
    if (!(s.conversion == c) || s.bands.empty() || s.planar != planar) {
        s.bands.clear();
        s.conversion = c;
        s.planar = planar;
        const bool scales = c.sourceWidth != c.width || c.sourceHeight != c.height;
        // Bands need the same rows on both sides, so only an unscaled picture is split.
        int count = 1;
        if (!scales) {
            const std::int64_t pixels = std::int64_t(c.width) * c.height;
            // One band for each whole million pixels, from 1 to 4: 1920×1080 has 2,073,600 pixels
            // and gets 2, 3840×2160 gets 4. A number given by the caller replaces this, and either
            // is held to one band per 16 rows.
            const int wanted =
                s.threads > 0 ? s.threads : int(std::clamp<std::int64_t>(pixels / 1'000'000, 1, 4));
            count = std::clamp(wanted, 1, std::max(1, c.height / 16));
        }
        // Rounded to an even number so that each band starts on a chroma row of its own and no two
        // threads write the same one. The rounding can leave a short extra band: 1082 rows in 4
        // make bands of 270, and a fifth of 2 rows.
        const int rowsPerBand = ((c.height / count) + 1) & ~1;
        for (int top = 0; top < c.height; top += rowsPerBand) {
            ConversionBand band;
            band.sourceTop = band.destinationTop = top;
            band.sourceRows = band.destinationRows = std::min(rowsPerBand, c.height - top);
            if (scales) {
                band.sourceRows = c.sourceHeight;
                band.destinationRows = c.height;
            }
            band.context.reset(
                sws_getContext(c.sourceWidth, band.sourceRows, AV_PIX_FMT_BGR0, c.width,
                               band.destinationRows, planar ? AV_PIX_FMT_YUV420P : AV_PIX_FMT_NV12,
                               scales ? SWS_BILINEAR : SWS_POINT, nullptr, nullptr, nullptr));
            if (!band.context)
                throw std::runtime_error("The colour converter could not be set up.");
            s.bands.push_back(std::move(band));
            if (scales) break;
        }
    }
}

void VideoFrameConverter::convertBands(const VideoFrameConversion& c, const std::uint8_t* source,
                                       int sourceBytesPerRow, bool planar,
                                       std::uint8_t* const planes[3], const int strides[3]) {
    makeBands(c, planar);
    State& s = *m_state;
    // The whole frame is blackened on each call, before the picture is drawn over it, as the
    // planes passed in may be different ones each time.
    if (c.width != c.destinationWidth || c.height != c.destinationHeight) {
        if (planar) {
            fillBlack(planes[0], strides[0], planes[1], strides[1], c.destinationWidth,
                      c.destinationHeight, (c.destinationWidth + 1) / 2);
            // The third plane goes through the chroma arguments; the luma width of 0 leaves the
            // luma ones unused.
            fillBlack(planes[2], strides[2], planes[2], strides[2], 0, c.destinationHeight,
                      (c.destinationWidth + 1) / 2);
        } else {
            // NV12 keeps Cb and Cr side by side, so a row has two bytes for each pair of columns:
            // 1921 columns take 1922 bytes.
            fillBlack(planes[0], strides[0], planes[1], strides[1], c.destinationWidth,
                      c.destinationHeight, (c.destinationWidth + 1) & ~1);
        }
    }
    const auto run = [&](ConversionBand& band) {
        const std::uint8_t* sourcePlanes[1] = {source +
                                               std::size_t(band.sourceTop) * sourceBytesPerRow};
        const int sourceStrides[1] = {sourceBytesPerRow};
        const int top = c.y + band.destinationTop;
        // Chroma starts at half the row. Across, NV12 has `x / 2` pairs of two bytes, which is `x`
        // bytes again, while a separate plane has `x / 2` single bytes.
        std::uint8_t* destinationPlanes[3] = {
            planes[0] + std::size_t(top) * strides[0] + c.x,
            planes[1] + std::size_t(top / 2) * strides[1] + (planar ? c.x / 2 : c.x),
            planar ? planes[2] + std::size_t(top / 2) * strides[2] + c.x / 2 : nullptr};
        // The slice starts at row 0 because each context takes its band for a whole picture; the
        // pointers already carry the band's position.
        sws_scale(band.context.get(), sourcePlanes, sourceStrides, 0, band.sourceRows,
                  destinationPlanes, strides);
    };
    if (s.bands.size() == 1) {
        run(s.bands.front());
        return;
    }
    s.bandThreads.run(s.bands.size(), [&](std::size_t band) { run(s.bands[band]); });
}

void VideoFrameConverter::convertToBGRA(const VideoFrameConversion& c, const std::uint8_t* source,
                                        int sourceBytesPerRow, std::uint8_t* destination,
                                        int destinationBytesPerRow) {
    // BGRA has no shared chroma, so odd offsets and a size of one pixel are accepted here.
    if (c.sourceWidth <= 0 || c.sourceHeight <= 0 || c.width < 1 || c.height < 1 || c.x < 0 ||
        c.y < 0 || c.x + c.width > c.destinationWidth || c.y + c.height > c.destinationHeight)
        throw std::runtime_error("The picture does not fit the frame it is converted into.");
    State& s = *m_state;
    if (!(s.bgraConversion == c) || !s.bgraContext) {
        s.bgraConversion = c;
        const bool scales = c.sourceWidth != c.width || c.sourceHeight != c.height;
        s.bgraContext.reset(sws_getContext(
            c.sourceWidth, c.sourceHeight, AV_PIX_FMT_BGR0, c.width, c.height, AV_PIX_FMT_BGRA,
            scales ? SWS_BILINEAR : SWS_POINT, nullptr, nullptr, nullptr));
        if (!s.bgraContext) throw std::runtime_error("The colour converter could not be set up.");
    }
    if (c.width != c.destinationWidth || c.height != c.destinationHeight)
        for (int row = 0; row < c.destinationHeight; ++row) {
            auto* pixels = reinterpret_cast<std::uint32_t*>(
                destination + std::size_t(row) * destinationBytesPerRow);
            std::fill(pixels, pixels + c.destinationWidth, 0xFF000000u);
        }
    const std::uint8_t* sourcePlanes[1] = {source};
    const int sourceStrides[1] = {sourceBytesPerRow};
    std::uint8_t* destinationPlanes[1] = {destination + std::size_t(c.y) * destinationBytesPerRow +
                                          std::size_t(c.x) * 4};
    const int destinationStrides[1] = {destinationBytesPerRow};
    sws_scale(s.bgraContext.get(), sourcePlanes, sourceStrides, 0, c.sourceHeight,
              destinationPlanes, destinationStrides);
}

// Places the picture centred and as large as fits, on even sizes and offsets. 1000×500 into
// 500×500 scales by 0.5 to 500×250; the offset of 125 becomes 124, which leaves bars of 124 and
// 126 rows.
VideoFrameConversion fittedVideoFrameConversion(int sourceWidth, int sourceHeight,
                                                int destinationWidth, int destinationHeight,
                                                bool preservesAspectRatio) {
    VideoFrameConversion c{sourceWidth, sourceHeight,     destinationWidth, destinationHeight, 0,
                           0,           destinationWidth, destinationHeight};
    // An empty source returns before the divisions below; the converter then refuses it. Without
    // the aspect ratio the picture fills the frame, odd sizes included.
    if (!preservesAspectRatio || sourceWidth <= 0 || sourceHeight <= 0) return c;
    const double scale =
        std::min(double(destinationWidth) / sourceWidth, double(destinationHeight) / sourceHeight);
    // At least 2, so that a very thin picture keeps one chroma sample; the caps below keep that
    // within the frame.
    const auto even = [](double v) { return std::max(2, int(std::floor(v)) & ~1); };
    c.width = std::min(destinationWidth & ~1, even(sourceWidth * scale));
    c.height = std::min(destinationHeight & ~1, even(sourceHeight * scale));
    c.x = ((destinationWidth - c.width) / 2) & ~1;
    c.y = ((destinationHeight - c.height) / 2) & ~1;
    return c;
}

}  // namespace vexelo
