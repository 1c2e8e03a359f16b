#pragma once

// One preview player's sound: a thread reads the movie's audio streams ahead from the player's
// position into a short buffer, each stream at its mix gain, and the preview's audio output
// pulls from it while the player plays at normal speed.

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
    // Sound goes on from `seconds`; it is heard only while `audible`.
    void restart(double seconds, bool audible);
    void setVolume(float volume);
    void setStreamGains(std::vector<float> gains);
    // Stereo frames taken by the output since the last restart.
    long consumedFrames() const;

    int mixInto(float* mix, int frames) override;

private:
    void run();

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::optional<std::filesystem::path> m_file;
    std::uint64_t m_fileGeneration = 0;
    std::uint64_t m_restartGeneration = 0;
    double m_position = 0;
    bool m_audible = false;
    float m_volume = 1;
    std::vector<float> m_gains;
    std::deque<float> m_buffer;
    long m_consumed = 0;
    bool m_stopping = false;
    std::thread m_thread;
};

}  // namespace vexelo
