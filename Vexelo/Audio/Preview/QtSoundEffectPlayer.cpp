#include "Vexelo/Audio/Preview/QtSoundEffectPlayer.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QByteArray>
#include <QMediaDevices>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Vexelo/Audio/Preview/SoundEffectWAVFile.h"

namespace vexelo {

namespace {

class QtSoundEffectPlayer final : public SoundEffectPlayer {
public:
    QtSoundEffectPlayer(const QAudioDevice& device, const QAudioFormat& format, QByteArray pcm)
        : m_pcm(std::move(pcm)),
          m_buffer(&m_pcm),
          m_sink(device, format),
          m_bytesPerFrame(format.bytesPerFrame()),
          m_sampleRate(format.sampleRate()) {
        m_buffer.open(QIODevice::ReadOnly);
    }

    ~QtSoundEffectPlayer() override { m_sink.stop(); }

    void stop() override { m_sink.stop(); }

    void setCurrentTime(double seconds) override {
        const double frames = std::isfinite(seconds) ? std::max(0.0, seconds) * m_sampleRate : 0;
        const qint64 totalFrames = m_pcm.size() / m_bytesPerFrame;
        m_buffer.seek(std::min(static_cast<qint64>(frames), totalFrames) * m_bytesPerFrame);
    }

    void setVolume(float volume) override { m_sink.setVolume(std::clamp(volume, 0.0f, 1.0f)); }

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

}  // namespace

std::unique_ptr<SoundEffectPlayer> makeQtSoundEffectPlayer(const std::filesystem::path& file) {
    const SoundEffectWAVFile wav = SoundEffectWAVFile::read(file);
    if (wav.samples.empty()) throw SoundEffectPlayerError("The sound file holds no samples.");

    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) throw SoundEffectPlayerError("No audio output device is available.");
    QAudioFormat format;
    format.setSampleRate(wav.sampleRate);
    format.setChannelCount(wav.channels);
    format.setSampleFormat(QAudioFormat::Float);
    if (!device.isFormatSupported(format))
        throw SoundEffectPlayerError("The audio output cannot play the sound's format.");

    QByteArray pcm(static_cast<qsizetype>(wav.samples.size() * sizeof(float)), Qt::Uninitialized);
    std::memcpy(pcm.data(), wav.samples.data(), static_cast<std::size_t>(pcm.size()));
    return std::make_unique<QtSoundEffectPlayer>(device, format, std::move(pcm));
}

}  // namespace vexelo
