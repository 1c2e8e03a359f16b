#include "Vexelo/Capture/Engine/CaptureStream.h"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "Vexelo/Capture/Devices/SerialDispatchQueue.h"
#include "Vexelo/Capture/Engine/CaptureAudioTimeline.h"
#include "Vexelo/Capture/Engine/CaptureEngineSupport.h"
#include "Vexelo/Capture/Engine/CaptureFrameConversion.h"
#include "Vexelo/Capture/Engine/CaptureMediaWriter.h"
#include "Vexelo/Platform/Encoding/MovieFileWriter.h"
#include "Vexelo/Platform/Encoding/VideoFrameConverter.h"
#include "Vexelo/Platform/PulseAudio/PulseAudioConnection.h"
#include "Vexelo/Platform/PulseAudio/PulseAudioDefaultSink.h"
#include "Vexelo/Platform/X11/X11Connection.h"
#include "Vexelo/Platform/X11/X11KeyboardFocus.h"
#include "Vexelo/Platform/X11/X11ShmGrab.h"

namespace vexelo {

// Named rather than anonymous: the stream's pimpl holds these types.
namespace capture_stream_detail {

// Grabs waiting for their conversion: enough for a conversion held up a few frames by a busy
// machine, within a bound on the shared memory.
constexpr int captureMostGrabSegments = 6;
constexpr int captureFewestGrabSegments = 3;
constexpr std::size_t captureGrabSegmentMemory = std::size_t(96) << 20;
// How far the grabs may fall behind their ticks and catch up before a tick's frame is lost.
constexpr std::chrono::milliseconds captureGrabCatchUpLimit{250};
// How long a window's first picture waits for its client to paint what was covered until the
// capture began; a client that never answers is recorded as it stands after that.
constexpr std::chrono::milliseconds captureWindowRepaintLimit{500};
// How often the grabs look up where the keys go: a person moves the focus far less often.
constexpr std::chrono::milliseconds captureKeyboardFocusInterval{250};
// The length the audio taps deliver in (PulseAudioConnection asks for 10 ms fragments).
constexpr int captureAudioFragmentsPerSecond = 100;
// How long a stop waits for the sources to deliver the sound of the recorded span: a source
// that delivers in bursts may hold up to two seconds. Within the engine's limit for a stop.
constexpr std::chrono::milliseconds captureAudioTakeInLimit{2500};

void nameCurrentThread(const char* name) {
    pthread_setname_np(pthread_self(), name);
}

// Output pixel buffers, reused: a buffer returns when its last holder lets go. The count bounds
// how many frames wait for their outputs at once.
class CapturePixelBufferPool : public std::enable_shared_from_this<CapturePixelBufferPool> {
public:
    CapturePixelBufferPool(int width, int height, CapturePixelFormat format, int count) {
        for (int i = 0; i < count; ++i)
            m_free.push_back(CapturePixelBuffer::allocate(width, height, format));
    }

    std::shared_ptr<const CapturePixelBuffer> take() {
        std::shared_ptr<CapturePixelBuffer> buffer;
        {
            std::lock_guard lock(m_mutex);
            if (m_free.empty()) return nullptr;
            buffer = std::move(m_free.back());
            m_free.pop_back();
        }
        std::weak_ptr<CapturePixelBufferPool> pool = weak_from_this();
        CapturePixelBuffer* raw = buffer.get();
        return std::shared_ptr<const CapturePixelBuffer>(
            raw, [pool, buffer = std::move(buffer)](const CapturePixelBuffer*) mutable {
                if (auto alive = pool.lock()) {
                    std::lock_guard lock(alive->m_mutex);
                    alive->m_free.push_back(std::move(buffer));
                }
            });
    }

private:
    std::mutex m_mutex;
    std::vector<std::shared_ptr<CapturePixelBuffer>> m_free;
};

struct GrabbedFrame {
    int segment = 0;
    HostTime time;
    // The part of the segment's picture to convert, in pixels.
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool blank = false;
    // Root coordinates of the picture's top-left pixel.
    int originX = 0;
    int originY = 0;
    std::optional<CaptureFramePoint> pointer;
    // Root coordinates; the latest lookup.
    std::shared_ptr<const X11KeyboardFocus> focus;
};

// The focus in the pixels of a frame converted by `conversion`.
std::shared_ptr<const CaptureKeyboardFocus> keyboardFocusInFrame(
    const X11KeyboardFocus& focus, const GrabbedFrame& frame,
    const VideoFrameConversion& conversion) {
    const double sx = double(conversion.width) / double(std::max(1, frame.width));
    const double sy = double(conversion.height) / double(std::max(1, frame.height));
    const auto inFrame = [&](const X11WindowRect& r) {
        return CaptureFrameRect{conversion.x + (r.x - frame.originX) * sx,
                                conversion.y + (r.y - frame.originY) * sy, r.width * sx,
                                r.height * sy};
    };
    auto result = std::make_shared<CaptureKeyboardFocus>();
    if (focus.focusedWindow) result->focusedWindow = inFrame(*focus.focusedWindow);
    result->focusedIsOwn = focus.focusedIsOwn;
    for (const X11WindowRect& own : focus.ownWindows) result->ownWindows.push_back(inFrame(own));
    for (const X11StackedWindow& window : focus.windows) {
        const X11WindowRect& r = window.rect;
        result->screenWindows.push_back(
            {CaptureFrameRect{double(r.x), double(r.y), double(r.width), double(r.height)},
             window.isOwn});
    }
    return result;
}

struct OutputBinding {
    std::shared_ptr<CaptureStreamOutput> output;
    std::shared_ptr<SerialDispatchQueue> queue;
};

// One audio tap's samples on their way to the output: placed on the clock by their count, and
// handed on once the clock has reached them. The tap's thread fills it; a stop empties it.
struct AudioIntake {
    AudioIntake(CaptureStreamOutputType type, const char* what, int rate, int channels)
        : type(type),
          what(what),
          timeline(rate, channels, std::max(1, rate / captureAudioFragmentsPerSecond)) {}

