#pragma once

// The frames of one movie in presentation order, each converted and scaled once, straight from
// the decoder's picture to the render size, into a BGRA pixel buffer for the compositor. Built
// for forward, frame-by-frame reading: requested times snap to the caller's frame grid,
// decoding runs forward to the requested time and never seeks for a forward request, a request
// more than a frame behind starts a new decoding run there, and the scaled copy of the last
// frame is kept so that asking again costs nothing.
//
// Not synchronised: one provider belongs to one task at a time.

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "Vexelo/Rendering/Frames/MovieTime.h"
#include "Vexelo/Rendering/Frames/PixelBuffer.h"
#include "Vexelo/Rendering/Frames/PlanarPictureConversion.h"

namespace vexelo {

// Whole pixels; callers pass even sizes.
struct FrameRenderSize {
    int width = 0;
    int height = 0;
    bool operator==(const FrameRenderSize&) const = default;
};

struct AssetFrame {
    // None when there is no frame to give.
    std::optional<PixelBuffer> buffer;
    // Presentation time of the decoded frame the buffer came from; the all-zero invalid time
    // without a frame.
    MovieTime time;
};

// A decoded frame whose conversion to the render size waits until its pixels are asked for, on
// whatever thread asks: a caller that reads a movie in order on one thread can convert its frames
// on the threads that use them. Copies share one conversion, made at most once; the decoded
// picture is let go once converted.
class DeferredAssetFrame {
public:
    DeferredAssetFrame() = default;

    bool hasFrame() const { return m_conversion != nullptr; }
    // Presentation time of the decoded frame; the all-zero invalid time without a frame.
    MovieTime time() const { return m_time; }
    // The frame at the provider's render size, as AssetFrameProvider::frame gives it; none
    // without a frame or when it cannot be converted. Safe from several threads at once.
    std::optional<PixelBuffer> buffer() const;
    // The decoded picture itself, held, where it converts to the render size without scaling or
    // turning by the planar converter (so row by row to the very bytes `buffer` gives); none
    // otherwise. Safe from several threads at once, before or after `buffer`.
    std::optional<HeldPlanarPicture> planarPicture() const;

private:
    friend class AssetFrameProvider;
    struct Conversion;
    std::shared_ptr<Conversion> m_conversion;
    MovieTime m_time;
};

class AssetFrameProvider {
public:
    // Opens `url` and starts decoding. `fps` is the frame grid requests snap to (below 2 gives
    // 1). Decoding begins at `startTime` unless `readFromStart` (or the start time is not a
    // time inside the movie). Throws TimelineExportError (videoTrackMissing,
    // failedToCreateReader, readerFailed) or MediaFileError when the file cannot be opened;
    // std::invalid_argument for a render size that is not positive. `decoderThreads` 0 lets the
    // decoder pick by the machine's cores.
    AssetFrameProvider(const std::filesystem::path& url, int fps, MovieTime startTime,
                       bool readFromStart, FrameRenderSize renderSize, int decoderThreads = 0);
    // The same for a media path a project names relative to its package folder. A path that
    // would leave the package is refused with PackagePathError and logged.
    static std::unique_ptr<AssetFrameProvider> openPackageMedia(
        const std::filesystem::path& packageURL, std::string_view mediaRelativePath, int fps,
        MovieTime startTime, bool readFromStart, FrameRenderSize renderSize,
        int decoderThreads = 0);

    ~AssetFrameProvider();
    AssetFrameProvider(const AssetFrameProvider&) = delete;
    AssetFrameProvider& operator=(const AssetFrameProvider&) = delete;

    // The scaled frame for `time`: the first decoded frame at or after the snapped time, or the
    // last frame of the movie when the time lies beyond it. Throws TimelineExportError when a
    // needed restart fails or reading the file fails.
    AssetFrame frame(MovieTime time);
    // The same frame as `frame`, decoded here but not yet converted. Asking again for the same
    // decoded frame gives the same conversion. Throws as `frame` does.
    DeferredAssetFrame deferredFrame(MovieTime time);
    // Ends the current decoding run and starts a new one at `time`. On failure it throws and
    // keeps the ended run, so later requests return the last decoded frame.
    void restartReader(MovieTime time);

    // Snaps later requests to the grid of `fps` instead (below 2 gives 1): a reader opened
    // before its caller knew the grid.
    void setFrameGrid(int fps);

    FrameRenderSize renderSize() const { return m_renderSize; }
    double sourceFPS() const { return m_sourceFPS; }
    // Duration of the movie; invalid when the file does not say.
    MovieTime assetDuration() const;
    // Scaled copies made so far, deferred ones included: each decoded frame is scaled at most
    // once by each of the two ways.
    long scaledFrameCount() const;
    // Decoding runs started so far, the first one included.
    long readerRunCount() const { return m_readerRunCount; }

    // What deferred conversions share with their provider and each other.
    struct SharedConversions;

private:
    struct Decoding;
    struct Scaling;

    void makeReader(MovieTime startTime, bool readFromStart);
    // Takes the next decoded frame of the run into the current frame; false at the end of the
    // run.
    bool readNextSample();
    // Decodes up to the frame for `time`; false when there is no frame.
    bool seekCurrentFrame(MovieTime time);
    std::optional<PixelBuffer> scaleCurrentFrame();

    FrameRenderSize m_renderSize;
    std::unique_ptr<Decoding> m_decoding;
    std::unique_ptr<Scaling> m_scaling;
    double m_sourceFPS = 1;
    MovieTime m_currentSampleTime = MovieTime::negativeInfinity();
    // Where the current decoding run began, and how far ahead a request may lie before a new
    // run from its key frame is cheaper than decoding every frame up to it.
    MovieTime m_runStartTime = MovieTime::fromSeconds(0, 600);
    static constexpr double forwardSeekThreshold = 2.0;
    bool m_hasCurrentFrame = false;
    std::optional<MovieTime> m_cachedTime;
    std::optional<PixelBuffer> m_cachedBuffer;
    long m_scaledFrameCount = 0;
    // Scalers and output buffers shared with deferred conversions. Buffers are handed out again
    // once nobody else holds them: a caller that keeps a few frames at once (an export drawing
    // several) costs no fresh allocation, with its page faults and zeroing, per frame.
    std::shared_ptr<SharedConversions> m_shared;
    // The deferred conversion of the current frame, for a second request of it.
    std::shared_ptr<DeferredAssetFrame::Conversion> m_deferred;
    long m_readerRunCount = 0;
};

}  // namespace vexelo
