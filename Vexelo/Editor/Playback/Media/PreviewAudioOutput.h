#pragma once

// The preview's one sound output: a Qt audio sink at 48 kHz stereo on a thread of its own (in the
// sound output module, loaded off the main thread), fed from a mixer of every playing preview
// player's sound. It is also the preview's clock: while a device plays, time is the sound the
// device has played, so pictures and the playhead follow what is heard; without a device it is a
// steady clock. Created on first use and kept for the process.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace vexelo {

// What the mixer pulls from: adds up to `frames` stereo frames into `mix`, which holds the
// output's frames from `firstFrame` on, and says how many it had ready.
class PreviewAudioSource {
public:
    virtual ~PreviewAudioSource() = default;
    virtual int mixInto(float* mix, int frames, std::int64_t firstFrame) = 0;
};

// Where sound handed to a source now comes out: the output frame it is mixed into first, and the
// clock's time at which that frame is heard.
struct PreviewAudioAnchor {
    std::int64_t frame = 0;
    double seconds = 0;
};

class PreviewAudioOutput {
public:
    static PreviewAudioOutput& shared();

    // Sources are held weakly; a source that has gone is dropped.
    void add(const std::shared_ptr<PreviewAudioSource>& source);
    // Mixes the next `frames` stereo frames of every source, clipped to −1…1, and moves the
    // output on by as many.
    void mix(float* out, int frames);
    // Whether a sound device takes the output and plays it now.
    bool isRunning() const;

    // Seconds, never going back: the device's played sound while it plays, else steady time.
    double clock() const;
    PreviewAudioAnchor anchor() const;

    // The sink's thread tells when the device starts taking sound, and after each write how many
    // microseconds of it the device has played since, or none once it has failed. Tests hand in
    // their own figures.
    void deviceStarted();
    void devicePlayed(std::optional<std::int64_t> playedMicroseconds);

    // Before the process ends: the sink is closed on its thread.
    void shutDown();

private:
    PreviewAudioOutput();
    struct Sink;
    using Steady = std::chrono::steady_clock;
    double clockLocked() const;

    std::mutex m_mutex;
    std::vector<std::weak_ptr<PreviewAudioSource>> m_sources;

    // The clock, under its own lock: the mix holds m_mutex for a while.
    mutable std::mutex m_clockMutex;
    std::int64_t m_mixedFrames = 0;
    bool m_deviceStarted = false;
    // Whether the clock is the device's now: started and not stalled.
    bool m_deviceClock = false;
    // Clock seconds at the device's played time `m_playedOrigin`; the output frames count from
    // `m_deviceOrigin`, the device's start.
    double m_deviceBase = 0;
    double m_playedOrigin = 0;
    std::int64_t m_deviceOrigin = 0;
    std::int64_t m_playedMicroseconds = 0;
    Steady::time_point m_playedAt;
    // The steady clock's reading at clock second `m_steadyBase`.
    Steady::time_point m_steadyOrigin;
    double m_steadyBase = 0;
    mutable double m_lastClock = 0;

    std::unique_ptr<Sink> m_sink;
};

}  // namespace vexelo
