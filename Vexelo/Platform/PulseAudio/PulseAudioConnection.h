#pragma once

// One connection to the PulseAudio server on its own threaded main loop: the source list, the
// default source, and at most one record stream whose buffers arrive on the loop's thread.
// Every wait has a time limit, so a server that stops answering gives an error, never a hang.

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

struct pa_threaded_mainloop;
struct pa_context;
struct pa_stream;

namespace vexelo {

struct PulseAudioError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct PulseAudioSource {
    std::string name;         // the server's stable name of the source
    std::string description;  // the name shown to people
    unsigned channels = 0;
    bool isMonitor = false;  // the monitor of a sink: what plays, not a microphone
};

class PulseAudioConnection {
public:
    // Interleaved 32-bit float samples, `frames` frames of `channels` channels.
    using BufferHandler =
        std::function<void(const float* samples, std::size_t frames, unsigned channels)>;

    static constexpr std::chrono::milliseconds defaultTimeLimit{3000};

    // Connects to `server` (PulseAudio's server string, e.g. "unix:/path"), or when empty to
    // the one the environment names (PULSE_SERVER, else the user's own); the loop's thread
    // carries `threadName`. Throws PulseAudioError when there is no server.
    explicit PulseAudioConnection(const std::string& threadName,
                                  std::chrono::milliseconds timeLimit = defaultTimeLimit,
                                  const std::string& server = {});
    ~PulseAudioConnection();
    PulseAudioConnection(const PulseAudioConnection&) = delete;
    PulseAudioConnection& operator=(const PulseAudioConnection&) = delete;

    std::vector<PulseAudioSource> sources();
    std::optional<std::string> defaultSourceName();

    // Creates the record stream for `source` and asks the server to start it; throws
    // PulseAudioError when the stream cannot be created. `handler` runs on the loop's thread.
    // A stream whose source goes away is moved to another one by the server, unless it
    // `staysOnItsSource`: it then ends (isRecording turns false).
    void startRecording(const PulseAudioSource& source, BufferHandler handler,
                        bool staysOnItsSource = false);
    // Waits until the stream records or fails; true when it records.
    bool waitUntilRecording();
    bool isRecording();
    void stopRecording();

private:
    template <class Done>
    bool waitLocked(Done done);
    void disconnectLocked();

    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    pa_stream* m_stream = nullptr;
    BufferHandler m_handler;
    std::chrono::milliseconds m_timeLimit;
};

}  // namespace vexelo
