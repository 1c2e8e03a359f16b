/*
 * Runs a preview movie on one worker thread, steered by short calls from other threads. The
 * setters and getters touch the shared Worker state under m_mutex, and those that give the worker
 * something to do notify m_wake. run() then handles one thing per turn, in this order: stopping,
 * opening a new item, a pending seek, playing. The position isn't stored but worked out from an
 * anchor pair, so seek, setRate and replaceMedia each set a new anchor. Opening, decoding and
 * callbacks happen with the mutex released, and what was read before is checked again afterwards.
 */
#include "Vexelo/Editor/Playback/Media/FFmpegPreviewPlayer.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>

#include "Vexelo/Editor/Playback/Media/PreviewAudioOutput.h"
#include "Vexelo/Editor/Playback/Media/PreviewAudioTrack.h"
#include "Vexelo/Platform/MediaFileProbe.h"
#include "Vexelo/Rendering/Frames/AssetFrameProvider.h"

namespace vexelo {

namespace {

constexpr std::int32_t playerTimescale = 600;
constexpr int fallbackFPS = 30;
// A forward seek further than this restarts decoding at a key frame.
constexpr double farForwardSeconds = 1.0;

// Queued even when the caller is already on the main thread, so the call runs later from the event
// loop. Without an application the call is dropped.
void postToQtMainThread(std::function<void()> call) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    QMetaObject::invokeMethod(app, std::move(call), Qt::QueuedConnection);
}

// The movie's size bounded to `maxHeight`, in even pixels.
FrameRenderSize decodedSize(const MediaVideoStreamInfo& video, int maxHeight) {
    // Worked in doubles so the scaled width is rounded once, at the end: 853x480 bounded to 360
    // gives 639.75 and then 640x360.
    double width = video.width;
    double height = video.height;
    if (maxHeight > 0 && height > maxHeight) {
        width = width * maxHeight / height;
        height = maxHeight;
    }
    // Rounds to the nearest even number and never below 2. It applies without a bound too, so a
    // width of 853 becomes 854.
    const auto even = [](double v) {
        return std::max(2, static_cast<int>(std::lround(v / 2)) * 2);
    };
    return {even(width), even(height)};
}

}  // namespace

// State that the public methods and the worker thread exchange. Nearly all of it is read and
// written with m_mutex held; the provider is also used without it, but only by the worker thread.
struct FFmpegPreviewPlayer::Worker {
    struct SeekRequest {
        double time = 0;
        std::function<void(bool)> done;
    };

    // Shared with the main thread, under the mutex.
    std::optional<std::filesystem::path> media;
    // Raised by each replaceMedia. While it differs from openedGeneration an item is waiting to be
    // opened; counting, rather than comparing paths, makes the same file open again when it is set
    // again.
    std::uint64_t mediaGeneration = 0;
    bool failed = false;
    std::optional<double> duration;
    int audioTracks = 0;
    // Waiting for the item's tracks to be known.
    std::vector<std::function<void(const std::filesystem::path&, int)>> trackCountCalls;
    double sourceFPS = fallbackFPS;
    double rate = 0;
    // Together with anchorClock and rate this defines the position; the three must change together
    // under the mutex or the picture jumps.
    double anchorMedia = 0;
    // The preview clock's time at which the picture is at anchorMedia.
    double anchorClock = 0;
    float volume = 1;
    bool muted = false;
    std::vector<float> trackVolumes;
    std::optional<SeekRequest> seek;
    PixelBuffer shown;
    std::optional<double> shownTime;
    // True from the posting of a frame-changed call until that call starts on the main queue.
    bool framePosted = false;
    bool stopping = false;

    // The worker thread's own.
    std::unique_ptr<AssetFrameProvider> provider;
    // Written under the mutex, because loadAudioTrackCount compares it from other threads.
    std::uint64_t openedGeneration = 0;
    // The next picture while playing, decoded but not yet due. It belongs to the current position,
    // so a seek or a new item discards it.
    std::optional<AssetFrame> ahead;
};