    CaptureStreamOutputType type;
    const char* what;
    std::mutex mutex;
    std::condition_variable arrived;
    CaptureAudioTimeline timeline;
    bool finished = false;
};

}  // namespace capture_stream_detail

using namespace capture_stream_detail;

struct CaptureStream::Engine : std::enable_shared_from_this<CaptureStream::Engine> {
    CaptureStreamConfiguration configuration;
    std::weak_ptr<CaptureStreamDelegate> delegate;
    std::string displayName;
    std::weak_ptr<CaptureStream> stream;

    mutable std::mutex mutex;
    // Held by the one close that runs.
    std::mutex closeMutex;
    // The two stream threads' ids, kept after they end.
    std::thread::id captureThreadID;
    std::thread::id convertThreadID;
    CaptureContentFilter filter;
    std::map<CaptureStreamOutputType, OutputBinding> outputs;
    bool running = false;
    bool starting = false;

    // Grab and conversion, joined by the segment ring.
    std::unique_ptr<X11ShmGrabber> grabber;
    std::vector<std::unique_ptr<X11ShmSegment>> segments;
    std::condition_variable wake;
    std::deque<int> freeSegments;
    std::deque<GrabbedFrame> grabbed;
    bool stopping = false;
    std::thread captureThread;
    std::thread convertThread;
    std::shared_ptr<CapturePixelBufferPool> pool;
    int outputWidth = 0;
    int outputHeight = 0;
    // The window the grabber followed from the open on; 0 for a display.
    std::uint32_t openedWindow = 0;

    std::unique_ptr<PulseAudioConnection> systemTap;
    std::unique_ptr<PulseAudioConnection> microphoneTap;
    std::shared_ptr<AudioIntake> systemIntake;
    std::shared_ptr<AudioIntake> microphoneIntake;
    // Host nanoseconds: the stream's opening, and the latest screen frame handed on (0: none).
    std::atomic<std::int64_t> openedAt{0};
    std::atomic<std::int64_t> lastFrameTime{0};

    std::atomic<std::int64_t> framesGrabbed{0};
    std::atomic<std::int64_t> framesDelivered{0};
    std::atomic<std::int64_t> framesDroppedAtGrab{0};
    std::atomic<std::int64_t> framesDroppedAtDelivery{0};
    std::atomic<std::int64_t> audioBuffersDelivered{0};

    std::optional<OutputBinding> output(CaptureStreamOutputType type) const {
        std::lock_guard lock(mutex);
        const auto found = outputs.find(type);
        if (found == outputs.end()) return std::nullopt;
        return found->second;
    }

    void deliver(CaptureStreamOutputType type, CaptureSampleBuffer sample) {
        const auto binding = output(type);
        if (!binding) return;
        auto owner = stream.lock();
        if (!owner) return;
        binding->queue->async([owner, binding, type, sample = std::move(sample)] {
            binding->output->didOutputSampleBuffer(*owner, sample, type);
        });
    }

    double frameInterval() const {
        const MediaTime& interval = configuration.minimumFrameInterval;
        return double(interval.value) / double(interval.timescale);
    }

