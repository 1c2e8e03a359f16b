#pragma once

// The preview's processed camera picture. It follows the camera player while it is scrubbed or
// driven: a timer polls the player's frame at the preview's frame rate (at most 60 times a
// second), each new frame is framed to a modest pixel size and processed off the main thread,
// one frame at a time (frames that arrive meanwhile are dropped, not queued), processed frames
// are kept in the window's frame cache and the latest one is drawn. It prewarms the cache ahead
// of the playhead, offers the key-colour eyedropper and detects the key colour on request.
//
// Main thread only.

#include <QRect>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "Vexelo/Foundation/Uuid.h"
#include "Vexelo/Model/TimelineGeometryPrimitives.h"
#include "Vexelo/Model/TimelineWebcam.h"
#include "Vexelo/Rendering/Frames/PixelBuffer.h"
#include "Vexelo/Webcam/Preview/WebcamPreviewFrameCacheKey.h"
#include "Vexelo/Webcam/Preview/WebcamPreviewPrewarm.h"

namespace vexelo {

class PreviewPlayer;
class PreviewPlayerItem;
class TimelinePreviewCacheCoordinator;
class WebcamSegmentationProcessor;
class LiveWebcamBackgroundNSView;

// What the preview hands the view on every update.
struct LiveWebcamBackgroundView {
    std::shared_ptr<PreviewPlayer> player;
    TimelineWebcamBackgroundMode mode = TimelineWebcamBackgroundMode::normal;
    TimelineWebcamMatteMethod matteMethod = TimelineWebcamMatteMethod::personSegmentation;
    TimelineGreenScreenSettings greenScreenSettings;
    TimelineWebcamColorCorrectionSettings colorCorrectionSettings;
    bool isSamplingKeyColor = false;
    // A new value asks for one automatic key-colour detection.
    Uuid autoDetectKeyColorRequestID;
    // Playhead, timeline seconds.
    double timelineTime = 0;
    // Camera file time at the playhead, when the camera has a clip there.
    std::optional<double> sourceTime;
    // Size of the camera picture in the preview, points.
    CanvasSize targetSize;
    double targetFPS = 30;
    std::shared_ptr<TimelinePreviewCacheCoordinator> cache;
    std::function<void(const TimelineRGBAColor&)> onSampleKeyColor;
    // Source seconds per timeline second of the camera clip at the playhead, so that prewarmed
    // frames land at the timeline times they are shown at.
    double sourceSpeed = 1;

    LiveWebcamBackgroundNSView* makeView(QWidget* parent = nullptr) const;
    void updateView(LiveWebcamBackgroundNSView& view) const;
};

// Counters of the view's work, kept in memory only.
struct WebcamPreviewDiagnosticsState {
    double windowStartTime = 0;
    double lastTickTime = 0;
    std::int64_t ticks = 0;
    std::int64_t draws = 0;
    std::int64_t cacheHits = 0;
    std::int64_t cacheMisses = 0;
    std::int64_t pixelBufferMisses = 0;
    std::int64_t fallbackPixelBufferHits = 0;
    std::int64_t processingStarts = 0;
    std::int64_t processingCompletions = 0;
    std::int64_t processingBusySkips = 0;
    std::int64_t processingThrottleSkips = 0;
    std::int64_t slowProcessingFrames = 0;
    double totalTickIntervalMs = 0;
    double maxTickIntervalMs = 0;
    double lastProcessingMs = 0;
};

class LiveWebcamBackgroundNSView : public QWidget {
public:
    // Runs a call on the main thread after the current one.
    using MainQueue = std::function<void(std::function<void()>)>;
    // Runs a call off the main thread.
    using BackgroundQueue = std::function<void(std::function<void()>)>;
    using ProcessorFactory = std::function<std::shared_ptr<WebcamSegmentationProcessor>()>;

    // What the view runs its work on; each empty member takes the real one (the Qt main
    // thread's event loop, the global thread pool, the monotonic clock in seconds, preview
    // processors, a utility thread per prewarm, a poll timer that fires by itself).
    struct Environment {
        MainQueue mainQueue;
        BackgroundQueue processingQueue;
        std::function<double()> hostTime;
        ProcessorFactory makeProcessor;
        WebcamPreviewPrewarmer::TaskLauncher prewarmLauncher;
        // Why no person can be separated on this machine; asked once, at the start.
        std::function<std::optional<std::string>()> segmentationUnavailableReason;
        // False leaves polling to the caller (`pollFrame`).
        bool pollsByTimer = true;
    };

