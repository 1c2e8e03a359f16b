#pragma once

// A preview player on FFmpeg: a worker thread opens the movie, decodes the frame a seek asks
// for, and while playing decodes the next frame ahead of the player's clock so it is ready when
// due. A player made without pictures keeps its clock, seeks and sound and decodes no frame: the
// editor's preview composes its pictures from the project with readers of its own. Its sound plays
// through the preview's audio output at its rate. Frames reach the main thread as shared pixel
// buffers, never copied per frame. The player's own clock runs from the last seek at its rate on
// the output's clock, so its picture keeps to its sound; the preview's playback clock re-seeks it
// where clips change.

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "Vexelo/Editor/Playback/PlaybackPlayer.h"
#include "Vexelo/Rendering/Frames/PixelBuffer.h"

namespace vexelo {

class PreviewAudioTrack;

class FFmpegPreviewPlayer : public PlaybackPlayer,
                            public std::enable_shared_from_this<FFmpegPreviewPlayer> {
public:
    // Runs a call on the main thread; the Qt main thread's event loop when unset.
    using MainQueue = std::function<void(std::function<void()>)>;

    enum class Pictures { decoded, none };

    // `maxHeight` bounds the decoded picture (0: the movie's own size).
    static std::shared_ptr<FFmpegPreviewPlayer> make(MainQueue mainQueue = {}, int maxHeight = 0,
                                                     Pictures pictures = Pictures::decoded);
    ~FFmpegPreviewPlayer() override;

    bool isCurrentItemReadyToPlay() const override;
    MovieTime currentTime() const override;
    void seek(MovieTime time, MovieTime toleranceBefore, MovieTime toleranceAfter,
              std::function<void(bool finished)> completion) override;
    std::optional<std::filesystem::path> currentMedia() const override;
    void replaceMedia(const std::filesystem::path& file) override;
    void pause() override;
    double rate() const override;
    void setRate(double rate) override;
    float volume() const override;
    void setVolume(float volume) override;
    bool isMuted() const override;
    void setMuted(bool muted) override;
    std::optional<double> itemDuration() const override;
    int audioTrackCount() const override;
    void loadAudioTrackCount(
        std::function<void(const std::filesystem::path& file, int count)> done) override;
    void setAudioTrackVolumes(std::vector<float> volumes) override;
    void setLoops(bool loops) override;

    // The frame shown now and its time in the movie; empty before the first one.
    PixelBuffer displayedFrame() const;
    std::optional<double> displayedFrameTime() const;
    // Called on the main thread when the shown frame changed; frames that arrive faster than
    // the main thread takes them are folded into one call.
    void setFrameChanged(std::function<void()> handler);
    // Whether the item failed to open.
    bool hasFailed() const;
    // The player's sound, which the preview's audio output pulls from.
    const std::shared_ptr<PreviewAudioTrack>& audio() const { return m_audio; }

private:
    FFmpegPreviewPlayer(MainQueue mainQueue, int maxHeight, Pictures pictures);
    struct Worker;
    void run();
    double clockLocked() const;

    MainQueue m_mainQueue;
    int m_maxHeight = 0;
    Pictures m_pictures = Pictures::decoded;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::unique_ptr<Worker> m_worker;
    std::thread m_thread;
    std::weak_ptr<FFmpegPreviewPlayer> m_self;
    std::function<void()> m_frameChanged;
    std::shared_ptr<PreviewAudioTrack> m_audio;
};

}  // namespace vexelo