    // The captured area of the content in pixels (X11 has one pixel a point), clipped to it.
    struct Area {
        int left = 0;
        int top = 0;
        int width = 0;
        int height = 0;
    };
    static Area regionOf(const std::optional<CaptureFrameRect>& sourceRect, int width, int height) {
        if (!sourceRect) return {0, 0, width, height};
        // The rectangle may come unstandardised; its sizes count without sign.
        const CaptureFrameRect& r = *sourceRect;
        const double x = r.width < 0 ? r.x + r.width : r.x;
        const double y = r.height < 0 ? r.y + r.height : r.y;
        const int left = std::clamp(int(std::floor(x)), 0, width);
        const int top = std::clamp(int(std::floor(y)), 0, height);
        const int right = std::clamp(int(std::ceil(x + std::abs(r.width))), left, width);
        const int bottom = std::clamp(int(std::ceil(y + std::abs(r.height))), top, height);
        return {left, top, right - left, bottom - top};
    }

    std::optional<CaptureStreamError> open() {
        const MediaTime& interval = configuration.minimumFrameInterval;
        if (interval.value <= 0 || interval.timescale <= 0)
            return CaptureStreamError("The frame rate must be above 0.");
        grabber = X11ShmGrabber::open(displayName);
        if (!grabber)
            return CaptureStreamError(
                "The display cannot be reached, or it cannot share pictures with this program.");
        const CaptureContentFilter current = currentFilter();
        int sourceWidth = 0;
        int sourceHeight = 0;
        if (current.window) {
            const auto geometry = grabber->windowGeometry(current.window->windowID);
            if (!geometry) return CaptureStreamError("The window is not on the screen.");
            sourceWidth = geometry->width;
            sourceHeight = geometry->height;
        } else if (current.display) {
            const CaptureSourceRect& frame = current.display->frame;
            if (frame.x < 0 || frame.y < 0 || frame.width < 1 || frame.height < 1 ||
                frame.x + frame.width > grabber->screenWidth() ||
                frame.y + frame.height > grabber->screenHeight())
                return CaptureStreamError("The display is not part of the screen.");
            sourceWidth = int(frame.width);
            sourceHeight = int(frame.height);
        } else {
            return CaptureStreamError("The content filter names no display and no window.");
        }
        const Area area = regionOf(configuration.sourceRect, sourceWidth, sourceHeight);
        if (area.width < 1 || area.height < 1)
            return CaptureStreamError("The area to capture lies outside the content.");
        if (current.window) {
            // Parts another window covered (Vexelo's own, often) hold only the window's
            // background until its client repaints them: the first frame waits for that.
            grabber->followWindow(current.window->windowID, captureWindowRepaintLimit);
            openedWindow = current.window->windowID;
        }
        outputWidth = int(configuration.width > 0 ? configuration.width : area.width);
        outputHeight = int(configuration.height > 0 ? configuration.height : area.height);
        if (configuration.pixelFormat == CapturePixelFormat::yuv420vBiPlanar) {
            outputWidth = std::max(2, outputWidth & ~1);
            outputHeight = std::max(2, outputHeight & ~1);
        }
        // A window may grow while it is followed: its segments hold the whole screen or more.
        std::size_t bytes = std::size_t(sourceWidth) * sourceHeight * 4;
        if (current.window)
            bytes =
                std::max(bytes, std::size_t(grabber->screenWidth()) * grabber->screenHeight() * 4);
        const int segmentCount = int(std::clamp<std::size_t>(
            captureGrabSegmentMemory / bytes, captureFewestGrabSegments, captureMostGrabSegments));
        for (int i = 0; i < segmentCount; ++i) {
            auto segment = grabber->createSegment(bytes);
            if (!segment) return CaptureStreamError("The display refused a shared picture buffer.");
            segments.push_back(std::move(segment));
            freeSegments.push_back(i);
        }
        pool = std::make_shared<CapturePixelBufferPool>(
            outputWidth, outputHeight, configuration.pixelFormat,
            // Frames wait for their outputs (the queue depth) and then in the movie encoder's
            // queue, holding their buffers until the encoder has read them.
            std::max(1, configuration.queueDepth) +
                screenMovieVideoQueueLimit(outputWidth, outputHeight,
                                           std::int64_t(std::lround(1.0 / frameInterval()))) +
                2);
        return openAudio();
    }

