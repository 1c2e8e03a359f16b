#pragma once

// What the preview needs of a platform audio player of one sound file: stopped, rewound, given a
// linear volume and started, saying whether the start succeeded.

#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>

namespace vexelo {

// A player that could not be made; the message says why.
class SoundEffectPlayerError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SoundEffectPlayer {
public:
    virtual ~SoundEffectPlayer();
    virtual void stop() = 0;
    // Seconds from the start of the sound; playing resumes there.
    virtual void setCurrentTime(double seconds) = 0;
    // Linear, 0…1.
    virtual void setVolume(float volume) = 0;
    // False when the platform refused to start.
    virtual bool play() = 0;
};

// Loads the file and prepares a player on it; throws SoundEffectPlayerError.
using SoundEffectPlayerFactory =
    std::function<std::unique_ptr<SoundEffectPlayer>(const std::filesystem::path& file)>;

}  // namespace vexelo
