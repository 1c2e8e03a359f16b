#include "Vexelo/TimelineEditor/Media/FFmpegTimelineMediaAssets.h"

#include "Vexelo/Platform/MediaAudioDecoder.h"
#include "Vexelo/Platform/MediaFileError.h"
#include "Vexelo/Platform/MediaFileProbe.h"

namespace vexelo {

namespace {

class DecoderSampleReader final : public AudioSampleBufferReader {
public:
    explicit DecoderSampleReader(std::unique_ptr<MediaAudioDecoder> decoder)
        : m_decoder(std::move(decoder)) {}

    bool startReading() override { return m_decoder->start(); }

    bool nextBuffer(AudioSampleBuffer& buffer) override {
        if (!m_decoder->read(m_block)) return false;
        buffer.description =
            AudioStreamDescription{m_block.channels, static_cast<double>(m_block.sampleRate)};
        buffer.samples.swap(m_block.samples);
        return true;
    }

private:
    std::unique_ptr<MediaAudioDecoder> m_decoder;
    MediaAudioBlock m_block;
};

}  // namespace

TimelineMediaAsset FFmpegTimelineMediaAssets::loadAsset(const std::filesystem::path& file) {
    MediaFileInfo info;
    try {
        info = probeMediaFile(file);
    } catch (const MediaFileError& error) {
        throw TimelineMediaAssetError(error.what());
    }
    TimelineMediaAsset asset;
    if (info.duration) asset.duration = *info.duration;
    for (const MediaVideoStreamInfo& stream : info.videoStreams)
        asset.videoTracks.push_back(
            {static_cast<double>(stream.width), static_cast<double>(stream.height)});
    asset.audioTrackCount = info.audioStreamCount;
    return asset;
}

std::unique_ptr<AudioSampleBufferReader> FFmpegTimelineMediaAssets::openAudioTrack(
    const std::filesystem::path& file, std::size_t audioTrackIndex) {
    try {
        return std::make_unique<DecoderSampleReader>(
            std::make_unique<MediaAudioDecoder>(file, audioTrackIndex));
    } catch (const MediaFileError& error) {
        throw TimelineMediaAssetError(error.what());
    }
}

}  // namespace vexelo
