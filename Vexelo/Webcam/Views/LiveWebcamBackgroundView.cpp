/*
 * Shows the camera picture of the editor preview as a Qt widget, polling the player on a timer and
 * painting the most recent picture it holds. configure() copies each new description into members,
 * and pollFrame() turns the player's frame into a cache key, a cache lookup and, on a miss, a job
 * for the processor. Such a job runs on the processing queue and comes back through the main queue
 * to finishProcessing(), which stores and shows the result. One job runs at a time, and a weak
 * lifetime token lets a late result find out that its view is gone.
 */
#include "Vexelo/Webcam/Views/LiveWebcamBackgroundView.h"

#include <QCoreApplication>
#include <QCursor>
#include <QImage>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRegion>
#include <QThreadPool>
#include <QUrl>
#include <chrono>
#include <cmath>

#include "Vexelo/Foundation/Log.h"
#include "Vexelo/Rendering/Views/PreviewPlayer.h"
#include "Vexelo/Webcam/Preview/PreviewWebcamPixels.h"
#include "Vexelo/Webcam/Preview/TimelinePreviewCacheCoordinator.h"
#include "Vexelo/Webcam/Preview/WebcamKeyColorSampling.h"
#include "Vexelo/Webcam/Processing/PersonSegmentationRequest.h"
#include "Vexelo/Webcam/Processing/WebcamSegmentationProcessor.h"

namespace vexelo {

namespace {

const Logger& liveWebcamLog() {
    static const Logger logger("RenderPerformance");
    return logger;
}

// The queued connection runs the call later from the event loop, even when it is posted from the
// main thread, so a caller never re-enters itself. Without an application object the call is
// dropped.
void postToQtMainThread(std::function<void()> call) {
    QCoreApplication* application = QCoreApplication::instance();
    if (!application) return;
    QMetaObject::invokeMethod(application, std::move(call), Qt::QueuedConnection);
}

void runInGlobalThreadPool(std::function<void()> call) {
    QThreadPool::globalInstance()->start(std::move(call));
}

// The clock's starting point is arbitrary, so only differences between two readings mean anything.
// A steady clock keeps durations right when the system time is changed.
double monotonicSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A pipette, drawn once, with its tip at the hot spot.
const QCursor& eyedropperCursor() {
    // Built on the first call, because a QPixmap needs the GUI application to exist.
    static const QCursor cursor = [] {
        QPixmap pixmap(22, 22);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // The white line is 4 wide and the black one over it 2, which leaves an outline of 1 on
        // either side, so the pipette shows on dark and light pictures alike.
        painter.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(3, 19), QPointF(15, 7));
        painter.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(3, 19), QPointF(15, 7));
        painter.setPen(QPen(Qt::white, 1));
        painter.setBrush(Qt::black);
        painter.drawEllipse(QPointF(16.5, 5.5), 4, 4);
        // The painter has to let go of the pixmap before the cursor is made from it.
        painter.end();
        return QCursor(pixmap, 3, 19);
    }();
    return cursor;
}

// The pixels of a buffer as a picture Qt draws, sharing them for as long as the picture lives.
QImage imageOf(const PixelBuffer& buffer) {
    // QImage does not own memory passed to it as a pointer. This heap copy of the buffer keeps the
    // pixels alive, and the cleanup function deletes it when the last QImage sharing the data
    // goes.
    auto* kept = new PixelBuffer(buffer);
    return QImage(
        kept->data(), kept->width(), kept->height(), static_cast<qsizetype>(kept->bytesPerRow()),
        QImage::Format_ARGB32_Premultiplied,
        [](void* info) { delete static_cast<PixelBuffer*>(info); }, kept);
}

// Two items over the same file get the same identity, so replacing an item by another one for that
// file keeps the cached frames. An item without a file is told apart by its address, which holds
// only while the item lives.
std::string sourceIdentityOf(const PreviewPlayerItem& item) {
    if (!item.asset().empty()) {
        const std::filesystem::path absolute = std::filesystem::absolute(item.asset());
        return QUrl::fromLocalFile(QString::fromStdString(absolute.string()))
            .toEncoded()
            .toStdString();
    }
    return "webcam-item-" + std::to_string(std::hash<const void*>{}(&item));
}

