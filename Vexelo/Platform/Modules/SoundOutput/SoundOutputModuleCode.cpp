/*
 * Plays sound on the default output through Qt Multimedia in two ways: a continuous feed pushed
 * from a thread of its own, and single sounds held in memory that the sink pulls by itself. For
 * the feed, openSink() makes a ThreadedSink, whose SinkDriver lives on that thread; a timer there
 * asks the feed to mix as many frames as the device has room for, writes them and reports the time
 * played. For a single sound, makeVoice() copies the samples into a SinkVoice. Both refuse a
 * format the device does not support before anything is opened.
 */
#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QByteArray>
#include <QIODevice>
#include <QMediaDevices>
#include <QMetaObject>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Vexelo/Platform/Modules/SoundOutputModule.h"

namespace vexelo::soundoutput {

namespace {

// Runs on the sink's thread. The sink is written to (pushed), never left to pull: Qt 6.4's
// PulseAudio sink pulls one whole period per tick and, after a late tick, waits for more room
// than the server ever gives back while the server waits for its buffer to fill again, so
// pulled sound stopped after the first buffer. Pushed, every write fills all the room there is.
class SinkDriver : public QObject {
public:
    // The feed is held by reference and called until the sink is closed, so it must outlive the
    // ThreadedSink. Nothing of Qt's audio is made here, as this still runs on the thread that
    // opens the sink.
    SinkDriver(SoundOutputFeed& feed, QAudioDevice device, QAudioFormat format, int bufferFrames,
               int feedMilliseconds)
        : m_feed(feed),
          m_device(std::move(device)),
          m_format(format),
          m_frameBytes(format.bytesPerFrame()),
          m_bufferFrames(bufferFrames),
          m_feedMilliseconds(feedMilliseconds) {}

    void start() {
        m_sink = std::make_unique<QAudioSink>(m_device, m_format);
        // The size is in bytes: 2048 frames of stereo float are 2048 × 8 = 16384. It is set before
        // start(), when the buffer is made.
        m_sink->setBufferSize(m_bufferFrames * m_frameBytes);
        // Without a source device, start() returns one to write to. It belongs to the sink and is
        // not ours to delete.
        m_io = m_sink->start();
        if (!m_io || m_sink->state() == QAudio::StoppedState) {
            stop();
            return;
        }
        m_feed.deviceStarted();
        // Made here, on the sink's thread, where its events come.
        m_timer = new QTimer(this);
        m_timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(m_timer, &QTimer::timeout, this, [this] { feed(); });
        m_timer->start(m_feedMilliseconds);
        // Fills the buffer at once instead of leaving it empty until the first tick.
        feed();
    }

    // Ends the feeding both when the device is lost and when the sink is closed, so the feed gets
    // `failed` in either case, and a second time when a lost sink is closed later. Each step
    // allows for parts that were never made or are already gone.
    void stop() {
        if (m_timer) m_timer->stop();
        m_io = nullptr;
        if (m_sink) m_sink->stop();
        m_sink.reset();
        m_feed.devicePlayed(true, 0);
    }

private:
    void feed() {
        // Idle (an underrun) plays on with the next write; stopped is a lost device.
        if (!m_sink || m_sink->state() == QAudio::StoppedState) {
            stop();
            return;
        }
        // The division drops a part of a frame: with 8 bytes a frame, 1004 free bytes give 125
        // frames, and the other 4 wait for a later tick. A full buffer gives 0 and nothing is
        // mixed.
        const int frames = static_cast<int>(m_sink->bytesFree() / m_frameBytes);
        if (frames > 0) {
            // Counted in samples, not frames: 125 stereo frames take 250 floats. The block is kept
            // between ticks, so it allocates only when it has to grow.
            m_block.resize(static_cast<std::size_t>(frames) * m_format.channelCount());
            m_feed.mix(m_block.data(), frames);
            m_io->write(reinterpret_cast<const char*>(m_block.data()),
                        static_cast<qint64>(frames) * m_frameBytes);
        }
        m_feed.devicePlayed(false, m_sink->processedUSecs());
    }

    SoundOutputFeed& m_feed;
    QAudioDevice m_device;
    QAudioFormat m_format;
    int m_frameBytes;
    int m_bufferFrames;
    int m_feedMilliseconds;
    std::unique_ptr<QAudioSink> m_sink;
    QIODevice* m_io = nullptr;
    QTimer* m_timer = nullptr;
    std::vector<float> m_block;
};

class ThreadedSink final : public SoundOutputSink {
public:
    ThreadedSink(SoundOutputFeed& feed, const QAudioDevice& device, const QAudioFormat& format,
                 int bufferFrames, int feedMilliseconds) {
        // Its own thread: the sink is fed however long the main thread draws a frame.
        m_thread.setObjectName(QStringLiteral("PreviewAudio"));
        m_driver = new SinkDriver(feed, device, format, bufferFrames, feedMilliseconds);
        // An object's queued calls and timer events run on the thread it belongs to, so the move
        // comes before start() is queued. The driver has no parent, since one with a parent cannot
        // be moved.
        m_driver->moveToThread(&m_thread);
        m_thread.start(QThread::TimeCriticalPriority);
        SinkDriver* driver = m_driver;
        QMetaObject::invokeMethod(
            driver, [driver] { driver->start(); }, Qt::QueuedConnection);
    }

