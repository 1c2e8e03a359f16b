#pragma once

// One request that waits for an answer from the recording window, and the answer itself. The
// reply is one-shot: the first resolve or reject reaches the caller, every later one is dropped
// and reported false. A request dropped unanswered (its window closed while working on it)
// rejects itself, so no caller is left waiting.

#include <concepts>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "Vexelo/Protocol/Agent/VexelAgentError.h"

namespace vexelo {

// What a request ended with: a result, or the error it was rejected with, unchanged.
template <class Result>
struct VexelRequestOutcome {
    std::optional<Result> result;
    std::exception_ptr error;

    bool succeeded() const { return !error; }
    // The result, or the error thrown again.
    const Result& value() const {
        if (error) std::rethrow_exception(error);
        return *result;
    }
};

// The error's own message, as the agent reads it; empty for success.
std::string vexelRequestErrorMessage(const std::exception_ptr& error);

template <class Result>
using VexelRequestCompletion = std::function<void(VexelRequestOutcome<Result>)>;

// The message a request dropped without an answer is rejected with.
inline constexpr std::string_view vexelUnansweredRequestMessage =
    "The recording window closed before it answered this request.";
// The message a request that no recording window listens for is rejected with.
inline constexpr std::string_view vexelUnservedRequestMessage =
    "The recording window is not open, so nothing can answer this request.";

template <class Result>
class VexelBusRequest {
public:
    explicit VexelBusRequest(VexelRequestCompletion<Result> completion)
        : m_completion(std::move(completion)) {}
    VexelBusRequest(const VexelBusRequest&) = delete;
    VexelBusRequest& operator=(const VexelBusRequest&) = delete;
    virtual ~VexelBusRequest() {
        if (!m_answered)
            reject(VexelAgentError::invalidRequest(std::string(vexelUnansweredRequestMessage)));
    }

    bool isAnswered() const { return m_answered; }

    bool resolve(Result result) {
        if (m_answered) return false;
        m_answered = true;
        finish({std::move(result), nullptr});
        return true;
    }
    bool reject(std::exception_ptr error) {
        if (m_answered) return false;
        m_answered = true;
        finish({std::nullopt, std::move(error)});
        return true;
    }
    template <class Error>
    requires std::derived_from<Error, std::exception>
    bool reject(const Error& error) { return reject(std::make_exception_ptr(error)); }

private:
    void finish(VexelRequestOutcome<Result> outcome) {
        // Taken out first: the caller may drop the last reference to this request.
        auto completion = std::exchange(m_completion, nullptr);
        if (completion) completion(std::move(outcome));
    }

    VexelRequestCompletion<Result> m_completion;
    bool m_answered = false;
};

}  // namespace vexelo