std::shared_ptr<FFmpegPreviewPlayer> FFmpegPreviewPlayer::make(MainQueue mainQueue, int maxHeight,
                                                               Pictures pictures) {
    // The constructor is private, so std::make_shared can't reach it.
    std::shared_ptr<FFmpegPreviewPlayer> player(
        new FFmpegPreviewPlayer(std::move(mainQueue), maxHeight, pictures));
    player->m_self = player;
    player->m_audio = std::make_shared<PreviewAudioTrack>();
    if (QCoreApplication::instance()) PreviewAudioOutput::shared().add(player->m_audio);
    // Started last, since run() uses m_self and the worker state at once. The raw pointer stays
    // valid because the destructor joins the thread before any member goes.
    player->m_thread = std::thread([raw = player.get()] { raw->run(); });
    return player;
}

FFmpegPreviewPlayer::FFmpegPreviewPlayer(MainQueue mainQueue, int maxHeight, Pictures pictures)
    : m_mainQueue(mainQueue ? std::move(mainQueue) : MainQueue(postToQtMainThread)),
      m_maxHeight(maxHeight),
      m_pictures(pictures),
      m_worker(std::make_unique<Worker>()) {}

// The pending seek is taken out under the same lock that sets `stopping`, so the worker can't
// serve it as well. Its completion gets false after the join, outside the lock; a seek the worker
// has already taken is completed by the worker before the join returns.
FFmpegPreviewPlayer::~FFmpegPreviewPlayer() {
    if (m_audio) m_audio->restart(0, 0, 0);
    std::optional<Worker::SeekRequest> unfinished;
    {
        std::lock_guard lock(m_mutex);
        m_worker->stopping = true;
        unfinished = std::move(m_worker->seek);
        m_worker->seek.reset();
    }
    m_wake.notify_all();
    if (m_thread.joinable()) m_thread.join();
    if (unfinished && unfinished->done) unfinished->done(false);
}

// The caller must hold m_mutex, which isn't recursive.
double FFmpegPreviewPlayer::clockLocked() const {
    const Worker& w = *m_worker;
    // With anchorMedia 10, anchorClock 5 and rate 2, an output clock of 6.5 gives 10 + 2 * 1.5 =
    // 13. At a clock of 4.9 the difference is cut to 0 and the position stays at 10.
    double t = w.anchorMedia;
    // Before its sound is heard the picture waits for it.
    if (w.rate != 0)
        t += w.rate * std::max(0.0, PreviewAudioOutput::shared().clock() - w.anchorClock);
    // At the end the position stands still although the rate stays as it was set.
    if (w.duration) t = std::min(t, *w.duration);
    return std::max(0.0, t);
}

bool FFmpegPreviewPlayer::isCurrentItemReadyToPlay() const {
    std::lock_guard lock(m_mutex);
    return m_worker->media && !m_worker->failed;
}

MovieTime FFmpegPreviewPlayer::currentTime() const {
    std::lock_guard lock(m_mutex);
    return MovieTime::fromSeconds(clockLocked(), playerTimescale);
}

void FFmpegPreviewPlayer::seek(MovieTime time, MovieTime, MovieTime,
                               std::function<void(bool)> completion) {
    std::optional<Worker::SeekRequest> replaced;
    {
        std::lock_guard lock(m_mutex);
        // There is one slot for a seek and the newest wins. The replaced completion is called
        // below, after the lock is released, so it may call back into the player.
        replaced = std::move(m_worker->seek);
        const double seconds = time.isNumeric() ? std::max(0.0, time.seconds()) : 0;
        m_worker->seek = Worker::SeekRequest{seconds, std::move(completion)};
        // One anchor serves both picture and sound: the new sound enters at anchor.frame, which is
        // heard at anchor.seconds. If that is 0.1 s after the clock's present time, the picture
        // holds at the target for that 0.1 s.
        const PreviewAudioAnchor anchor = PreviewAudioOutput::shared().anchor();
        m_worker->anchorMedia = seconds;
        m_worker->anchorClock = anchor.seconds;
        if (m_audio) m_audio->restart(seconds, m_worker->rate, anchor.frame);
    }
    m_wake.notify_all();
    if (replaced && replaced->done) replaced->done(false);
}

std::optional<std::filesystem::path> FFmpegPreviewPlayer::currentMedia() const {
    std::lock_guard lock(m_mutex);
    return m_worker->media;
}