// Compares exactly, without a tolerance, so the smallest slider step counts as a change. A NaN in
// either one makes them differ.
bool sameColorCorrection(const TimelineWebcamColorCorrectionSettings& a,
                         const TimelineWebcamColorCorrectionSettings& b) {
    return a.brightness == b.brightness && a.contrast == b.contrast &&
           a.saturation == b.saturation && a.temperature == b.temperature;
}

}  // namespace

// A frame handed to the processor, with what it was captured with.
struct LiveWebcamBackgroundNSView::PendingFrame {
    PixelBuffer input;
    WebcamPreviewFrameCacheKey key;
    // Whether `input` has the framing the key names (scaling to the pixel size worked).
    bool framedForKey = false;
    // The times are those at submission; the view's own may have moved on by the time the result
    // arrives.
    double timelineTime = 0;
    double frameDuration = 0;
    CanvasSize pixelSize;
    // Owning the cache here keeps it alive until the job has replaced or cleared its rendering
    // mark, although the view itself holds it only weakly.
    std::shared_ptr<TimelinePreviewCacheCoordinator> cache;
};

// The view is configured before it is returned, so its mode and processor already fit the
// description. A parent, if given, owns the view; otherwise the caller does.
LiveWebcamBackgroundNSView* LiveWebcamBackgroundView::makeView(QWidget* parent) const {
    auto* view = new LiveWebcamBackgroundNSView(parent);
    view->configure(*this);
    return view;
}

void LiveWebcamBackgroundView::updateView(LiveWebcamBackgroundNSView& view) const {
    view.configure(*this);
}

LiveWebcamBackgroundNSView::LiveWebcamBackgroundNSView(QWidget* parent)
    : LiveWebcamBackgroundNSView(Environment{}, parent) {}

// The prewarmer is built in the initialiser list, before the body fills in the missing environment
// functions, so it has to choose its main queue fallback for itself. The lifetime token is a
// shared pointer to a cell holding `this`; jobs keep weak references to it.
LiveWebcamBackgroundNSView::LiveWebcamBackgroundNSView(Environment environment, QWidget* parent)
    : QWidget(parent),
      m_environment(std::move(environment)),
      m_prewarmer(m_environment.mainQueue ? m_environment.mainQueue
                                          : WebcamPreviewPrewarmer::MainQueue(postToQtMainThread),
                  m_environment.prewarmLauncher),
      m_lifetime(std::make_shared<LiveWebcamBackgroundNSView*>(this)) {
    if (!m_environment.mainQueue) m_environment.mainQueue = postToQtMainThread;
    if (!m_environment.processingQueue) m_environment.processingQueue = runInGlobalThreadPool;
    if (!m_environment.hostTime) m_environment.hostTime = monotonicSeconds;
    // Asked once per view; statusText() relies on this stored answer.
    m_segmentationUnavailable = m_environment.segmentationUnavailableReason
                                    ? m_environment.segmentationUnavailableReason()
                                    : personSegmentationUnavailableReason();
    m_processor = makeProcessor();
    // Transparent wherever no picture is drawn.
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    m_previewTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_previewTimer, &QTimer::timeout, this, [this] { pollFrame(); });
    startPreviewTimer();
}

// Running jobs are not waited for. The lifetime token goes with the members, and their results
// then take the branch for a lost view.
LiveWebcamBackgroundNSView::~LiveWebcamBackgroundNSView() {
    m_previewTimer.stop();
    m_prewarmer.reset();
}

std::shared_ptr<WebcamSegmentationProcessor> LiveWebcamBackgroundNSView::makeProcessor() const {
    if (m_environment.makeProcessor) return m_environment.makeProcessor();
    return std::make_shared<WebcamSegmentationProcessor>(WebcamSegmentationQuality::preview);
}

// Never polls faster than 60 times a second: a target of 120 fps gives a frame of 1/120 s, which
// is raised to 1/60 s. At 30 fps the interval stays 1/30 s.
double LiveWebcamBackgroundNSView::pollInterval() const {
    return std::max(1.0 / 60, m_frameDuration);
}

void LiveWebcamBackgroundNSView::startPreviewTimer() {
    m_previewTimer.stop();
    // The timer takes whole milliseconds, so 1/60 s becomes 17 ms and 1/30 s becomes 33 ms.
    m_previewTimer.setInterval(std::chrono::milliseconds(std::lround(pollInterval() * 1000)));
    // With pollsByTimer off the timer is set up but not started, and pollFrame() has to be driven
    // by other means.
    if (m_environment.pollsByTimer) m_previewTimer.start();
}

