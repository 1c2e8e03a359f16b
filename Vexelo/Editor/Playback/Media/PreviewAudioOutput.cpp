#include "Vexelo/Editor/Playback/Media/PreviewAudioOutput.h"

#include <QAudioFormat>
#include <QAudioSink>
#include <QCoreApplication>
#include <QIODevice>
#include <QMediaDevices>
#include <QTimer>
#include <algorithm>

#include "Vexelo/Editor/Playback/Media/PreviewAudioReader.h"

namespace vexelo {

struct PreviewAudioOutput::Sink {
    std::unique_ptr<QAudioSink> sink;
    // The sink's input, written by the feed timer.
    QIODevice* input = nullptr;
    std::unique_ptr<QTimer> feed;
    std::vector<float> block;
};

namespace {

// How often the sink is topped up; well inside its buffer.
constexpr int feedMilliseconds = 10;

}  // namespace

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
    m_sink->sink = std::make_unique<QAudioSink>(device, format);
    // A short buffer keeps a seek's new sound close behind the picture.
    m_sink->sink->setBufferSize(PreviewAudioReader::sampleRate / 10 * PreviewAudioReader::channels *
                                int(sizeof(float)));
    m_sink->input = m_sink->sink->start();
    if (!m_sink->input) return;
    m_sink->feed = std::make_unique<QTimer>();
    m_sink->feed->setTimerType(Qt::PreciseTimer);
    QObject::connect(m_sink->feed.get(), &QTimer::timeout, [this] {
        constexpr qsizetype frameBytes = PreviewAudioReader::channels * sizeof(float);
        const auto frames = static_cast<int>(m_sink->sink->bytesFree() / frameBytes);
        if (frames <= 0) return;
        m_sink->block.resize(static_cast<std::size_t>(frames) * PreviewAudioReader::channels);
        mix(m_sink->block.data(), frames);
        m_sink->input->write(reinterpret_cast<const char*>(m_sink->block.data()),
                             frames * frameBytes);
    });
    m_sink->feed->start(feedMilliseconds);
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