// The rate, the volume and a pending seek outlive the change; the worker opens the new item first
// and then serves that seek in it.
void FFmpegPreviewPlayer::replaceMedia(const std::filesystem::path& file) {
    {
        std::lock_guard lock(m_mutex);
        Worker& w = *m_worker;
        w.media = file;
        ++w.mediaGeneration;
        w.failed = false;
        w.duration.reset();
        w.audioTracks = 0;
        w.anchorMedia = 0;
        w.anchorClock = PreviewAudioOutput::shared().clock();
        // The old item's picture must go with its time: a leftover shownTime would make the new
        // item's first frames look already shown.
        w.shown = PixelBuffer();
        w.shownTime.reset();
    }
    if (m_audio) m_audio->setFile(file);
    m_wake.notify_all();
}

void FFmpegPreviewPlayer::pause() {
    setRate(0);
}

double FFmpegPreviewPlayer::rate() const {
    std::lock_guard lock(m_mutex);
    return m_worker->rate;
}

void FFmpegPreviewPlayer::setRate(double rate) {
    {
        std::lock_guard lock(m_mutex);
        // There is no reverse play: negative and non-finite rates count as a pause.
        const double wanted = std::isfinite(rate) ? std::max(0.0, rate) : 0;
        if (wanted != m_worker->rate) {
            const PreviewAudioAnchor anchor = PreviewAudioOutput::shared().anchor();
            // Must come before the anchor and rate are overwritten, as it is worked out from the
            // old ones. Playing at rate 1 from 10 for 3 seconds makes 13 the new anchor, so a
            // change of rate never moves the position.
            m_worker->anchorMedia = clockLocked();
            m_worker->anchorClock = anchor.seconds;
            m_worker->rate = wanted;
            if (m_audio) m_audio->restart(m_worker->anchorMedia, wanted, anchor.frame);
        }
    }
    m_wake.notify_all();
}

float FFmpegPreviewPlayer::volume() const {
    std::lock_guard lock(m_mutex);
    return m_worker->volume;
}

void FFmpegPreviewPlayer::setVolume(float volume) {
    std::lock_guard lock(m_mutex);
    m_worker->volume = volume;
    // The volume is kept even while muted, so that setMuted(false) can bring it back.
    if (m_audio) m_audio->setVolume(m_worker->muted ? 0 : volume);
}

bool FFmpegPreviewPlayer::isMuted() const {
    std::lock_guard lock(m_mutex);
    return m_worker->muted;
}

void FFmpegPreviewPlayer::setMuted(bool muted) {
    std::lock_guard lock(m_mutex);
    m_worker->muted = muted;
    if (m_audio) m_audio->setVolume(muted ? 0 : m_worker->volume);
}

std::optional<double> FFmpegPreviewPlayer::itemDuration() const {
    std::lock_guard lock(m_mutex);
    return m_worker->duration;
}

int FFmpegPreviewPlayer::audioTrackCount() const {
    std::lock_guard lock(m_mutex);
    return m_worker->audioTracks;
}

void FFmpegPreviewPlayer::loadAudioTrackCount(
    std::function<void(const std::filesystem::path&, int)> done) {
    std::optional<std::filesystem::path> known;
    int count = 0;
    {
        std::lock_guard lock(m_mutex);
        const Worker& w = *m_worker;
        // Without an item there is nothing to count and `done` isn't called.
        if (!w.media) return;
        // Not opened yet: the call waits and run() answers it. If the item is replaced meanwhile,
        // the answer is for the newer item, which is why the file is passed along with the count.
        if (w.openedGeneration != w.mediaGeneration) {
            m_worker->trackCountCalls.push_back(std::move(done));
            return;
        }
        known = w.media;
        count = w.audioTracks;
    }
    // A known count also goes through the queue and outside the lock, like one that had to wait.
    m_mainQueue([done = std::move(done), file = *known, count] { done(file, count); });
}

void FFmpegPreviewPlayer::setLoops(bool loops) {
    if (m_audio) m_audio->setLoops(loops);
}

void FFmpegPreviewPlayer::setAudioTrackVolumes(std::vector<float> volumes) {
    std::lock_guard lock(m_mutex);
    m_worker->trackVolumes = volumes;
    if (m_audio) m_audio->setStreamGains(std::move(volumes));
}

PixelBuffer FFmpegPreviewPlayer::displayedFrame() const {
    std::lock_guard lock(m_mutex);
    return m_worker->shown;
}

std::optional<double> FFmpegPreviewPlayer::displayedFrameTime() const {
    std::lock_guard lock(m_mutex);
    return m_worker->shownTime;
}