    ~ThreadedSink() override {
        SinkDriver* driver = m_driver;
        // Runs after a start() that is still queued, as calls are delivered in order. The driver
        // is stopped and deleted on its own thread, where its timer must be stopped. The blocking
        // call returns once that is done, so it must not be made from the sink's thread, which
        // would wait for itself.
        QMetaObject::invokeMethod(
            driver,
            [driver] {
                driver->stop();
                delete driver;
            },
            Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

private:
    QThread m_thread;
    SinkDriver* m_driver = nullptr;
};

// The order of the members matters: the buffer points at m_pcm and the sink reads from the buffer,
// so they are built in that order and destroyed in reverse, the sink first.
class SinkVoice final : public SoundOutputVoice {
public:
    SinkVoice(const QAudioDevice& device, const QAudioFormat& format, QByteArray pcm)
        : m_pcm(std::move(pcm)),
          m_buffer(&m_pcm),
          m_sink(device, format),
          m_bytesPerFrame(format.bytesPerFrame()),
          m_sampleRate(format.sampleRate()) {
        m_buffer.open(QIODevice::ReadOnly);
    }

    ~SinkVoice() override { m_sink.stop(); }

    void stop() override { m_sink.stop(); }

    // Moves the read position to a whole frame, so that channels do not swap: 1.5 s at 48000 Hz is
    // frame 72000, byte 576000 for stereo float. Negative and non-finite times go to the start,
    // and times past the end to the end.
    void setCurrentTime(double seconds) override {
        const double frames = std::isfinite(seconds) ? std::max(0.0, seconds) * m_sampleRate : 0;
        const qint64 totalFrames = m_pcm.size() / m_bytesPerFrame;
        m_buffer.seek(std::min(static_cast<qint64>(frames), totalFrames) * m_bytesPerFrame);
    }

    void setVolume(float volume) override { m_sink.setVolume(std::clamp(volume, 0.0f, 1.0f)); }

    // Reads on from where the buffer stands and does not rewind, so a sound played to its end
    // needs setCurrentTime(0) before it is heard again.
    bool play() override {
        m_sink.start(&m_buffer);
        return m_sink.error() == QAudio::NoError && m_sink.state() != QAudio::StoppedState;
    }

private:
    QByteArray m_pcm;
    QBuffer m_buffer;
    QAudioSink m_sink;
    int m_bytesPerFrame;
    int m_sampleRate;
};

QAudioFormat floatFormat(int sampleRate, int channels) {
    QAudioFormat format;
    format.setSampleRate(sampleRate);
    format.setChannelCount(channels);
    format.setSampleFormat(QAudioFormat::Float);
    return format;
}

class QtSoundOutput final : public SoundOutputModule {
public:
    std::unique_ptr<SoundOutputSink> openSink(SoundOutputFeed& feed, int sampleRate, int channels,
                                              int bufferFrames,
                                              int feedMilliseconds) const override {
        const QAudioFormat format = floatFormat(sampleRate, channels);
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull() || !device.isFormatSupported(format)) return nullptr;
        // Returned before the device is opened, which happens on the new thread; a failure there
        // reaches the caller only through devicePlayed().
        return std::make_unique<ThreadedSink>(feed, device, format, bufferFrames, feedMilliseconds);
    }

    std::unique_ptr<SoundOutputVoice> makeVoice(const float* samples, std::size_t count,
                                                int sampleRate, int channels,
                                                std::string& error) const override {
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull()) {
            error = "No audio output device is available.";
            return nullptr;
        }
        const QAudioFormat format = floatFormat(sampleRate, channels);
        if (!device.isFormatSupported(format)) {
            error = "The audio output cannot play the sound's format.";
            return nullptr;
        }
        // `count` is in samples over all channels. The bytes are left unset because the copy fills
        // each of them, and the voice then no longer needs the caller's `samples`.
        QByteArray pcm(static_cast<qsizetype>(count * sizeof(float)), Qt::Uninitialized);
        std::memcpy(pcm.data(), samples, static_cast<std::size_t>(pcm.size()));
        return std::make_unique<SinkVoice>(device, format, std::move(pcm));
    }
};

}  // namespace

}  // namespace vexelo::soundoutput

extern "C" {

__attribute__((visibility("default"))) const char* vexeloSoundOutputModuleKey() {
    return VEXELO_SOUND_OUTPUT_MODULE_KEY;
}

// One stateless object serves all callers and is never handed over; its methods are const and it
// lives in the module's static storage.
__attribute__((visibility("default"))) const vexelo::SoundOutputModule* vexeloSoundOutputModule() {
    static const vexelo::soundoutput::QtSoundOutput module;
    return &module;
}
}
