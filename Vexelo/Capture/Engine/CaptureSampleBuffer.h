#pragma once

// The media samples of a recording: pictures and audio buffers stamped with the host clock.
// The pixel and audio data are immutable once made and shared, so a retimed copy of a sample,
// a preview and the movie writer all hold the same bytes.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "Vexelo/Capture/HostTime.h"

namespace vexelo {

struct CameraSampleBuffer;

// The host clock that stamps every sample: the monotonic clock, in nanoseconds.
HostTime captureHostTimeNow();

enum class CapturePixelFormat : std::uint32_t {
    // Bi-planar 4:2:0 Y'CbCr, video range ('420v'): a luma plane and an interleaved CbCr plane.
    yuv420vBiPlanar = 0x34323076,
    // 32 bits a pixel, bytes B, G, R, A ('BGRA').
    bgra = 0x42475241,
};

class CapturePixelBuffer {
public:
    struct Plane {
        const std::uint8_t* data = nullptr;
        int bytesPerRow = 0;
        int rows = 0;
    };

    // `storage` owns the bytes the planes point into and is released with the last reference.
    CapturePixelBuffer(int width, int height, CapturePixelFormat format, std::vector<Plane> planes,
                       std::shared_ptr<const void> storage);
    ~CapturePixelBuffer();
    CapturePixelBuffer(const CapturePixelBuffer&) = delete;
    CapturePixelBuffer& operator=(const CapturePixelBuffer&) = delete;

    // A buffer of its own memory, rows aligned for vector loads; for pictures made in memory.
    static std::shared_ptr<CapturePixelBuffer> allocate(int width, int height,
                                                        CapturePixelFormat format);

    int width() const { return m_width; }
    int height() const { return m_height; }
    CapturePixelFormat pixelFormat() const { return m_format; }
    std::size_t planeCount() const { return m_planes.size(); }
    const Plane& plane(std::size_t index) const { return m_planes.at(index); }
    // For the one who made the buffer, before it is handed on.
    std::uint8_t* mutablePlaneData(std::size_t index) const {
        return const_cast<std::uint8_t*>(m_planes.at(index).data);
    }
    const std::shared_ptr<const void>& storage() const { return m_storage; }

private:
    int m_width;
    int m_height;
    CapturePixelFormat m_format;
    std::vector<Plane> m_planes;
    std::shared_ptr<const void> m_storage;
};

// Interleaved 32-bit float samples.
struct CaptureAudioBuffer {
    int sampleRate = 48000;
    int channels = 2;
    std::int64_t frames = 0;
    std::vector<float> samples;
};

// One timing entry of a sample; an absent time is the invalid time.
struct CaptureSampleTiming {
    std::optional<HostTime> duration;
    std::optional<HostTime> presentationTimeStamp;
    std::optional<HostTime> decodeTimeStamp;

    bool operator==(const CaptureSampleTiming&) const = default;
};

// The status of a screen frame as the screen stream reports it (raw values as the platform's).
enum class CaptureFrameStatus : std::int64_t {
    complete = 0,
    idle = 1,
    blank = 2,
    suspended = 3,
    started = 4,
    stopped = 5,
};

// Rectangle in points, origin top-left.
struct CaptureFrameRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    bool operator==(const CaptureFrameRect&) const = default;
};

struct CaptureFramePoint {
    double x = 0;
    double y = 0;

    bool operator==(const CaptureFramePoint&) const = default;
};

// A top-level window on the screen as a frame was taken.
struct CaptureScreenWindow {
    // In display space, as `CaptureFrameInfo::pointerLocation`.
    CaptureFrameRect rect;
    // One of this process's own.
    bool isOwn = false;

    bool operator==(const CaptureScreenWindow&) const = default;
};

// Where typed keys went as a frame was taken, in the frame's own pixels, origin top-left, and
// which windows the screen showed.
struct CaptureKeyboardFocus {
    // The window with the keyboard focus; absent when no window has it.
    std::optional<CaptureFrameRect> focusedWindow;
    // The focused window is one of this process's own.
    bool focusedIsOwn = false;
    // This process's own windows on the screen.
    std::vector<CaptureFrameRect> ownWindows;
    // Every window on the screen, bottom of the stack first; in display space, not the frame's.
    std::vector<CaptureScreenWindow> screenWindows;

    // Whether the window on top at `point` (display space) is one of this process's own.
    bool isOwnWindowAt(CaptureFramePoint point) const;

    bool operator==(const CaptureKeyboardFocus&) const = default;
};

// What the screen stream attaches to a frame.
struct CaptureFrameInfo {
    // The status as a raw value; absent when the frame carries none.
    std::optional<std::int64_t> status;
    // Where the content lies in the frame, in points; absent when not reported.
    std::optional<CaptureFrameRect> contentRect;
    std::optional<double> contentScale;
    std::optional<double> scaleFactor;
    // Where the pointer was as the frame was grabbed, in display space (points from the top-left
    // of the first screen); absent when it was on no screen of the display.
    std::optional<CaptureFramePoint> pointerLocation;
    // Where keys went, looked up a few times a second; absent when not known.
    std::shared_ptr<const CaptureKeyboardFocus> keyboardFocus;
};

class CaptureSampleBuffer {
public:
    CaptureSampleBuffer();
    CaptureSampleBuffer(std::shared_ptr<const CapturePixelBuffer> image,
                        std::vector<CaptureSampleTiming> timing, CaptureFrameInfo info = {});
    CaptureSampleBuffer(std::shared_ptr<const CaptureAudioBuffer> audio,
                        std::vector<CaptureSampleTiming> timing);
    ~CaptureSampleBuffer();
    CaptureSampleBuffer(const CaptureSampleBuffer&);
    CaptureSampleBuffer(CaptureSampleBuffer&&) noexcept;
    CaptureSampleBuffer& operator=(const CaptureSampleBuffer&);
    CaptureSampleBuffer& operator=(CaptureSampleBuffer&&) noexcept;

    // A camera frame stamped with the host time at which it arrived; camera clocks are their
    // own, so the arrival is what lines the frame up with the screen and the pause clock.
    static CaptureSampleBuffer fromCamera(const CameraSampleBuffer& frame, HostTime arrival);

    // A buffer with media data or at least one timing entry.
    bool isValid() const;
    const std::shared_ptr<const CapturePixelBuffer>& imageBuffer() const { return m_image; }
    const std::shared_ptr<const CaptureAudioBuffer>& audioBuffer() const { return m_audio; }
    const std::vector<CaptureSampleTiming>& timing() const { return m_timing; }
    // The first entry's presentation time; absent (invalid) without one.
    std::optional<HostTime> presentationTimeStamp() const;
    const CaptureFrameInfo& frameInfo() const { return m_info; }

    // The same media data and attachments with other timing.
    CaptureSampleBuffer withTiming(std::vector<CaptureSampleTiming> timing) const;

private:
    std::shared_ptr<const CapturePixelBuffer> m_image;
    std::shared_ptr<const CaptureAudioBuffer> m_audio;
    std::vector<CaptureSampleTiming> m_timing;
    CaptureFrameInfo m_info;
};

}  // namespace vexelo
