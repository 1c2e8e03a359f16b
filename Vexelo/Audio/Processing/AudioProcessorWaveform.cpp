#include <cmath>
#include <stdexcept>

#include "Vexelo/Audio/Processing/AudioProcessor.h"
#include "Vexelo/Model/AudioWaveformData.h"
#include "Vexelo/Platform/MediaAudioDecoder.h"

namespace vexelo {

namespace {

// The decoder already delivers the track as it is stored: 16-bit, own rate and channels.
class WaveformSampleReader final : public AudioSampleBufferReader {
public:
    explicit WaveformSampleReader(const AudioAssetTrack& track)
        : m_decoder(track.file, track.audioTrackIndex) {}

    bool startReading() override { return m_decoder.start(); }

    bool nextBuffer(AudioSampleBuffer& buffer) override {
        if (m_held) {
            m_held = false;
        } else if (!m_decoder.read(m_block)) {
            return false;
        }
        buffer.description =
            AudioStreamDescription{m_block.channels, static_cast<double>(m_block.sampleRate)};
        // A stream that starts after the movie does is silent until then, so the peaks line
        // up with the time the sound plays at.
        if (m_first) {
            m_first = false;
            const double lead = m_decoder.startOffset();
            const auto frames = static_cast<std::size_t>(std::llround(lead * m_block.sampleRate));
            if (frames > 0 && m_block.channels > 0) {
                buffer.samples.assign(frames * static_cast<std::size_t>(m_block.channels), 0);
                m_held = true;
                return true;
            }
        }
        buffer.samples.swap(m_block.samples);
        return true;
    }

private:
    MediaAudioDecoder m_decoder;
    MediaAudioBlock m_block;
    bool m_first = true;
    // The first block, kept back while the silence before it is handed out.
    bool m_held = false;
};

}  // namespace

namespace AudioProcessor {

std::unique_ptr<AudioSampleBufferReader> openWaveformReader(const AudioAssetTrack& track) {
    return std::make_unique<WaveformSampleReader>(track);
}

AudioWaveformData extractWaveform(const AudioAssetTrack& track, double peaksPerSecond) {
    // Refused before the file is opened.
    if (!(std::isfinite(peaksPerSecond) && peaksPerSecond > 0))
        throw std::invalid_argument("The waveform resolution must be a number above 0.");
    const std::unique_ptr<AudioSampleBufferReader> reader = openWaveformReader(track);
    return vexelo::extractWaveform(*reader, peaksPerSecond);
}

}  // namespace AudioProcessor

}  // namespace vexelo
