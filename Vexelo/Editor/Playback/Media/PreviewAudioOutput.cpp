#include "Vexelo/Editor/Playback/Media/PreviewAudioOutput.h"

#include <QAudioFormat>
#include <QAudioSink>
#include <QCoreApplication>
#include <QIODevice>
#include <QMediaDevices>
#include <QMetaObject>
#include <QThread>
#include <QTimer>
#include <algorithm>

#include "Vexelo/Editor/Playback/Media/PreviewAudioReader.h"

namespace vexelo {

namespace {

constexpr int frameBytes = PreviewAudioReader::channels * sizeof(float);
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

// Runs on the sink's thread. The sink is written to (pushed), never left to pull: Qt 6.4's
// PulseAudio sink pulls one whole period per tick and, after a late tick, waits for more room
// than the server ever gives back while the server waits for its buffer to fill again, so
// pulled sound stopped after the first buffer. Pushed, every write fills all the room there is.
class SinkDriver : public QObject {
public:
    SinkDriver(PreviewAudioOutput& output, QAudioDevice device, QAudioFormat format)
        : m_output(output), m_device(std::move(device)), m_format(format) {}

    void start() {
        m_sink = std::make_unique<QAudioSink>(m_device, m_format);
        m_sink->setBufferSize(sinkBufferFrames * frameBytes);
        m_io = m_sink->start();
        if (!m_io || m_sink->state() == QAudio::StoppedState) {
            stop();
            return;
        }
        m_output.deviceStarted();
        // Made here, on the sink's thread, where its events come.
        m_timer = new QTimer(this);
        m_timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(m_timer, &QTimer::timeout, this, [this] { feed(); });
        m_timer->start(feedIntervalMilliseconds);
        feed();
    }

    void stop() {
        if (m_timer) m_timer->stop();
        m_io = nullptr;
        if (m_sink) m_sink->stop();
        m_sink.reset();
        m_output.devicePlayed(std::nullopt);
    }

private:
    void feed() {
        // Idle (an underrun) plays on with the next write; stopped is a lost device.
        if (!m_sink || m_sink->state() == QAudio::StoppedState) {
            stop();
            return;
        }
        const int frames = static_cast<int>(m_sink->bytesFree() / frameBytes);
        if (frames > 0) {
            m_block.resize(static_cast<std::size_t>(frames) * PreviewAudioReader::channels);
            m_output.mix(m_block.data(), frames);
            m_io->write(reinterpret_cast<const char*>(m_block.data()),
                        static_cast<qint64>(frames) * frameBytes);
        }
        m_output.devicePlayed(m_sink->processedUSecs());
    }

    PreviewAudioOutput& m_output;
    QAudioDevice m_device;
    QAudioFormat m_format;
    std::unique_ptr<QAudioSink> m_sink;
    QIODevice* m_io = nullptr;
    QTimer* m_timer = nullptr;
    std::vector<float> m_block;
};

}  // namespace

struct PreviewAudioOutput::Sink {
    std::unique_ptr<QThread> thread;
    SinkDriver* driver = nullptr;
};

PreviewAudioOutput& PreviewAudioOutput::shared() {
    static PreviewAudioOutput* output = new PreviewAudioOutput;
    return *output;
}

PreviewAudioOutput::PreviewAudioOutput()
    : m_steadyOrigin(Steady::now()), m_sink(std::make_unique<Sink>()) {
    if (!QCoreApplication::instance()) return;
    QAudioFormat format;
    format.setSampleRate(PreviewAudioReader::sampleRate);
    format.setChannelCount(PreviewAudioReader::channels);
    format.setSampleFormat(QAudioFormat::Float);
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull() || !device.isFormatSupported(format)) return;
    // Its own thread: the sink is fed however long the main thread draws a frame.
    m_sink->thread = std::make_unique<QThread>();
    m_sink->thread->setObjectName(QStringLiteral("PreviewAudio"));
    m_sink->driver = new SinkDriver(*this, device, format);
    m_sink->driver->moveToThread(m_sink->thread.get());
    m_sink->thread->start(QThread::TimeCriticalPriority);
    SinkDriver* driver = m_sink->driver;
    QMetaObject::invokeMethod(
        driver, [driver] { driver->start(); }, Qt::QueuedConnection);
    // The sink must be gone before Qt's audio back end is torn down with the application.
    qAddPostRoutine([] { PreviewAudioOutput::shared().shutDown(); });
}

void PreviewAudioOutput::shutDown() {
    if (!m_sink->thread) return;
    SinkDriver* driver = m_sink->driver;
    QMetaObject::invokeMethod(
        driver,
        [driver] {
            driver->stop();
            delete driver;
        },
        Qt::BlockingQueuedConnection);
    m_sink->driver = nullptr;
    m_sink->thread->quit();
    m_sink->thread->wait();
    m_sink->thread.reset();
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
