#pragma once

// What the bridge hands a request to, and what comes back: a JSON value or the error that the
// method failed with. The completion runs exactly once on the main thread, at once for the
// methods that finish synchronously, later for those that wait on the recording window, the
// editor extension, a window still reading its package or a render; a call dropped because its
// caller had gone is never answered.

#include <atomic>
#include <concepts>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

#include "Vexelo/Model/VexelJSONValue.h"

namespace vexelo {

struct VexelAgentDispatchOutcome {
    std::optional<VexelJSONValue> result;
    std::exception_ptr error;
    // A typed result already written as one compact JSON text; it goes out as it is, without
    // a tree of it being built (a timeline snapshot of an hour is several megabytes).
    std::optional<std::string> encodedResult;

    // The result as a value, whichever form it came in.
    VexelJSONValue resultValue() const;
};

// The client that waits for a request's answer, as the bridge knows it: gone once the connection
// the request came on has closed (the client gave the call up, timed out or ended), after which
// its answer goes nowhere. Marked on the bridge's socket thread, read on any.
class VexelAgentCaller {
public:
    bool hasGone() const { return m_gone.load(std::memory_order_acquire); }
    void markGone() { m_gone.store(true, std::memory_order_release); }

private:
    std::atomic<bool> m_gone{false};
};

// How a request's answer gets back, and whether anyone still waits for it. A call that finds its
// caller gone before it runs (queued for the main thread, held back by VexelAgentHeldCalls,
// waiting for a start or behind another edit plan) is dropped. Without a caller (a test's, a
// benchmark's own call) someone always waits.
class VexelAgentDispatchCompletion {
public:
    VexelAgentDispatchCompletion() = default;
    template <class Answer>
    requires(!std::same_as<std::remove_cvref_t<Answer>, VexelAgentDispatchCompletion> &&
             std::invocable<Answer&, VexelAgentDispatchOutcome>)
        VexelAgentDispatchCompletion(Answer answer,
                                     std::shared_ptr<const VexelAgentCaller> caller = {})
        : m_answer(std::move(answer)), m_caller(std::move(caller)) {}

    void operator()(VexelAgentDispatchOutcome outcome) const { m_answer(std::move(outcome)); }
    explicit operator bool() const { return static_cast<bool>(m_answer); }
    bool callerHasGone() const { return m_caller && m_caller->hasGone(); }
    const std::shared_ptr<const VexelAgentCaller>& caller() const { return m_caller; }

private:
    std::function<void(VexelAgentDispatchOutcome)> m_answer;
    std::shared_ptr<const VexelAgentCaller> m_caller;
};

using VexelAgentDispatchFunction =
    std::function<void(const std::string& method, const std::optional<VexelJSONValue>& params,
                       VexelAgentDispatchCompletion completion)>;

// The text the agent reads for an error: a VexelAgentError's message exactly, any other
// exception's description.
std::string agentErrorMessage(const std::exception_ptr& error);

}  // namespace vexelo
