#include "Vexelo/Editor/Playback/Media/PreviewAudioOutput.h"

#include <QAudioFormat>
#include <QAudioSink>
#include <QCoreApplication>
#include <QIODevice>
#include <QMediaDevices>
#include <algorithm>

#include "Vexelo/Editor/Playback/Media/PreviewAudioReader.h"

namespace vexelo {

namespace {

// The sink reads the mix through this device; it is never at its end, silence fills the gaps.
class MixDevice : public QIODevice {
public:
    explicit MixDevice(PreviewAudioOutput& output) : m_output(output) {}
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return 1 << 16; }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        constexpr qint64 frameBytes = PreviewAudioReader::channels * sizeof(float);
        const auto frames = static_cast<int>(maxSize / frameBytes);
        if (frames <= 0) return 0;
        m_output.mix(reinterpret_cast<float*>(data), frames);
        return frames * frameBytes;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    PreviewAudioOutput& m_output;
};

}  // namespace

struct PreviewAudioOutput::Sink {
    std::unique_ptr<MixDevice> device;
    std::unique_ptr<QAudioSink> sink;
};

PreviewAudioOutput& PreviewAudioOutput::shared() {
    static PreviewAudioOutput* output = new PreviewAudioOutput;
    return *output;
}

PreviewAudioOutput::PreviewAudioOutput() : m_sink(std::make_unique<Sink>()) {
    if (!QCoreApplication::instance()) return;
    QAudioFormat format;
    format.setSampleRate(PreviewAudioReader::sampleRate);
    format.setChannelCount(PreviewAudioReader::channels);
    format.setSampleFormat(QAudioFormat::Float);
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull() || !device.isFormatSupported(format)) return;
    m_sink->device = std::make_unique<MixDevice>(*this);
    m_sink->device->open(QIODevice::ReadOnly);
    m_sink->sink = std::make_unique<QAudioSink>(device, format);
    m_sink->sink->start(m_sink->device.get());
}

void PreviewAudioOutput::add(const std::shared_ptr<PreviewAudioSource>& source) {
    std::lock_guard lock(m_mutex);
    m_sources.push_back(source);
}

void PreviewAudioOutput::mix(float* out, int frames) {
    std::fill(out, out + static_cast<std::ptrdiff_t>(frames) * PreviewAudioReader::channels, 0.0f);
    std::vector<std::shared_ptr<PreviewAudioSource>> live;
    {
        std::lock_guard lock(m_mutex);
        std::erase_if(m_sources, [](const auto& weak) { return weak.expired(); });
        for (const auto& weak : m_sources)
            if (auto source = weak.lock()) live.push_back(std::move(source));
    }
    for (const auto& source : live) source->mixInto(out, frames);
    for (int i = 0; i < frames * PreviewAudioReader::channels; ++i)
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

bool PreviewAudioOutput::isRunning() const {
    return m_sink->sink && m_sink->sink->state() != QAudio::StoppedState;
}

}  // namespace vexelo