// Called for every new description, so each part compares with the stored value first and does
// costly work only on a real change. The comparisons must come before the members are overwritten.
void LiveWebcamBackgroundNSView::configure(const LiveWebcamBackgroundView& description) {
    m_timelineTime = description.timelineTime;
    m_expectedSourceTime = description.sourceTime;
    m_sourceSpeed = description.sourceSpeed;

    const bool samplingChanged = m_isSamplingKeyColor != description.isSamplingKeyColor;
    m_isSamplingKeyColor = description.isSamplingKeyColor;
    // Stored before the automatic detection below, which reports its colour through this callback.
    m_onSampleKeyColor = description.onSampleKeyColor;
    m_cache = description.cache;
    if (samplingChanged) {
        if (m_isSamplingKeyColor)
            setCursor(eyedropperCursor());
        else
            unsetCursor();
    }

    // The first identifier only sets the baseline.
    if (!m_lastAutoDetectKeyColorRequestID) {
        m_lastAutoDetectKeyColorRequestID = description.autoDetectKeyColorRequestID;
    } else if (*m_lastAutoDetectKeyColorRequestID != description.autoDetectKeyColorRequestID) {
        // Remembered before detecting, so one request is answered at most once, even when no
        // picture or colour is found.
        m_lastAutoDetectKeyColorRequestID = description.autoDetectKeyColorRequestID;
        if (const auto color = autoDetectKeyColor(); color && m_onSampleKeyColor)
            m_onSampleKeyColor(*color);
    }

    const CanvasSize pixelSize =
        previewWebcamPixelSize(description.targetSize.width, description.targetSize.height);
    // Differences up to half a pixel are ignored, so rounding during layout does not throw away
    // prewarmed frames.
    if (std::fabs(pixelSize.width - m_targetPixelSize.width) > 0.5 ||
        std::fabs(pixelSize.height - m_targetPixelSize.height) > 0.5) {
        m_targetPixelSize = pixelSize;
        resetPrewarm();
    }

    const double frameDuration = 1 / std::max(1.0, description.targetFPS);
    // The tolerance treats nearly equal rates as one: 59.94 and 60 fps differ by about 0.00002 s
    // per frame and leave the timer alone, while 29 and 30 fps differ by about 0.001 s and restart
    // it.
    if (std::fabs(frameDuration - m_frameDuration) > 0.0001) {
        m_frameDuration = frameDuration;
        startPreviewTimer();
    }

    // Only a different player is handled here; a new item in the same player is picked up by
    // pollFrame().
    if (m_player.lock() != description.player) {
        m_player = description.player;
        attachItem(description.player ? description.player->currentItem() : nullptr);
    }

    const bool matteChanged = m_matteMethod != description.matteMethod ||
                              m_greenScreenSettings != description.greenScreenSettings;
    const bool colorSame =
        sameColorCorrection(m_colorCorrectionSettings, description.colorCorrectionSettings);
    // An unset mode means the first configuration: it counts as a mode switch, so a processor is
    // made and a repaint asked for, but there are no earlier frames to invalidate.
    bool modeSwitch = !m_mode;
    if (m_mode) {
        const bool modeChanged = *m_mode != description.mode;
        if (modeChanged || matteChanged || !colorSame) {
            if (const auto cache = m_cache.lock()) cache->invalidateAll();
            resetPrewarm();
        }
        modeSwitch = modeChanged;
    }
    if (modeSwitch) {
        m_mode = description.mode;
        // A job still running holds its own reference to the old processor, so replacing it here
        // does not pull it away from that job.
        m_processor = makeProcessor();
        m_latestImage.reset();
        m_lastDisplayedCacheKey.reset();
        update();
    }
    // The matte branch also takes over the colour correction, which is why the colour branch can
    // be its alternative. If only the mode changed, neither runs and the stored settings are
    // already equal.
    if (matteChanged) {
        m_matteMethod = description.matteMethod;
        m_greenScreenSettings = description.greenScreenSettings;
        m_colorCorrectionSettings = description.colorCorrectionSettings;
        m_processor = makeProcessor();
        m_latestImage.reset();
        m_lastDisplayedCacheKey.reset();
        update();
    } else if (!colorSame) {
        // The correction is passed with each process() call, so a colour change needs no new
        // processor, only a fresh picture.
        m_colorCorrectionSettings = description.colorCorrectionSettings;
        m_latestImage.reset();
        m_lastDisplayedCacheKey.reset();
        update();
    }

    // Has to come last, because the prewarm inputs are read from the members updated above.
    schedulePrewarmIfNeeded();
}