    std::optional<CaptureStreamError> openTap(std::unique_ptr<PulseAudioConnection>& tap,
                                              std::shared_ptr<AudioIntake>& intake,
                                              const std::string& source, const char* thread,
                                              CaptureStreamOutputType type, const char* what) {
        try {
            tap = std::make_unique<PulseAudioConnection>(thread);
            PulseAudioSource from;
            from.name = source;
            from.channels = unsigned(std::max(1, configuration.channelCount));
            intake = std::make_shared<AudioIntake>(
                type, what, std::max(1, configuration.sampleRate), int(from.channels));
            std::weak_ptr<Engine> weak = weak_from_this();
            tap->startRecording(
                from, [weak, intake](const float* samples, std::size_t frames, unsigned channels) {
                    if (auto self = weak.lock())
                        self->receiveAudio(*intake, samples, frames, channels);
                });
            if (!tap->waitUntilRecording())
                return CaptureStreamError(std::string("The ") + what + " could not be recorded.");
        } catch (const PulseAudioError& error) {
            return CaptureStreamError(std::string("The ") + what +
                                      " could not be recorded: " + error.what());
        }
        return std::nullopt;
    }

    std::optional<CaptureStreamError> openAudio() {
        openedAt = captureHostTimeNow().nanoseconds;
        if (!configuration.capturesAudio) return std::nullopt;
        if (output(CaptureStreamOutputType::audio)) {
            const std::optional<std::string> monitor = pulseAudioDefaultSinkMonitor();
            if (!monitor)
                return CaptureStreamError(
                    "The system audio could not be recorded: there is no default output.");
            if (auto error = openTap(systemTap, systemIntake, *monitor, "vexelo-sysaudio",
                                     CaptureStreamOutputType::audio, "system audio"))
                return error;
        }
        if (configuration.captureMicrophone && output(CaptureStreamOutputType::microphone)) {
            const std::string source = configuration.microphoneCaptureDeviceID &&
                                               !configuration.microphoneCaptureDeviceID->empty()
                                           ? *configuration.microphoneCaptureDeviceID
                                           : "@DEFAULT_SOURCE@";
            if (auto error = openTap(microphoneTap, microphoneIntake, source, "vexelo-mic",
                                     CaptureStreamOutputType::microphone, "microphone"))
                return error;
        }
        return std::nullopt;
    }

