#include "Vexelo/Platform/PulseAudio/PulseAudioConnection.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <chrono>

namespace vexelo {

namespace {

// Holds the loop's lock for a scope.
class LoopLock {
public:
    explicit LoopLock(pa_threaded_mainloop* loop) : m_loop(loop) {
        pa_threaded_mainloop_lock(m_loop);
    }
    ~LoopLock() { pa_threaded_mainloop_unlock(m_loop); }
    LoopLock(const LoopLock&) = delete;
    LoopLock& operator=(const LoopLock&) = delete;

private:
    pa_threaded_mainloop* m_loop;
};

void signalLoop(void* loop) {
    pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
}

std::string contextError(pa_context* context) {
    return pa_strerror(context ? pa_context_errno(context) : PA_ERR_UNKNOWN);
}

}  // namespace

// The loop's wait has no time limit of its own: a timer event wakes it at the deadline.
template <class Done>
bool PulseAudioConnection::waitLocked(Done done) {
    struct Deadline {
        pa_threaded_mainloop* loop;
        bool passed = false;
    } deadline{m_loop};
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(m_loop);
    pa_time_event* timer = pa_context_rttime_new(
        m_context,
        pa_rtclock_now() + static_cast<pa_usec_t>(m_timeLimit.count()) * PA_USEC_PER_MSEC,
        [](pa_mainloop_api*, pa_time_event*, const struct timeval*, void* user) {
            auto* d = static_cast<Deadline*>(user);
            d->passed = true;
            pa_threaded_mainloop_signal(d->loop, 0);
        },
        &deadline);
    bool finished = done();
    while (!finished && !deadline.passed) {
        pa_threaded_mainloop_wait(m_loop);
        finished = done();
    }
    api->time_free(timer);
    return finished;
}

PulseAudioConnection::PulseAudioConnection(const std::string& threadName,
                                           std::chrono::milliseconds timeLimit,
                                           const std::string& server)
    : m_timeLimit(timeLimit) {
    m_loop = pa_threaded_mainloop_new();
    if (!m_loop) throw PulseAudioError("Could not create the PulseAudio main loop.");
    pa_threaded_mainloop_set_name(m_loop, threadName.c_str());
    if (pa_threaded_mainloop_start(m_loop) < 0) {
        pa_threaded_mainloop_free(m_loop);
        throw PulseAudioError("Could not start the PulseAudio main loop.");
    }
    std::string failure;
    {
        LoopLock lock(m_loop);
        m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), "Vexelo");
        pa_context_set_state_callback(
            m_context, [](pa_context*, void* loop) { signalLoop(loop); }, m_loop);
        bool connected = false;
        if (pa_context_connect(m_context, server.empty() ? nullptr : server.c_str(),
                               PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
            waitLocked([&] {
                const pa_context_state_t state = pa_context_get_state(m_context);
                return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
            });
            connected = pa_context_get_state(m_context) == PA_CONTEXT_READY;
        }
        if (!connected) {
            failure = "No PulseAudio server: " + contextError(m_context);
            disconnectLocked();
        }
    }
    if (!failure.empty()) {
        pa_threaded_mainloop_stop(m_loop);
        pa_threaded_mainloop_free(m_loop);
        m_loop = nullptr;
        throw PulseAudioError(failure);
    }
}

PulseAudioConnection::~PulseAudioConnection() {
    if (!m_loop) return;
    {
        LoopLock lock(m_loop);
        disconnectLocked();
    }
    pa_threaded_mainloop_stop(m_loop);
    pa_threaded_mainloop_free(m_loop);
}

void PulseAudioConnection::disconnectLocked() {
    if (m_stream) {
        pa_stream_set_read_callback(m_stream, nullptr, nullptr);
        pa_stream_set_state_callback(m_stream, nullptr, nullptr);
        pa_stream_disconnect(m_stream);
        pa_stream_unref(m_stream);
        m_stream = nullptr;
    }
    if (m_context) {
        pa_context_set_state_callback(m_context, nullptr, nullptr);
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
        m_context = nullptr;
    }
}

std::vector<PulseAudioSource> PulseAudioConnection::sources() {
    struct Listing {
        pa_threaded_mainloop* loop;
        std::vector<PulseAudioSource> sources;
        bool done = false;
    } listing{m_loop};
    LoopLock lock(m_loop);
    pa_operation* op = pa_context_get_source_info_list(
        m_context,
        [](pa_context*, const pa_source_info* info, int eol, void* user) {
            auto* l = static_cast<Listing*>(user);
            if (eol != 0 || !info) {
                l->done = true;
                pa_threaded_mainloop_signal(l->loop, 0);
                return;
            }
            l->sources.push_back(
                {info->name ? info->name : "", info->description ? info->description : "",
                 info->sample_spec.channels, info->monitor_of_sink != PA_INVALID_INDEX});
        },
        &listing);
    if (!op) throw PulseAudioError("Could not list the sources: " + contextError(m_context));
    bool finished = waitLocked([&] { return listing.done; });
    if (!finished) pa_operation_cancel(op);
    pa_operation_unref(op);
    if (!finished) throw PulseAudioError("The PulseAudio server did not list its sources in time.");
    return listing.sources;
}