// Going from one item to another or to none drops the picture at once, so the old camera does not
// linger. Going from none to none does nothing.
void LiveWebcamBackgroundNSView::attachItem(const std::shared_ptr<PreviewPlayerItem>& item) {
    std::string identity;
    if (m_currentItem) {
        if (m_currentItem == item) return;
        m_currentItem = item;
        m_latestImage.reset();
        identity = item ? sourceIdentityOf(*item) : "webcam-none";
    } else {
        if (!item) return;
        m_currentItem = item;
        m_latestImage.reset();
        identity = sourceIdentityOf(*item);
    }
    // The first identity is only recorded. A later one that differs empties the cache, and
    // removing the item counts too, since it changes the identity to "webcam-none".
    if (m_sourceID && *m_sourceID != identity) {
        if (const auto cache = m_cache.lock()) cache->invalidateAll();
        resetPrewarm();
    }
    m_sourceID = identity;
    m_hasVideoOutput = static_cast<bool>(m_currentItem);
}

void LiveWebcamBackgroundNSView::resetPrewarm() {
    m_prewarmer.reset();
    // Forgetting the displayed key keeps pollFrame() from returning early on the grounds that the
    // picture is already up to date.
    m_lastDisplayedCacheKey.reset();
}

// The single source of key inputs for both polling and prewarming. If the two built them
// separately, prewarmed frames could be stored under keys that polling never looks up.
WebcamPreviewFrameCacheKeyInputs LiveWebcamBackgroundNSView::keyInputs() const {
    WebcamPreviewFrameCacheKeyInputs inputs;
    inputs.sourceID = m_sourceID;
    inputs.mode = m_mode;
    inputs.matteMethod = m_matteMethod;
    inputs.greenScreenSettings = m_greenScreenSettings;
    inputs.colorCorrectionSettings = m_colorCorrectionSettings;
    inputs.targetPixelWidth = m_targetPixelSize.width;
    inputs.targetPixelHeight = m_targetPixelSize.height;
    inputs.frameDuration = m_frameDuration;
    return inputs;
}

WebcamPreviewFrameCacheKey LiveWebcamBackgroundNSView::makeCacheKey(double sourceTime) const {
    return makeWebcamPreviewFrameCacheKey(keyInputs(), sourceTime);
}

void LiveWebcamBackgroundNSView::schedulePrewarmIfNeeded() {
    WebcamPreviewPrewarmInputs inputs;
    inputs.keyInputs = keyInputs();
    inputs.expectedSourceTime = m_expectedSourceTime;
    inputs.timelineTime = m_timelineTime;
    inputs.sourceSpeed = m_sourceSpeed;
    if (m_currentItem && !m_currentItem->asset().empty())
        inputs.cameraFile = m_currentItem->asset();
    inputs.cache = m_cache.lock();
    // A view that has never been configured has nothing to prewarm.
    if (!m_mode) return;
    m_prewarmer.schedulePrewarmIfNeeded(inputs);
}