    // On the tap's thread, or at the end with the tap stopped; `intake.mutex` held.
    void deliverAudio(AudioIntake& intake, std::optional<CaptureAudioTimeline::Piece> piece) {
        const double opened = HostTime{openedAt}.seconds();
        for (const CaptureAudioTimeline::Gap& gap : intake.timeline.takeGaps())
            captureEngineLog().notice(
                "The {} delivered nothing for {:.0f} ms at {:.3f} s into the stream; silence "
                "fills the gap.",
                intake.what, gap.length.seconds() * 1000, gap.start.seconds() - opened);
        if (!piece) return;
        // In buffers of a fragment at most, as the tap delivers them: the pause clock keeps or
        // drops each whole.
        const int rate = intake.timeline.sampleRate();
        const int channels = intake.timeline.channels();
        const std::int64_t most = std::max(1, rate / captureAudioFragmentsPerSecond);
        for (std::int64_t first = 0; first < piece->frames; first += most) {
            const std::int64_t frames = std::min(most, piece->frames - first);
            auto buffer = std::make_shared<CaptureAudioBuffer>();
            buffer->sampleRate = rate;
            buffer->channels = channels;
            buffer->frames = frames;
            const auto from = piece->samples.begin() + std::ptrdiff_t(first * channels);
            buffer->samples.assign(from, from + std::ptrdiff_t(frames * channels));
            const HostTime start = piece->presentation + HostTime{first * 1'000'000'000 / rate};
            const HostTime duration{frames * 1'000'000'000 / rate};
            ++audioBuffersDelivered;
            deliver(intake.type, CaptureSampleBuffer(
                                     std::shared_ptr<const CaptureAudioBuffer>(std::move(buffer)),
                                     {CaptureSampleTiming{duration, start, std::nullopt}}));
        }
    }

    void receiveAudio(AudioIntake& intake, const float* samples, std::size_t frames,
                      unsigned channels) {
        if (frames == 0) return;
        {
            std::lock_guard lock(intake.mutex);
            if (intake.finished) return;
            const HostTime now = captureHostTimeNow();
            intake.timeline.receive(now, samples, std::int64_t(frames), int(channels));
            // Never past the frames handed on so far: a stop ends the sound where they end,
            // however late its threads end.
            const std::int64_t lastFrame = lastFrameTime;
            const HostTime framesEnd = HostTime{lastFrame} + HostTime::fromSeconds(frameInterval());
            deliverAudio(intake,
                         intake.timeline.release(lastFrame == 0 ? now : std::min(now, framesEnd)));
        }
        intake.arrived.notify_all();
    }

    // At a stop, with the frames ended: waits, within a bound, until every tap has delivered the
    // sound of the recorded span. A tap that delivered nothing at all, or whose source went
    // away, is not waited for.
    void takeInRemainingAudio(HostTime end) {
        const auto deadline = std::chrono::steady_clock::now() + captureAudioTakeInLimit;
        const std::pair<AudioIntake*, PulseAudioConnection*> taps[] = {
            {systemIntake.get(), systemTap.get()}, {microphoneIntake.get(), microphoneTap.get()}};
        for (const auto& [intake, tap] : taps) {
            if (!intake || !tap) continue;
            std::optional<HostTime> covered;
            for (;;) {
                {
                    std::unique_lock lock(intake->mutex);
                    // In slices: the tap's liveness is asked outside the intake's lock, which
                    // the tap's thread takes inside its own.
                    intake->arrived.wait_until(
                        lock,
                        std::min(deadline,
                                 std::chrono::steady_clock::now() + std::chrono::milliseconds(50)),
                        [&] {
                            covered = intake->timeline.coveredUntil();
                            return !covered || *covered >= end;
                        });
                }
                if (!covered || *covered >= end) break;
                if (std::chrono::steady_clock::now() >= deadline || !tap->isRecording()) {
                    captureEngineLog().notice(
                        "The {} delivered its sound only up to {:.0f} ms before the end of the "
                        "recording.",
                        intake->what, (end - *covered).seconds() * 1000);
                    break;
                }
            }
        }
    }

    // Hands on what the taps delivered, up to `end`; with the taps stopped.
    void finishAudio(HostTime end) {
        for (AudioIntake* intake : {systemIntake.get(), microphoneIntake.get()}) {
            if (!intake) continue;
            std::lock_guard lock(intake->mutex);
            if (intake->finished) continue;
            deliverAudio(*intake, intake->timeline.finish(end));
            intake->finished = true;
        }
    }

    // The end of the recorded span: the latest frame handed on, for as long as a frame lasts.
    HostTime recordedEnd() const {
        const std::int64_t last = lastFrameTime;
        if (last == 0) return captureHostTimeNow();
        return HostTime{last} + HostTime::fromSeconds(frameInterval());
    }

    CaptureContentFilter currentFilter() const {
        std::lock_guard lock(mutex);
        return filter;
    }

    // The capture thread: one grab a frame interval, into a free segment, stamped as it is taken.
    // A busy machine wakes this thread late now and then, and a conversion held up keeps the
    // segments a while: a tick that comes late is grabbed at once and the ticks after it catch
    // up, each frame stamped when it is taken. Only a tick left further behind than the
    // catch-up limit loses its frame.
    void captureLoop() {
        nameCurrentThread("vexelo-grab");
        using Clock = std::chrono::steady_clock;
        const auto interval = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(frameInterval()));
        const auto catchUpLimit = std::max<Clock::duration>(
            interval, std::chrono::duration_cast<Clock::duration>(captureGrabCatchUpLimit));
        auto next = Clock::now();
        auto nextFocusLookup = next;
        std::shared_ptr<const X11KeyboardFocus> focus;
        const auto pid = std::uint32_t(::getpid());
        std::uint32_t followedWindow = openedWindow;
        for (;;) {
            {
                std::unique_lock lock(mutex);
                if (wake.wait_until(lock, next, [&] { return stopping; })) break;
            }
            const auto now = Clock::now();
            if (now - next > catchUpLimit) {
                const auto missed = (now - next - catchUpLimit) / interval + 1;
                framesDroppedAtGrab += missed;
                next += interval * missed;
            }
            const auto tick = next;
            next += interval;
            int segmentIndex = -1;
            {
                std::unique_lock lock(mutex);
                if (wake.wait_until(lock, tick + catchUpLimit,
                                    [&] { return stopping || !freeSegments.empty(); }) &&
                    !stopping) {
                    segmentIndex = freeSegments.front();
                    freeSegments.pop_front();
                }
                if (stopping) break;
            }
            if (segmentIndex < 0) {
                ++framesDroppedAtGrab;
                continue;
            }
            X11ShmSegment& segment = *segments[std::size_t(segmentIndex)];
            const CaptureContentFilter current = currentFilter();
            GrabbedFrame frame;
            frame.segment = segmentIndex;
            frame.time = captureHostTimeNow();
            bool grabbedOK = false;
            if (current.window) {
                if (followedWindow != current.window->windowID) {
                    followedWindow = current.window->windowID;
                    grabber->followWindow(followedWindow, captureWindowRepaintLimit);
                }
                grabbedOK = grabber->grabWindow(segment, followedWindow);
            } else if (current.display) {
                const CaptureSourceRect& d = current.display->frame;
                const Area area = regionOf(configuration.sourceRect, int(d.width), int(d.height));
                grabbedOK = grabber->grabRootArea(segment, int(d.x) + area.left,
                                                  int(d.y) + area.top, area.width, area.height);
                frame.width = area.width;
                frame.height = area.height;
                frame.originX = int(d.x) + area.left;
                frame.originY = int(d.y) + area.top;
            }
            if (grabbedOK && current.window) {
                const Area area =
                    regionOf(configuration.sourceRect, segment.width(), segment.height());
                frame.left = area.left;
                frame.top = area.top;
                frame.width = area.width;
                frame.height = area.height;
                if (const auto& geometry = grabber->grabbedWindowGeometry()) {
                    frame.originX = geometry->x + area.left;
                    frame.originY = geometry->y + area.top;
                }
            }
            // The pointer as the picture has it: every way of moving it counts, a warp too.
            if (const auto pointer = grabber->pointerLocation())
                frame.pointer = CaptureFramePoint{double(pointer->x), double(pointer->y)};
            if (Clock::now() >= nextFocusLookup) {
                const auto found = x11KeyboardFocus(grabber->connection(), pid);
                focus = found ? std::make_shared<const X11KeyboardFocus>(*found) : nullptr;
                nextFocusLookup = Clock::now() + captureKeyboardFocusInterval;
            }
            frame.focus = focus;
            frame.blank = !grabbedOK || frame.width < 1 || frame.height < 1;
            if (grabber->connection().hasError()) {
                fail(CaptureStreamError("The connection to the display was lost."));
                break;
            }
            ++framesGrabbed;
            {
                std::lock_guard lock(mutex);
                grabbed.push_back(frame);
            }
            wake.notify_all();
        }
    }

    // The conversion thread: from the grab's shared memory straight into an output buffer.
    void convertLoop() {
        nameCurrentThread("vexelo-convert");
        VideoFrameConverter converter;
        for (;;) {
            GrabbedFrame frame;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [&] { return stopping || !grabbed.empty(); });
                if (stopping) break;
                frame = grabbed.front();
                grabbed.pop_front();
            }
            const auto giveBack = [&] {
                {
                    std::lock_guard lock(mutex);
                    freeSegments.push_back(frame.segment);
                }
                wake.notify_all();
            };
            const HostTime duration = HostTime::fromSeconds(frameInterval());
            CaptureFrameInfo info;
            if (frame.blank) {
                giveBack();
                // A window that is gone or hidden gives frames without pictures.
                info.status = std::int64_t(CaptureFrameStatus::blank);
                lastFrameTime = frame.time.nanoseconds;
                deliver(CaptureStreamOutputType::screen,
                        CaptureSampleBuffer(
                            std::shared_ptr<const CapturePixelBuffer>{},
                            {CaptureSampleTiming{duration, frame.time, std::nullopt}}, info));
                continue;
            }
            std::shared_ptr<const CapturePixelBuffer> buffer = pool->take();
            if (!buffer) {
                giveBack();
                ++framesDroppedAtDelivery;
                continue;
            }
            const X11ShmSegment& segment = *segments[std::size_t(frame.segment)];
            const VideoFrameConversion conversion =
                fittedVideoFrameConversion(frame.width, frame.height, outputWidth, outputHeight,
                                           configuration.preservesAspectRatio);
            const std::uint8_t* source = segment.data() +
                                         std::size_t(frame.top) * segment.bytesPerRow() +
                                         std::size_t(frame.left) * 4;
            try {
                if (buffer->pixelFormat() == CapturePixelFormat::yuv420vBiPlanar &&
                    frame.width == outputWidth && frame.height == outputHeight)
                    // Not scaled: the encoder's rows straight from the grab's, in one pass.
                    convertBGRXToNV12(source, segment.bytesPerRow(), frame.width, frame.height,
                                      buffer->mutablePlaneData(0), buffer->plane(0).bytesPerRow,
                                      buffer->mutablePlaneData(1), buffer->plane(1).bytesPerRow);
                else if (buffer->pixelFormat() == CapturePixelFormat::bgra)
                    converter.convertToBGRA(conversion, source, segment.bytesPerRow(),
                                            buffer->mutablePlaneData(0),
                                            buffer->plane(0).bytesPerRow);
                else
                    converter.convert(conversion, source, segment.bytesPerRow(),
                                      buffer->mutablePlaneData(0), buffer->plane(0).bytesPerRow,
                                      buffer->mutablePlaneData(1), buffer->plane(1).bytesPerRow);
            } catch (const std::exception& error) {
                giveBack();
                fail(CaptureStreamError(error.what()));
                break;
            }
            giveBack();
            info.status = std::int64_t(CaptureFrameStatus::complete);
            info.contentRect = CaptureFrameRect{0, 0, double(frame.width), double(frame.height)};
            info.contentScale = double(conversion.width) / double(frame.width);
            info.scaleFactor = 1.0;
            info.pointerLocation = frame.pointer;
            if (frame.focus)
                info.keyboardFocus = keyboardFocusInFrame(*frame.focus, frame, conversion);
            ++framesDelivered;
            lastFrameTime = frame.time.nanoseconds;
            deliver(CaptureStreamOutputType::screen,
                    CaptureSampleBuffer(std::move(buffer),
                                        {CaptureSampleTiming{duration, frame.time, std::nullopt}},
                                        info));
        }
    }

