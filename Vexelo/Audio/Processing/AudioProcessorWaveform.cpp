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
        if (!m_decoder.read(m_block)) return false;
        buffer.description =
            AudioStreamDescription{m_block.channels, static_cast<double>(m_block.sampleRate)};
        buffer.samples.swap(m_block.samples);
        return true;
    }

private:
    MediaAudioDecoder m_decoder;
    MediaAudioBlock m_block;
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