// Runs on each tick and ends in one of four ways: nothing to show, the picture already shown, a
// cached picture, or a frame submitted for processing.
void LiveWebcamBackgroundNSView::pollFrame() {
    const std::shared_ptr<PreviewPlayer> player = m_player.lock();
    // The stand-in player tells no one of a new item; the poll notices it.
    if (player && player->currentItem() != m_currentItem) attachItem(player->currentItem());
    if (!m_currentItem || !m_hasVideoOutput) return;

    // The preview drives the stand-in player by seeking; it never plays at a rate of its own.
    const bool playing = false;
    // The expected source time wins over the player's own time. NaN stands for no known time and
    // fails the finite check below.
    double requested = std::numeric_limits<double>::quiet_NaN();
    if (!playing && m_expectedSourceTime && std::isfinite(*m_expectedSourceTime))
        requested = MovieTime::fromSeconds(*m_expectedSourceTime, 600).seconds();
    else if (player && player->currentTime().isNumeric())
        requested = player->currentTime().seconds();

    // The player's frame is the one for the requested time when it shows that time.
    std::optional<PixelBuffer> buffer;
    double frameTime = requested;
    const bool playerHasFrame = player && player->currentItem() == m_currentItem &&
                                !player->displayedFrame().isEmpty() &&
                                player->currentTime().isNumeric();
    // Half a frame is the limit for a match. At 30 fps that is about 16.7 ms: with 2.000 s
    // requested, a player at 2.010 s matches, and one at 2.020 s falls through to the fallback.
    if (playerHasFrame && std::isfinite(requested) &&
        std::fabs(player->currentTime().seconds() - requested) <= m_frameDuration / 2) {
        buffer = player->displayedFrame();
        frameTime = player->currentTime().seconds();
    }
    if (!buffer) {
        if (!playerHasFrame) {
            ++m_diagnostics.pixelBufferMisses;
            return;
        }
        // The fallback takes the frame the player shows together with that frame's own time, not
        // the requested one, so the key names the picture really used and no wrong frame is cached
        // for the requested time.
        buffer = player->displayedFrame();
        frameTime = player->currentTime().seconds();
        ++m_diagnostics.fallbackPixelBufferHits;
    }

    if (m_isSamplingKeyColor) {
        // The eyedropper reads the picture as recorded.
        m_latestSourceImage = buffer;
        m_latestImage = buffer;
        update();
        return;
    }

    const WebcamPreviewFrameCacheKey key = makeCacheKey(frameTime);
    // On a paused playhead the same key comes up on every tick; returning here avoids the lookup
    // and repaint, and such ticks are left out of the tick statistics.
    if (!playing && m_lastDisplayedCacheKey == key && m_latestImage && !m_isProcessing) return;
    recordTick();

    const std::shared_ptr<TimelinePreviewCacheCoordinator> cache = m_cache.lock();
    if (cache) {
        // Finds frames stored by finishProcessing() under the same key, which spares the processor
        // when the playhead returns to a time already seen.
        if (std::optional<PixelBuffer> cached = cache->cachedImage(key)) {
            ++m_diagnostics.cacheHits;
            m_latestImage = std::move(cached);
            m_lastDisplayedCacheKey = key;
            update();
            return;
        }
    }
    ++m_diagnostics.cacheMisses;
    m_latestSourceImage = buffer;
    // The unprocessed frame stands in until the first processed one.
    if (!m_latestImage) m_latestImage = buffer;
    update();
    submitForProcessing(*buffer, frameTime, key);
}