    // Stops the threads and taps; safe to call more than once and from the stream's threads.
    // Overlapping closes (a stop, a failure, a superseded start) run one after the other. A
    // stop `takesInAudio`: the taps' sound reaches to the end of the frames.
    void close(bool takesInAudio = false) {
        const std::thread::id current = std::this_thread::get_id();
        bool onStreamThread;
        {
            std::lock_guard lock(mutex);
            stopping = true;
            onStreamThread = current == captureThreadID || current == convertThreadID;
        }
        wake.notify_all();
        // A stream thread must not wait for a closer that is joining it: a thread of its own
        // closes for it.
        if (onStreamThread) {
            std::thread([self = shared_from_this(), takesInAudio] {
                self->close(takesInAudio);
            }).detach();
            return;
        }
        std::lock_guard closing(closeMutex);
        release(takesInAudio);
    }

    // What `close` takes down, with `closeMutex` held.
    void release(bool takesInAudio = false) {
        for (std::thread* thread : {&captureThread, &convertThread})
            if (thread->joinable()) thread->join();
        const HostTime end = takesInAudio ? recordedEnd() : captureHostTimeNow();
        if (takesInAudio) takeInRemainingAudio(end);
        if (systemTap) systemTap->stopRecording();
        if (microphoneTap) microphoneTap->stopRecording();
        finishAudio(end);
        systemTap.reset();
        microphoneTap.reset();
        systemIntake.reset();
        microphoneIntake.reset();
        lastFrameTime = 0;
        {
            // A start that finished opening after the stop read the flags has set it again.
            std::lock_guard lock(mutex);
            running = false;
            grabbed.clear();
            freeSegments.clear();
        }
        segments.clear();
        if (grabber) grabber->releaseWindow();
        grabber.reset();
        pool.reset();
    }