void FFmpegPreviewPlayer::setFrameChanged(std::function<void()> handler) {
    std::lock_guard lock(m_mutex);
    m_frameChanged = std::move(handler);
}

bool FFmpegPreviewPlayer::hasFailed() const {
    std::lock_guard lock(m_mutex);
    return m_worker->failed;
}

void FFmpegPreviewPlayer::run() {
    Worker& w = *m_worker;
    // Held throughout the loop except where it is explicitly released and while waiting on m_wake.
    // After every relock a seek, another item or the end may have come in.
    std::unique_lock lock(m_mutex);
    // Tells the main thread once for any number of frames; called without the lock, since the
    // queue may run the call at once.
    const auto postFrameChanged = [this] {
        // The weak pointer keeps a queued call from prolonging the player's life; a call that
        // arrives after it has gone does nothing.
        m_mainQueue([weak = m_self] {
            const std::shared_ptr<FFmpegPreviewPlayer> self = weak.lock();
            if (!self) return;
            std::function<void()> handler;
            {
                std::lock_guard inner(self->m_mutex);
                // Cleared before the handler runs, so a frame published during the handler posts a
                // call of its own.
                self->m_worker->framePosted = false;
                handler = self->m_frameChanged;
            }
            if (handler) handler();
        });
    };
    // Shows a decoded frame, telling the main thread unless a call is already on its way.
    const auto publish = [&](const AssetFrame& frame) {
        // A failed decode brings no buffer; the last picture then stays up.
        if (!frame.buffer) return;
        w.shown = *frame.buffer;
        w.shownTime = frame.time.seconds();
        if (w.framePosted) return;
        w.framePosted = true;
        // The lock is open for a moment here, so callers can't rely on shared state being
        // unchanged after publish().
        lock.unlock();
        postFrameChanged();
        lock.lock();
    };

    // A seek, another item, a pause or the end.
    const auto changed = [&] {
        return w.stopping || w.seek || w.openedGeneration != w.mediaGeneration || w.rate == 0;
    };
    const auto waitForChange = [&] { m_wake.wait(lock, changed); };

    while (true) {
        // Unlike `changed`, this doesn't wake for a rate of 0, or a paused player would spin.
        // Without a provider, playing gives the worker nothing to do and it sleeps on.
        m_wake.wait(lock, [&] {
            return w.stopping || w.seek || w.openedGeneration != w.mediaGeneration ||
                   (w.rate > 0 && w.provider);
        });
        if (w.stopping) return;

        if (w.openedGeneration != w.mediaGeneration) {
            // Copies, so the slow opening can run unlocked and be compared with the current
            // generation afterwards. The file is set whenever the generations differ, since
            // replaceMedia changes both.
            const std::uint64_t generation = w.mediaGeneration;
            const std::optional<std::filesystem::path> file = w.media;
            lock.unlock();
            std::unique_ptr<AssetFrameProvider> provider;
            std::optional<double> duration;
            int audioTracks = 0;
            bool hasVideo = false;
            double fps = fallbackFPS;
            try {
                const MediaFileInfo info = probeMediaFile(*file);
                duration = info.duration;
                audioTracks = static_cast<int>(info.audioStreamCount);
                hasVideo = !info.videoStreams.empty();
                if (hasVideo && m_pictures == Pictures::decoded) {
                    const MediaVideoStreamInfo& video = info.videoStreams.front();
                    fps = video.nominalFrameRate.value_or(fallbackFPS);
                    provider = std::make_unique<AssetFrameProvider>(
                        *file, static_cast<int>(std::lround(fps)), MovieTime::make(0, 600), true,
                        decodedSize(video, m_maxHeight));
                }
            } catch (const std::exception&) {
                // The audio count is kept if the probe got that far, so a movie whose pictures
                // can't be decoded can still count as opened for its sound.
                provider.reset();
                duration.reset();
                hasVideo = false;
            }
            lock.lock();
            w.provider.reset();
            w.ahead.reset();
            // The generations still differ, so the next turn opens the newer file.
            if (generation != w.mediaGeneration) continue;  // replaced while opening
            w.openedGeneration = generation;
            // Sound alone is enough to succeed. With pictures wanted a provider must exist;
            // without them a video stream in the file will do.
            w.failed =
                (m_pictures == Pictures::decoded ? !provider : !hasVideo) && audioTracks == 0;
            w.duration = duration;
            w.audioTracks = audioTracks;
            // Guards the division in the playing branch: a reported rate of 0 would give an
            // endless frame duration.
            w.sourceFPS = fps > 1 ? fps : fallbackFPS;
            w.provider = std::move(provider);
            if (!w.trackCountCalls.empty()) {
                // Moved out before unlocking, as the queue may run the calls at once and they may
                // use the player.
                auto calls = std::move(w.trackCountCalls);
                w.trackCountCalls.clear();
                lock.unlock();
                for (auto& call : calls)
                    m_mainQueue([call = std::move(call), file = *file, audioTracks] {
                        call(file, audioTracks);
                    });
                lock.lock();
            }
            continue;
        }

        if (w.seek) {
            // Emptying the slot lets a seek that arrives during the decode be told apart: w.seek
            // is then set again and this frame is stale.
            Worker::SeekRequest request = std::move(*w.seek);
            w.seek.reset();
            w.ahead.reset();
            AssetFrame frame;
            if (w.provider) {
                // The provider decodes forward without seeking; far ahead, starting again at
                // the key frame before the target is quicker.
                const bool farAhead =
                    w.shownTime && request.time > *w.shownTime + farForwardSeconds;
                lock.unlock();
                try {
                    const MovieTime target = MovieTime::fromSeconds(request.time, playerTimescale);
                    // With 2.0 shown, a seek to 3.5 restarts the reader and one to 2.8 doesn't.
                    if (farAhead) w.provider->restartReader(target);
                    frame = w.provider->frame(target);
                } catch (const std::exception&) {
                    frame = AssetFrame{};
                }
                lock.lock();
            }
            // A newer item or seek makes this frame stale.
            const bool current = !w.seek && w.openedGeneration == w.mediaGeneration;
            if (current) publish(frame);
            lock.unlock();
            // Runs on the worker thread. True means that no newer seek or item came in, not that a
            // picture was found: a failed decode and a player without pictures report true as
            // well.
            if (request.done) request.done(current);
            lock.lock();
            continue;
        }

        // Playing: show the frame ahead once due, then decode the next one.
        const double now = clockLocked();
        const double frameDuration = 1.0 / w.sourceFPS;
        // Half a frame early counts as due: at 25 fps a frame at 2.00 is shown from 1.98 on.
        if (w.ahead && w.ahead->time.seconds() <= now + frameDuration / 2) {
            publish(*w.ahead);
            w.ahead.reset();
        }
        if (!w.ahead) {
            // Normally one frame after the shown one: 1.04 after 1.00 at 25 fps. If decoding has
            // fallen behind and the clock is at 1.20, it asks for 1.20 and skips those between.
            // With nothing shown yet, the clock decides.
            const double next = std::max(now, w.shownTime.value_or(-1) + frameDuration);
            if (w.duration && next >= *w.duration) {
                // Past the last frame: nothing to show until a seek or a pause.
                waitForChange();
                continue;
            }
            lock.unlock();
            AssetFrame frame;
            try {
                frame = w.provider->frame(MovieTime::fromSeconds(next, playerTimescale));
            } catch (const std::exception&) {
                frame = AssetFrame{};
            }
            lock.lock();
            // A frame of the old position or item must not become `ahead`. A pause isn't checked,
            // so its frame is kept for when playing resumes.
            if (w.seek || w.openedGeneration != w.mediaGeneration) continue;
            if (!frame.buffer || (w.shownTime && frame.time.seconds() <= *w.shownTime)) {
                // The movie's end: nothing new to show until a seek or a pause.
                waitForChange();
                continue;
            }
            w.ahead = std::move(frame);
        }
        // Movie seconds become real ones: 0.04 ahead at rate 2 is a wait of 0.02. The clock is
        // read again because decoding took time, and the floor of 0.01 covers a rate that became 0
        // meanwhile. Waits are cut to half a second, after which the position is worked out
        // afresh.
        const double wait = (w.ahead->time.seconds() - clockLocked()) / std::max(w.rate, 0.01);
        if (wait > 0)
            m_wake.wait_for(lock, std::chrono::duration<double>(std::min(wait, 0.5)), changed);
    }
}

}  // namespace vexelo