// The checks come first and the state changes after them, so a frame that is turned away leaves no
// rendering mark in the cache and no busy flag behind.
void LiveWebcamBackgroundNSView::submitForProcessing(const PixelBuffer& buffer, double sourceTime,
                                                     const WebcamPreviewFrameCacheKey& key) {
    const TimelineWebcamBackgroundMode mode = m_mode.value_or(TimelineWebcamBackgroundMode::normal);
    if (m_mode == TimelineWebcamBackgroundMode::normal &&
        isNeutralColorCorrection(m_colorCorrectionSettings))
        return;
    if (m_isProcessing) {
        // Dropped, not queued: the next tick brings a newer frame.
        ++m_diagnostics.processingBusySkips;
        return;
    }
    // Skips only when both times moved by less than a frame since the last submission. At 30 fps,
    // steps of 0.02 s in both are skipped, while 0.04 s in either one goes through. A last time
    // that is not finite turns the check off.
    if (std::isfinite(m_lastRequestedTime) &&
        std::fabs(sourceTime - m_lastRequestedTime) < m_frameDuration &&
        std::fabs(m_timelineTime - m_lastRequestedTimelineTime) < m_frameDuration) {
        ++m_diagnostics.processingThrottleSkips;
        return;
    }
    m_lastRequestedTime = sourceTime;
    m_lastRequestedTimelineTime = m_timelineTime;
    // Set here and cleared at the end of finishProcessing(), which keeps it to one job at a time.
    m_isProcessing = true;
    ++m_diagnostics.processingStarts;

    PendingFrame frame;
    frame.key = key;
    frame.timelineTime = m_timelineTime;
    frame.frameDuration = m_frameDuration;
    frame.pixelSize = m_targetPixelSize;
    frame.cache = m_cache.lock();
    // Only the scaled frame has the pixel size named in the key. The copy and the original still
    // give a picture to show, but framedForKey stays false, so their results are not stored.
    if (std::optional<PixelBuffer> scaled = scaledPixelBuffer(buffer, m_targetPixelSize)) {
        frame.input = std::move(*scaled);
        frame.framedForKey = true;
    } else if (std::optional<PixelBuffer> copy = copyBGRAPixelBuffer(buffer)) {
        frame.input = std::move(*copy);
    } else {
        frame.input = buffer;
    }
    // Each mark is ended by finishProcessing(), through store() or clearRendering(), or by the
    // branch for a lost view below.
    if (frame.cache) frame.cache->markRendering(key, frame.timelineTime, frame.frameDuration);

    // Read before queueing, so the measured duration includes the wait for a free pool thread.
    const double t0 = m_environment.hostTime();
    std::weak_ptr<LiveWebcamBackgroundNSView*> lifetime = m_lifetime;
    std::function<double()> hostTime = m_environment.hostTime;
    MainQueue mainQueue = m_environment.mainQueue;
    // Everything is captured by value and `this` is not, because the view may be reconfigured or
    // destroyed while the job runs on another thread.
    m_environment.processingQueue([processor = m_processor, mode, matte = m_matteMethod,
                                   greenScreen = m_greenScreenSettings,
                                   correction = m_colorCorrectionSettings, frame = std::move(frame),
                                   lifetime, hostTime, mainQueue, t0]() mutable {
        std::optional<PixelBuffer> output =
            processor->process(frame.input, mode, matte, greenScreen, correction);
        const double t1 = hostTime();
        mainQueue(
            [lifetime, frame = std::move(frame), output = std::move(output), t0, t1]() mutable {
                // Locking the token keeps only the pointer cell alive, not the view. It works
                // because this runs on the main queue, where the view is also destroyed, so the
                // view cannot go in the middle of the call.
                if (const auto view = lifetime.lock()) {
                    (*view)->finishProcessing(std::move(frame), std::move(output), t0, t1);
                } else if (frame.cache) {
                    // The cache can outlive the view, so the mark is cleared even though nobody is
                    // left to show the frame.
                    frame.cache->clearRendering(frame.key);
                }
            });
    });
}

void LiveWebcamBackgroundNSView::finishProcessing(PendingFrame frame,
                                                  std::optional<PixelBuffer> output, double t0,
                                                  double t1) {
    // A frame given back as it came was not processed: it is shown, but not cached as processed.
    const bool processed = output && !output->isEmpty() && !output->sharesPixelsWith(frame.input);
    // Storing needs a really processed picture, the framing named by the key, and a cache. Failing
    // any of these, the mark is cleared so that the frame does not stay noted as being rendered.
    const bool stores = processed && frame.framedForKey && frame.cache;
    if (frame.cache && !stores) frame.cache->clearRendering(frame.key);
    m_latestImage = processed ? *output : frame.input;
    if (processed) m_lastDisplayedCacheKey = frame.key;
    if (stores) frame.cache->store(*output, frame.key, frame.timelineTime, frame.frameDuration);

    ++m_diagnostics.processingCompletions;
    m_diagnostics.lastProcessingMs = (t1 - t0) * 1000;
    const double budgetMs = frame.frameDuration * 1000;
    // The budget is the duration of one frame. At 30 fps it is about 33.3 ms, so a job from 10.000
    // s to 10.050 s takes 50 ms and counts as slow.
    if (m_diagnostics.lastProcessingMs > budgetMs) {
        ++m_diagnostics.slowProcessingFrames;
        liveWebcamLog().debug(
            "webcam preview slow process durationMs={:.1f} budgetMs={:.1f} "
            "size={}x{}",
            m_diagnostics.lastProcessingMs, budgetMs, static_cast<long>(frame.pixelSize.width),
            static_cast<long>(frame.pixelSize.height));
    }
    m_isProcessing = false;
    update();
}

// The first tick only opens the window and adds an interval of 0, so n ticks hold n - 1 intervals.
// Ticks at 0, 33 and 70 ms give a total of 70, a maximum of 37 and a mean of 35.
void LiveWebcamBackgroundNSView::recordTick() {
    const double now = m_environment.hostTime();
    double intervalMs = 0;
    if (m_diagnostics.ticks == 0)
        m_diagnostics.windowStartTime = now;
    else
        intervalMs = (now - m_diagnostics.lastTickTime) * 1000;
    m_diagnostics.totalTickIntervalMs += intervalMs;
    m_diagnostics.maxTickIntervalMs = std::max(m_diagnostics.maxTickIntervalMs, intervalMs);
    m_diagnostics.lastTickTime = now;
    ++m_diagnostics.ticks;
}

