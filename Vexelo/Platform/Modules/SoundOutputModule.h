#pragma once

// What the sound output module offers (Qt Multimedia): the program does not link it, so it loads
// when sound is first played. The program refuses a module built from another version of this
// file.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace vexelo {

// What the preview's sink pulls from, called on the sink's thread.
class SoundOutputFeed {
public:
    virtual ~SoundOutputFeed() = default;
    // Fills `frames` interleaved frames into `out`.
    virtual void mix(float* out, int frames) = 0;
    virtual void deviceStarted() = 0;
    // After each write: microseconds the device has played since it started; `failed` once the
    // device is lost.
    virtual void devicePlayed(bool failed, std::int64_t playedMicroseconds) = 0;
};

class SoundOutputSink {
public:
    // Closes the device on the sink's thread and ends that thread.
    virtual ~SoundOutputSink() = default;
};

// One sound held in memory, played on the default output. Main thread only.
class SoundOutputVoice {
public:
    virtual ~SoundOutputVoice() = default;
    virtual void stop() = 0;
    virtual void setCurrentTime(double seconds) = 0;
    virtual void setVolume(float volume) = 0;
    virtual bool play() = 0;
};

class SoundOutputModule {
public:
    // The default output fed float frames pushed every `feedMilliseconds` on a thread of the
    // sink's own, holding `bufferFrames` ahead; nothing when no device takes the format. Call on
    // the main thread.
    virtual std::unique_ptr<SoundOutputSink> openSink(SoundOutputFeed& feed, int sampleRate,
                                                      int channels, int bufferFrames,
                                                      int feedMilliseconds) const = 0;
    // Nothing, with `error`, when no output can play the sound.
    virtual std::unique_ptr<SoundOutputVoice> makeVoice(const float* samples, std::size_t count,
                                                        int sampleRate, int channels,
                                                        std::string& error) const = 0;

protected:
    ~SoundOutputModule() = default;
};

// The sound output module, loaded on the first call (which may take a while: call it off the GUI
// thread first, see `preloadSoundOutputModule`); nothing when it cannot be loaded,
// `soundOutputModuleError` then saying why.
const SoundOutputModule* soundOutputModule();
const std::string& soundOutputModuleError();
// Starts loading it on a thread of its own; `done` runs there once it is loaded (or failed).
void preloadSoundOutputModule(std::function<void()> done = {});

}  // namespace vexelo