    explicit LiveWebcamBackgroundNSView(QWidget* parent = nullptr);
    explicit LiveWebcamBackgroundNSView(Environment environment, QWidget* parent = nullptr);
    ~LiveWebcamBackgroundNSView() override;

    void configure(const LiveWebcamBackgroundView& description);
    // One tick of the poll timer.
    void pollFrame();

    // Seconds between polls: one frame, but not below 1/60 s.
    double pollInterval() const;
    const QTimer& pollTimer() const { return m_previewTimer; }
    CanvasSize targetPixelSize() const { return m_targetPixelSize; }
    double frameDuration() const { return m_frameDuration; }
    const std::optional<std::string>& sourceID() const { return m_sourceID; }
    const std::optional<PixelBuffer>& latestImage() const { return m_latestImage; }
    const std::optional<PixelBuffer>& latestSourceImage() const { return m_latestSourceImage; }
    const std::optional<WebcamPreviewFrameCacheKey>& lastDisplayedCacheKey() const {
        return m_lastDisplayedCacheKey;
    }
    bool isProcessing() const { return m_isProcessing; }
    // What the view tells the user over the picture: why the background is not removed, while
    // a removal by person segmentation is asked for and cannot run here.
    std::optional<std::string> statusText() const;
    const WebcamPreviewDiagnosticsState& diagnostics() const { return m_diagnostics; }
    const WebcamPreviewPrewarmer& prewarmer() const { return m_prewarmer; }
    WebcamPreviewPrewarmer& prewarmer() { return m_prewarmer; }
    // The key the frame at `sourceTime` is cached under with the current settings.
    WebcamPreviewFrameCacheKey makeCacheKey(double sourceTime) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    struct PendingFrame;

    void startPreviewTimer();
    void attachItem(const std::shared_ptr<PreviewPlayerItem>& item);
    void resetPrewarm();
    void schedulePrewarmIfNeeded();
    void submitForProcessing(const PixelBuffer& buffer, double sourceTime,
                             const WebcamPreviewFrameCacheKey& key);
    void finishProcessing(PendingFrame frame, std::optional<PixelBuffer> output, double t0,
                          double t1);
    void recordTick();
    std::optional<TimelineRGBAColor> autoDetectKeyColor() const;
    WebcamPreviewFrameCacheKeyInputs keyInputs() const;
    std::shared_ptr<WebcamSegmentationProcessor> makeProcessor() const;

    Environment m_environment;
    std::weak_ptr<PreviewPlayer> m_player;
    std::shared_ptr<PreviewPlayerItem> m_currentItem;
    // The player's frames are read while an item is attached.
    bool m_hasVideoOutput = false;
    QTimer m_previewTimer;
    std::optional<TimelineWebcamBackgroundMode> m_mode;
    TimelineWebcamMatteMethod m_matteMethod = TimelineWebcamMatteMethod::personSegmentation;
    TimelineGreenScreenSettings m_greenScreenSettings;
    TimelineWebcamColorCorrectionSettings m_colorCorrectionSettings;
    std::optional<std::string> m_sourceID;
    double m_timelineTime = 0;
    std::optional<double> m_expectedSourceTime;
    double m_sourceSpeed = 1;
    CanvasSize m_targetPixelSize{320, 180};
    double m_frameDuration = 1.0 / 30;
    bool m_isSamplingKeyColor = false;
    std::optional<Uuid> m_lastAutoDetectKeyColorRequestID;
    std::function<void(const TimelineRGBAColor&)> m_onSampleKeyColor;
    std::weak_ptr<TimelinePreviewCacheCoordinator> m_cache;
    std::shared_ptr<WebcamSegmentationProcessor> m_processor;
    std::optional<std::string> m_segmentationUnavailable;
    std::optional<PixelBuffer> m_latestImage;
    std::optional<PixelBuffer> m_latestSourceImage;
    bool m_isProcessing = false;
    WebcamPreviewDiagnosticsState m_diagnostics;
    WebcamPreviewPrewarmer m_prewarmer;
    std::optional<WebcamPreviewFrameCacheKey> m_lastDisplayedCacheKey;
    double m_lastRequestedTime = -std::numeric_limits<double>::infinity();
    double m_lastRequestedTimelineTime = -std::numeric_limits<double>::infinity();
    // Processing runs that end after the view is gone find this expired.
    std::shared_ptr<LiveWebcamBackgroundNSView*> m_lifetime;
};

// Masks the camera picture to its crop rectangle.
struct WebcamCropPreviewModifier {
    TimelineWebcamCropInsets crop;

    // The visible rectangle of a picture of `size`, in whole pixels.
    QRect cropMask(QSize size) const;
    void apply(QWidget& picture) const;
};

}  // namespace vexelo