std::optional<TimelineRGBAColor> LiveWebcamBackgroundNSView::autoDetectKeyColor() const {
    // The unprocessed frame is preferred, since a processed one may already have lost the
    // background whose colour is wanted.
    const std::optional<PixelBuffer>& image =
        m_latestSourceImage ? m_latestSourceImage : m_latestImage;
    if (!image) return std::nullopt;
    // The qualification is needed: inside the class the plain name finds this member, which takes
    // no image.
    return vexelo::autoDetectKeyColor(*image);
}

// The reason matters only when person segmentation would really be used, so a normal background or
// the chroma key method shows no message.
std::optional<std::string> LiveWebcamBackgroundNSView::statusText() const {
    if (!m_segmentationUnavailable || !m_mode || *m_mode == TimelineWebcamBackgroundMode::normal ||
        m_matteMethod != TimelineWebcamMatteMethod::personSegmentation)
        return std::nullopt;
    return m_segmentationUnavailable;
}

void LiveWebcamBackgroundNSView::paintEvent(QPaintEvent*) {
    ++m_diagnostics.draws;
    QPainter painter(this);
    // Source mode replaces the pixels with transparency. Painting a transparent colour in the
    // usual mode would change nothing and leave the old picture underneath.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (m_latestImage && !m_latestImage->isEmpty()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The picture is stretched to the whole widget without keeping its proportions, so the
        // widget's own shape has to suit the picture.
        painter.drawImage(QRectF(rect()), imageOf(*m_latestImage));
    }
    if (const std::optional<std::string> status = statusText()) {
        // A strip along the bottom, so the camera stays visible above it.
        const QString text = QString::fromStdString(*status);
        const QRect strip = rect().adjusted(4, 4, -4, -4);
        QRect bounds = painter.fontMetrics().boundingRect(strip, Qt::TextWordWrap, text);
        // Adds 4 pixels above and below the text. In a widget 100 high the strip's bottom is 95,
        // so text 15 high gives a box from 76 with height 23, and the inset of 4 when drawing
        // leaves exactly 15 again.
        bounds = QRect(strip.left(), strip.bottom() - bounds.height() - 4, strip.width(),
                       bounds.height() + 8);
        painter.fillRect(bounds, QColor(0, 0, 0, 170));
        painter.setPen(Qt::white);
        painter.drawText(bounds.adjusted(4, 4, -4, -4), Qt::TextWordWrap | Qt::AlignCenter, text);
    }
}

void LiveWebcamBackgroundNSView::mousePressEvent(QMouseEvent* event) {
    if (!m_isSamplingKeyColor) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Prefers the unprocessed frame, as autoDetectKeyColor() does. The widget size goes along with
    // the click because the picture is drawn stretched to it, so the point alone does not say
    // which pixel was hit.
    const std::optional<PixelBuffer>& image =
        m_latestSourceImage ? m_latestSourceImage : m_latestImage;
    if (!image) return;
    const QPointF point = event->position();
    // The view does not end the sampling itself; the host does when it takes the colour.
    if (const auto color =
            sampleKeyColor(*image, {point.x(), point.y()},
                           {static_cast<double>(width()), static_cast<double>(height())});
        color && m_onSampleKeyColor)
        m_onSampleKeyColor(*color);
}

QRect WebcamCropPreviewModifier::cropMask(QSize size) const {
    const CanvasRect mask = webcamCropMask(
        {static_cast<double>(size.width()), static_cast<double>(size.height())}, crop);
    // Rounds outwards to whole pixels, so no partly covered edge is lost: x 10.4 with width 20.2
    // ends at 30.6 and becomes 10 to 31, a width of 21.
    return QRectF(mask.x, mask.y, mask.width, mask.height).toAlignedRect();
}

// The mask is worked out from the current size and does not follow the widget, so it has to be
// applied again after a resize.
void WebcamCropPreviewModifier::apply(QWidget& picture) const {
    picture.setMask(QRegion(cropMask(picture.size())));
}

}  // namespace vexelo
