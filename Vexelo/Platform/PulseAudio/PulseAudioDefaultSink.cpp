/*
 * Asks the server for the default sink's monitor source through a chain of callbacks: a ready
 * context requests the server info, whose answer names the sink, whose info names the monitor. The
 * callbacks run inside `pa_mainloop_dispatch` on the calling thread and share one query on its
 * stack, so no lock is needed. The loop turns until that query is done or failed, or the time
 * limit passes.
 */
#include "Vexelo/Platform/PulseAudio/PulseAudioDefaultSink.h"

#include <pulse/pulseaudio.h>

#include <memory>

namespace vexelo {

namespace {

struct DefaultSinkQuery {
    pa_mainloop* loop = nullptr;
    std::optional<std::string> sinkName;
    std::optional<std::string> monitor;
    bool failed = false;
    bool done = false;
};

void onSinkInfo(pa_context*, const pa_sink_info* info, int eol, void* user) {
    auto* query = static_cast<DefaultSinkQuery*>(user);
    // Non-zero `eol` marks the end of the list or an error, and no entry comes with it. `monitor`
    // then stays empty unless an earlier call filled it.
    if (eol != 0) {
        query->done = true;
        return;
    }
    if (info && info->monitor_source_name) query->monitor = info->monitor_source_name;
}

void onServerInfo(pa_context* context, const pa_server_info* info, void* user) {
    auto* query = static_cast<DefaultSinkQuery*>(user);
    if (!info || !info->default_sink_name) {
        query->failed = true;
        return;
    }
    query->sinkName = info->default_sink_name;
    // Dropping the reference does not cancel the request; `onSinkInfo` still gets its answer.
    if (pa_operation* op =
            pa_context_get_sink_info_by_name(context, info->default_sink_name, onSinkInfo, query))
        pa_operation_unref(op);
    else
        query->failed = true;
}

void onContextState(pa_context* context, void* user) {
    auto* query = static_cast<DefaultSinkQuery*>(user);
    switch (pa_context_get_state(context)) {
        case PA_CONTEXT_READY:
            if (pa_operation* op = pa_context_get_server_info(context, onServerInfo, query))
                pa_operation_unref(op);
            else
                query->failed = true;
            break;
        case PA_CONTEXT_FAILED:
        case PA_CONTEXT_TERMINATED:
            query->failed = true;
            break;
        default:
            break;
    }
}

}  // namespace

std::optional<std::string> pulseAudioDefaultSinkMonitor(const std::string& server,
                                                        std::chrono::milliseconds timeLimit) {
    std::unique_ptr<pa_mainloop, void (*)(pa_mainloop*)> loop(pa_mainloop_new(), pa_mainloop_free);
    if (!loop) return std::nullopt;
    std::unique_ptr<pa_context, void (*)(pa_context*)> context(
        pa_context_new(pa_mainloop_get_api(loop.get()), "Vexelo system audio"), pa_context_unref);
    if (!context) return std::nullopt;
    DefaultSinkQuery query;
    query.loop = loop.get();
    // Set before connecting, so that no state change is missed.
    pa_context_set_state_callback(context.get(), onContextState, &query);
    if (pa_context_connect(context.get(), server.empty() ? nullptr : server.c_str(),
                           PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return std::nullopt;
    const auto deadline = std::chrono::steady_clock::now() + timeLimit;
    while (!query.done && !query.failed && std::chrono::steady_clock::now() < deadline)
        // Wakes at least every 50 ms to look at the clock.
        if (pa_mainloop_prepare(loop.get(), 50'000) < 0 || pa_mainloop_poll(loop.get()) < 0 ||
            pa_mainloop_dispatch(loop.get()) < 0)
            break;
    // Detached first, because disconnecting is itself a state change and would call
    // `onContextState` again. `query` is also destroyed before the context, which was declared
    // earlier.
    pa_context_set_state_callback(context.get(), nullptr, nullptr);
    pa_context_disconnect(context.get());
    if (!query.done) return std::nullopt;
    return query.monitor;
}

}  // namespace vexelo