    // Waits until the outputs' queues have run what was handed to them.
    void drainOutputs() {
        std::vector<std::shared_ptr<SerialDispatchQueue>> queues;
        {
            std::lock_guard lock(mutex);
            for (const auto& [type, binding] : outputs) queues.push_back(binding.queue);
        }
        for (const auto& queue : queues) queue->sync([] {});
    }

    void fail(const CaptureStreamError& error) {
        {
            std::lock_guard lock(mutex);
            if (!running) return;
            running = false;
        }
        auto self = shared_from_this();
        std::thread([self, error] {
            self->close();
            auto owner = self->stream.lock();
            if (auto listener = self->delegate.lock(); listener && owner)
                listener->didStopWithError(*owner, error);
        }).detach();
    }
};

std::shared_ptr<CaptureStream> CaptureStream::create(CaptureContentFilter filter,
                                                     CaptureStreamConfiguration configuration,
                                                     std::weak_ptr<CaptureStreamDelegate> delegate,
                                                     std::string displayName) {
    std::shared_ptr<CaptureStream> stream(new CaptureStream(
        std::move(filter), std::move(configuration), std::move(delegate), std::move(displayName)));
    stream->m_engine->stream = stream;
    return stream;
}

CaptureStream::CaptureStream(CaptureContentFilter filter, CaptureStreamConfiguration configuration,
                             std::weak_ptr<CaptureStreamDelegate> delegate, std::string displayName)
    : m_configuration(configuration), m_engine(std::make_shared<Engine>()) {
    m_engine->configuration = std::move(configuration);
    m_engine->filter = std::move(filter);
    m_engine->delegate = std::move(delegate);
    m_engine->displayName = std::move(displayName);
}

