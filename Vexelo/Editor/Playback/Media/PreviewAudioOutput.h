#pragma once

// The preview's one sound output: a Qt audio sink at 48 kHz stereo that pulls from a mixer of
// every playing preview player's sound. Created on first use and kept for the process; the
// pull runs on the main thread and only copies what the players' audio threads decoded.

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace vexelo {

// What the mixer pulls from: adds up to `frames` stereo frames into `mix` and says how many it
// had ready.
class PreviewAudioSource {
public:
    virtual ~PreviewAudioSource() = default;
    virtual int mixInto(float* mix, int frames) = 0;
};

class PreviewAudioOutput {
public:
    static PreviewAudioOutput& shared();

    // Sources are held weakly; a source that has gone is dropped.
    void add(const std::shared_ptr<PreviewAudioSource>& source);
    // Mixes the next `frames` stereo frames of every source, clipped to −1…1.
    void mix(float* out, int frames);
    // Whether a sound device took the output.
    bool isRunning() const;

private:
    PreviewAudioOutput();
    struct Sink;
    std::mutex m_mutex;
    std::vector<std::weak_ptr<PreviewAudioSource>> m_sources;
    std::unique_ptr<Sink> m_sink;
};

}  // namespace vexelo
