#pragma once

// One preview player's sound: a thread reads the movie's audio streams ahead from the player's
// position into a short buffer, each stream at its mix gain, and the preview's audio output
// pulls from it while the player plays. Another speed plays the sound faster or slower by linear
// interpolation, its pitch moving with it, as the export changes a clip's speed. The sound keeps
// to the output frame it was started at: what comes too late for its frames is skipped.

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "Vexelo/Editor/Playback/Media/PreviewAudioOutput.h"

namespace vexelo {

class PreviewAudioTrack : public PreviewAudioSource {
public:
    PreviewAudioTrack();
    ~PreviewAudioTrack() override;
    PreviewAudioTrack(const PreviewAudioTrack&) = delete;
    PreviewAudioTrack& operator=(const PreviewAudioTrack&) = delete;

    void setFile(const std::optional<std::filesystem::path>& file);
    // Sound goes on from `seconds` at `rate` (0 is silent), its first frame heard at output
    // frame `startFrame`.
    void restart(double seconds, double rate, std::int64_t startFrame);
    void setVolume(float volume);
    void setStreamGains(std::vector<float> gains);
    // At its end the sound starts again from its beginning, without a gap.
    void setLoops(bool loops);
    // Stereo frames of the file taken by the output since the last restart.
    long consumedFrames() const;

    int mixInto(float* mix, int frames, std::int64_t firstFrame) override;

private:
    void run();

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::optional<std::filesystem::path> m_file;
    std::uint64_t m_fileGeneration = 0;
    std::uint64_t m_restartGeneration = 0;
    double m_position = 0;
    double m_rate = 0;
    // The output frame the next mixed frame goes to, and how far between the first two buffered
    // frames it lies.
    std::int64_t m_nextFrame = 0;
    double m_phase = 0;
    // Frames of the file to drop before mixing again: those that came too late.
    double m_skip = 0;
    bool m_loops = false;
    float m_volume = 1;
    std::vector<float> m_gains;
    std::deque<float> m_buffer;
    long m_consumed = 0;
    bool m_stopping = false;
    std::thread m_thread;
};

}  // namespace vexelo