CaptureStream::~CaptureStream() {
    {
        std::lock_guard lock(m_engine->mutex);
        m_engine->running = false;
    }
    m_engine->close();
}

void CaptureStream::addStreamOutput(std::shared_ptr<CaptureStreamOutput> output,
                                    CaptureStreamOutputType type,
                                    std::shared_ptr<SerialDispatchQueue> queue) {
    if (!output || !queue) throw CaptureStreamError("A stream output needs an object and a queue.");
    if (type != CaptureStreamOutputType::screen && !m_configuration.capturesAudio)
        throw CaptureStreamError("The stream is not configured to capture audio.");
    if (type == CaptureStreamOutputType::microphone && !m_configuration.captureMicrophone)
        throw CaptureStreamError("The stream is not configured to capture the microphone.");
    std::lock_guard lock(m_engine->mutex);
    if (m_engine->running || m_engine->starting)
        throw CaptureStreamError("Outputs are added before the stream starts.");
    if (!m_engine->outputs.emplace(type, OutputBinding{std::move(output), std::move(queue)}).second)
        throw CaptureStreamError("The stream already has an output of this type.");
}

void CaptureStream::removeStreamOutput(CaptureStreamOutputType type) {
    std::lock_guard lock(m_engine->mutex);
    m_engine->outputs.erase(type);
}

void CaptureStream::startCapture(Completion completion) {
    auto engine = m_engine;
    {
        std::lock_guard lock(engine->mutex);
        if (engine->running || engine->starting) {
            if (completion) completion(CaptureStreamError("The stream is already running."));
            return;
        }
        engine->starting = true;
        engine->stopping = false;
    }
    std::thread([engine, completion = std::move(completion)] {
        nameCurrentThread("vexelo-stream");
        std::optional<CaptureStreamError> error;
        {
            // A stop that comes while the stream opens closes it once it is open.
            std::lock_guard closing(engine->closeMutex);
            error = engine->open();
            if (!error) {
                bool stopped;
                {
                    std::lock_guard lock(engine->mutex);
                    engine->starting = false;
                    stopped = engine->stopping;
                    if (!stopped) {
                        engine->running = true;
                        engine->captureThread = std::thread([engine] { engine->captureLoop(); });
                        engine->convertThread = std::thread([engine] { engine->convertLoop(); });
                        engine->captureThreadID = engine->captureThread.get_id();
                        engine->convertThreadID = engine->convertThread.get_id();
                    }
                }
                // A stop that closed before this open took the lock left what it opened.
                if (stopped) engine->release();
            }
        }
        if (error) {
            engine->close();
            std::lock_guard lock(engine->mutex);
            engine->starting = false;
        }
        if (completion) completion(error);
    }).detach();
}

void CaptureStream::stopCapture(Completion completion) {
    auto engine = m_engine;
    std::thread([engine, completion = std::move(completion)] {
        bool wasRunning;
        {
            // A stream still opening counts as running: the close below waits for the open
            // and takes it down.
            std::lock_guard lock(engine->mutex);
            wasRunning = engine->running || engine->starting;
            engine->running = false;
        }
        engine->close(wasRunning);
        // What was handed on before the stop has reached the outputs when the stop completes.
        engine->drainOutputs();
        if (completion)
            completion(wasRunning ? std::nullopt : std::optional(CaptureStreamError::notRunning()));
    }).detach();
}

void CaptureStream::updateContentFilter(CaptureContentFilter filter) {
    std::lock_guard lock(m_engine->mutex);
    m_engine->filter = std::move(filter);
}

CaptureContentFilter CaptureStream::contentFilter() const {
    std::lock_guard lock(m_engine->mutex);
    return m_engine->filter;
}

bool CaptureStream::isRunning() const {
    std::lock_guard lock(m_engine->mutex);
    return m_engine->running;
}

CaptureStreamStatistics CaptureStream::statistics() const {
    CaptureStreamStatistics s;
    s.framesGrabbed = m_engine->framesGrabbed;
    s.framesDelivered = m_engine->framesDelivered;
    s.framesDroppedAtGrab = m_engine->framesDroppedAtGrab;
    s.framesDroppedAtDelivery = m_engine->framesDroppedAtDelivery;
    s.audioBuffersDelivered = m_engine->audioBuffersDelivered;
    return s;
}

}  // namespace vexelo
