#pragma once

// The screen stream of a recording or a preview: frames of one display, one window or an area
// of a display, and audio of the system and the microphone, each delivered to its output on the
// serial queue the output was added with.
//
// Frames are grabbed on a capture thread through MIT-SHM (displays, areas) or the window's
// Composite pixmap (windows), stamped with the host clock, converted once from the grab's
// shared memory into the configured pixel format and handed on. Grab, conversion and delivery
// are joined by bounded queues. A grab that falls behind its tick (a late wake, a held-up
// conversion) catches up within a quarter of a second; a frame later than that, or that finds no
// output buffer, is dropped and counted. System audio is the default sink's monitor, the
// microphone the chosen or default source. Their samples are stamped by their running count
// from the first fragment (CaptureAudioTimeline), since sources deliver in bursts, and handed
// on once the clock and the frames handed on have reached them.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Vexelo/Capture/Engine/CaptureSampleBuffer.h"
#include "Vexelo/Capture/Sources/CaptureSourcePlatform.h"
#include "Vexelo/Foundation/MediaTime.h"

namespace vexelo {

class SerialDispatchQueue;

struct CaptureStreamError : std::runtime_error {
    using std::runtime_error::runtime_error;
    // A stop of a stream that was not running: never started, or already stopped by a failure
    // of its start or of its capture.
    static CaptureStreamError notRunning() {
        CaptureStreamError error("The stream is not running.");
        error.m_notRunning = true;
        return error;
    }
    bool isNotRunning() const { return m_notRunning; }

private:
    bool m_notRunning = false;
};

// The stream's settings; the defaults are the platform's.
struct CaptureStreamConfiguration {
    // Pixels of the delivered frames; 0 takes the source's own size.
    std::int64_t width = 0;
    std::int64_t height = 0;
    // The part of the content to capture, in points from its top-left corner.
    std::optional<CaptureFrameRect> sourceRect;
    // At most one frame in this interval; a value or timescale at or below 0 is refused at start.
    MediaTime minimumFrameInterval{1, 60};
    // Frames that may wait for their output at once.
    int queueDepth = 3;
    CapturePixelFormat pixelFormat = CapturePixelFormat::bgra;
    std::string colorSpaceName;
    bool scalesToFit = false;
    bool preservesAspectRatio = true;
    bool showsCursor = true;
    bool capturesAudio = false;
    int sampleRate = 48000;
    int channelCount = 2;
    bool captureMicrophone = false;
    std::optional<std::string> microphoneCaptureDeviceID;
};

enum class CaptureStreamOutputType { screen, audio, microphone };

class CaptureStream;

class CaptureStreamOutput {
public:
    virtual ~CaptureStreamOutput() = default;
    // On the queue the output was added with.
    virtual void didOutputSampleBuffer(CaptureStream& stream, const CaptureSampleBuffer& sample,
                                       CaptureStreamOutputType type) = 0;
};

class CaptureStreamDelegate {
public:
    virtual ~CaptureStreamDelegate() = default;
    // On a thread of the stream's; the stream has stopped.
    virtual void didStopWithError(CaptureStream& stream, const CaptureStreamError& error) = 0;
};

// What became of the frames, for the capture summary.
struct CaptureStreamStatistics {
    std::int64_t framesGrabbed = 0;
    std::int64_t framesDelivered = 0;
    // Ticks left too far behind to catch up: a grab or a conversion held up.
    std::int64_t framesDroppedAtGrab = 0;
    // No free output buffer: the outputs hold `queueDepth` frames already.
    std::int64_t framesDroppedAtDelivery = 0;
    std::int64_t audioBuffersDelivered = 0;
    std::int64_t framesDropped() const { return framesDroppedAtGrab + framesDroppedAtDelivery; }
};

class CaptureStream : public std::enable_shared_from_this<CaptureStream> {
public:
    using Completion = std::function<void(std::optional<CaptureStreamError>)>;

    // `displayName` names the X display; empty means $DISPLAY.
    static std::shared_ptr<CaptureStream> create(CaptureContentFilter filter,
                                                 CaptureStreamConfiguration configuration,
                                                 std::weak_ptr<CaptureStreamDelegate> delegate,
                                                 std::string displayName = {});
    ~CaptureStream();
    CaptureStream(const CaptureStream&) = delete;
    CaptureStream& operator=(const CaptureStream&) = delete;

    // Before the start. Throws CaptureStreamError for a second output of one type, or an audio
    // output the configuration does not capture.
    void addStreamOutput(std::shared_ptr<CaptureStreamOutput> output, CaptureStreamOutputType type,
                         std::shared_ptr<SerialDispatchQueue> queue);
    void removeStreamOutput(CaptureStreamOutputType type);

    // Asynchronous; `completion` runs once on a thread of the stream's, with the error when the
    // stream could not start (no display, no such window, no audio server ...), after which
    // everything the start opened is closed again.
    void startCapture(Completion completion);
    // Asynchronous; stops grabbing, waits (2.5 s at most) until the audio taps have delivered
    // the sound up to the end of the last frame, stops them, hands on that sound and no later
    // one, and runs `completion` once the outputs' queues have run everything handed to them.
    void stopCapture(Completion completion);
    // Takes effect from the next frame.
    void updateContentFilter(CaptureContentFilter filter);

    CaptureContentFilter contentFilter() const;
    const CaptureStreamConfiguration& configuration() const { return m_configuration; }
    bool isRunning() const;
    CaptureStreamStatistics statistics() const;

private:
    struct Engine;
    CaptureStream(CaptureContentFilter filter, CaptureStreamConfiguration configuration,
                  std::weak_ptr<CaptureStreamDelegate> delegate, std::string displayName);

    CaptureStreamConfiguration m_configuration;
    std::shared_ptr<Engine> m_engine;
};

}  // namespace vexelo