std::optional<std::string> PulseAudioConnection::defaultSourceName() {
    struct Query {
        pa_threaded_mainloop* loop;
        std::optional<std::string> name;
        bool done = false;
    } query{m_loop};
    LoopLock lock(m_loop);
    pa_operation* op = pa_context_get_server_info(
        m_context,
        [](pa_context*, const pa_server_info* info, void* user) {
            auto* q = static_cast<Query*>(user);
            if (info && info->default_source_name && *info->default_source_name)
                q->name = info->default_source_name;
            q->done = true;
            pa_threaded_mainloop_signal(q->loop, 0);
        },
        &query);
    if (!op) throw PulseAudioError("Could not ask for the server: " + contextError(m_context));
    bool finished = waitLocked([&] { return query.done; });
    if (!finished) pa_operation_cancel(op);
    pa_operation_unref(op);
    if (!finished) throw PulseAudioError("The PulseAudio server did not answer in time.");
    return query.name;
}

void PulseAudioConnection::startRecording(const PulseAudioSource& source, BufferHandler handler,
                                          bool staysOnItsSource) {
    LoopLock lock(m_loop);
    if (m_stream) throw PulseAudioError("A record stream is already open.");
    const unsigned channels = std::clamp(source.channels, 1u, unsigned{PA_CHANNELS_MAX});
    pa_sample_spec sampleFormat{PA_SAMPLE_FLOAT32NE, 48000, static_cast<std::uint8_t>(channels)};
    m_stream = pa_stream_new(m_context, "Microphone level", &sampleFormat, nullptr);
    if (!m_stream) throw PulseAudioError(contextError(m_context));
    m_handler = std::move(handler);
    pa_stream_set_state_callback(
        m_stream, [](pa_stream*, void* loop) { signalLoop(loop); }, m_loop);
    pa_stream_set_read_callback(
        m_stream,
        [](pa_stream* stream, std::size_t, void* user) {
            auto* self = static_cast<PulseAudioConnection*>(user);
            const void* data = nullptr;
            std::size_t bytes = 0;
            while (pa_stream_readable_size(stream) > 0) {
                if (pa_stream_peek(stream, &data, &bytes) < 0 || bytes == 0) return;
                const std::size_t frameBytes = pa_frame_size(pa_stream_get_sample_spec(stream));
                // A hole in the stream carries no samples.
                if (data && self->m_handler && frameBytes > 0)
                    self->m_handler(static_cast<const float*>(data), bytes / frameBytes,
                                    pa_stream_get_sample_spec(stream)->channels);
                pa_stream_drop(stream);
            }
        },
        this);
    // Buffers of about 10 ms, so the level follows the voice.
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<std::uint32_t>(-1);
    attr.fragsize =
        static_cast<std::uint32_t>(pa_usec_to_bytes(10 * PA_USEC_PER_MSEC, &sampleFormat));
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY |
                                                      (staysOnItsSource ? PA_STREAM_DONT_MOVE : 0));
    if (pa_stream_connect_record(m_stream, source.name.c_str(), &attr, flags) < 0) {
        std::string reason = contextError(m_context);
        pa_stream_set_read_callback(m_stream, nullptr, nullptr);
        pa_stream_set_state_callback(m_stream, nullptr, nullptr);
        pa_stream_unref(m_stream);
        m_stream = nullptr;
        throw PulseAudioError(reason);
    }
}

bool PulseAudioConnection::waitUntilRecording() {
    LoopLock lock(m_loop);
    if (!m_stream) return false;
    waitLocked([&] {
        const pa_stream_state_t state = pa_stream_get_state(m_stream);
        return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state);
    });
    return pa_stream_get_state(m_stream) == PA_STREAM_READY;
}

bool PulseAudioConnection::isRecording() {
    LoopLock lock(m_loop);
    return m_stream && pa_stream_get_state(m_stream) == PA_STREAM_READY;
}

void PulseAudioConnection::stopRecording() {
    LoopLock lock(m_loop);
    if (!m_stream) return;
    pa_stream_set_read_callback(m_stream, nullptr, nullptr);
    pa_stream_set_state_callback(m_stream, nullptr, nullptr);
    pa_stream_disconnect(m_stream);
    pa_stream_unref(m_stream);
    m_stream = nullptr;
    m_handler = nullptr;
}

}  // namespace vexelo
