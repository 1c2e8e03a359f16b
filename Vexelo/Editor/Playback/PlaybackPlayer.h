#pragma once

// What the editor's playback asks of one preview player: the file it plays, its rate, its
// loudness and its seeks. The FFmpeg player and the tests' fakes implement it.

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "Vexelo/Rendering/Views/PlayerSeekCoordinator.h"

namespace vexelo {

class PlaybackPlayer : public SeekablePlayer {
public:
    // The file of the current item; none without one.
    virtual std::optional<std::filesystem::path> currentMedia() const = 0;
    // A new item on `file`; the player keeps its rate, volume and mute.
    virtual void replaceMedia(const std::filesystem::path& file) = 0;
    virtual void pause() = 0;
    virtual double rate() const = 0;
    // 0 pauses; a speed plays.
    virtual void setRate(double rate) = 0;
    virtual float volume() const = 0;
    virtual void setVolume(float volume) = 0;
    virtual bool isMuted() const = 0;
    virtual void setMuted(bool muted) = 0;
    // Seconds; none while the item's duration is not known.
    virtual std::optional<double> itemDuration() const = 0;
    // Audio tracks of the current item's movie; 0 while not known.
    virtual int audioTrackCount() const = 0;
    // Calls `done` on the main thread with the audio tracks of the item that is current now, once
    // they are known; with none after a file that cannot be opened.
    virtual void loadAudioTrackCount(
        std::function<void(const std::filesystem::path& file, int count)> done) = 0;
    // One constant volume per audio track of the current item, in the movie's order; an empty
    // list keeps the item's own loudness.
    virtual void setAudioTrackVolumes(std::vector<float> volumes) = 0;
    // Whether the sound starts again from its beginning when it ends.
    virtual void setLoops(bool loops) = 0;
};

}  // namespace vexelo
