#include "Vexelo/Editor/Playback/Media/PreviewAudioOutput.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <algorithm>

#include "Vexelo/Editor/Playback/Media/PreviewAudioReader.h"
#include "Vexelo/Platform/Modules/SoundOutputModule.h"

namespace vexelo {

namespace {

// What the sink holds ahead of the device: short, so that a pause or a seek is heard at once,
// and still enough to ride out a busy moment of a loaded machine.
constexpr int sinkBufferFrames = PreviewAudioReader::sampleRate / 10;
// Each feed wakes this thread and the sound client's, which cost more than the mixing: a fifth of
// the sink's buffer at a time keeps it four fifths full or more.
constexpr int feedIntervalMilliseconds = 20;
// Between two reports of the device (one per feed) the clock runs on steady time, never further
// than this: a late feed leaves it running on.
constexpr double longestInterpolation = 2 * feedIntervalMilliseconds / 1000.0;
// A device that has played nothing for this long has stalled (a PulseAudio null sink may take
// seconds to start taking sound); the clock runs on steady time until it plays again.
constexpr double stallSeconds = 0.25;

double secondsBetween(std::chrono::steady_clock::time_point from,
                      std::chrono::steady_clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

}  // namespace

// The sink's thread pulls the mix and reports the device through this.
struct PreviewAudioOutput::Sink final : SoundOutputFeed {
    explicit Sink(PreviewAudioOutput& output) : output(output) {}
    void mix(float* out, int frames) override { output.mix(out, frames); }
    void deviceStarted() override { output.deviceStarted(); }
    void devicePlayed(bool failed, std::int64_t playedMicroseconds) override {
        output.devicePlayed(failed ? std::nullopt : std::optional(playedMicroseconds));
    }

    PreviewAudioOutput& output;
    std::mutex mutex;
    bool shutDown = false;
    std::unique_ptr<SoundOutputSink> sink;
};

PreviewAudioOutput& PreviewAudioOutput::shared() {
    static PreviewAudioOutput* output = new PreviewAudioOutput;
    return *output;
}

PreviewAudioOutput::PreviewAudioOutput()
    : m_steadyOrigin(Steady::now()), m_sink(std::make_unique<Sink>(*this)) {
    if (!QCoreApplication::instance()) return;
    // Qt Multimedia loads with the sound output module, on a thread of its own; the device is
    // then opened on the main thread, as Qt's audio back end wants. The clock runs on steady
    // time until the device starts.
    preloadSoundOutputModule([this] {
        const SoundOutputModule* module = soundOutputModule();
        QCoreApplication* application = QCoreApplication::instance();
        if (!module || !application) return;
        QMetaObject::invokeMethod(
            application,
            [this, module] {
                std::lock_guard lock(m_sink->mutex);
                if (m_sink->shutDown || m_sink->sink) return;
                m_sink->sink = module->openSink(*m_sink, PreviewAudioReader::sampleRate,
                                                PreviewAudioReader::channels, sinkBufferFrames,
                                                feedIntervalMilliseconds);
            },
            Qt::QueuedConnection);
    });
    // The sink must be gone before Qt's audio back end is torn down with the application.
    qAddPostRoutine([] { PreviewAudioOutput::shared().shutDown(); });
}

void PreviewAudioOutput::shutDown() {
    std::unique_ptr<SoundOutputSink> sink;
    {
        std::lock_guard lock(m_sink->mutex);
        m_sink->shutDown = true;
        sink = std::move(m_sink->sink);
    }
    // Closed on its thread, which calls back into the clock: outside the lock.
    sink.reset();
}

void PreviewAudioOutput::add(const std::shared_ptr<PreviewAudioSource>& source) {
    std::lock_guard lock(m_mutex);
    m_sources.push_back(source);
}

void PreviewAudioOutput::mix(float* out, int frames) {
    std::fill(out, out + static_cast<std::ptrdiff_t>(frames) * PreviewAudioReader::channels, 0.0f);
    std::int64_t first = 0;
    {
        std::lock_guard clock(m_clockMutex);
        first = m_mixedFrames;
    }
    std::vector<std::shared_ptr<PreviewAudioSource>> live;
    {
        std::lock_guard lock(m_mutex);
        std::erase_if(m_sources, [](const auto& weak) { return weak.expired(); });
        for (const auto& weak : m_sources)
            if (auto source = weak.lock()) live.push_back(std::move(source));
    }
    for (const auto& source : live) source->mixInto(out, frames, first);
    for (int i = 0; i < frames * PreviewAudioReader::channels; ++i)
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
    std::lock_guard clock(m_clockMutex);
    m_mixedFrames = first + frames;
}

bool PreviewAudioOutput::isRunning() const {
    std::lock_guard clock(m_clockMutex);
    return m_deviceClock;
}

void PreviewAudioOutput::deviceStarted() {
    std::lock_guard clock(m_clockMutex);
    m_deviceBase = clockLocked();
    m_deviceOrigin = m_mixedFrames;
    m_playedOrigin = 0;
    m_playedMicroseconds = 0;
    m_playedAt = Steady::now();
    m_deviceStarted = true;
    m_deviceClock = true;
}

void PreviewAudioOutput::devicePlayed(std::optional<std::int64_t> playedMicroseconds) {
    std::lock_guard clock(m_clockMutex);
    const Steady::time_point now = Steady::now();
    const auto toSteady = [&] {
        // Steady time takes over where the device left off.
        m_steadyBase = clockLocked();
        m_steadyOrigin = now;
        m_deviceClock = false;
    };
    if (!playedMicroseconds) {
        if (m_deviceClock) toSteady();
        m_deviceStarted = false;
        return;
    }
    if (!m_deviceStarted) return;
    if (*playedMicroseconds > m_playedMicroseconds) {
        if (!m_deviceClock) {
            // Playing again: the device's time counts on from the clock's, from here.
            m_deviceBase = clockLocked();
            m_playedOrigin = static_cast<double>(*playedMicroseconds) / 1e6;
            m_deviceClock = true;
        }
        m_playedMicroseconds = *playedMicroseconds;
        m_playedAt = now;
    } else if (m_deviceClock && secondsBetween(m_playedAt, now) > stallSeconds) {
        toSteady();
    }
}

double PreviewAudioOutput::clockLocked() const {
    const Steady::time_point now = Steady::now();
    double c = 0;
    if (m_deviceClock) {
        const double mixed =
            static_cast<double>(m_mixedFrames - m_deviceOrigin) / PreviewAudioReader::sampleRate;
        const double played = static_cast<double>(m_playedMicroseconds) / 1e6 +
                              std::min(secondsBetween(m_playedAt, now), longestInterpolation);
        // Nothing is heard that was not handed over.
        c = m_deviceBase + std::min(played, mixed) - m_playedOrigin;
    } else {
        c = m_steadyBase + secondsBetween(m_steadyOrigin, now);
    }
    m_lastClock = std::max(m_lastClock, c);
    return m_lastClock;
}

double PreviewAudioOutput::clock() const {
    std::lock_guard lock(m_clockMutex);
    return clockLocked();
}

PreviewAudioAnchor PreviewAudioOutput::anchor() const {
    std::lock_guard lock(m_clockMutex);
    if (!m_deviceClock) return {m_mixedFrames, clockLocked()};
    const double mixed =
        static_cast<double>(m_mixedFrames - m_deviceOrigin) / PreviewAudioReader::sampleRate;
    return {m_mixedFrames, std::max(clockLocked(), m_deviceBase + mixed - m_playedOrigin)};
}

}  // namespace vexelo
