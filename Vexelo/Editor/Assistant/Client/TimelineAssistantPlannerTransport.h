#pragma once

// The one exchange the planner client needs from the network: post a JSON body to an address
// and hear back once, with the status and body of an HTTP answer or with a failure below HTTP.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace vexelo {

// The most of an answer's body that is read: a planner's reply is a message and a plan, far
// smaller; past it the transfer stops.
inline constexpr std::size_t plannerReplyByteLimit = std::size_t(1) << 20;

struct TimelineAssistantPlannerTimeouts {
    // The longest wait for further data on one request.
    std::chrono::milliseconds transfer{90'000};
    // The longest total time of one transfer.
    std::chrono::milliseconds total{105'000};
};

struct TimelineAssistantPlannerHTTPAnswer {
    // Absent when the answer was not HTTP.
    std::optional<int> statusCode;
    std::string body;
};

// No connection, a name not found, a refused secure connection, a time-out, a cancel, or an
// answer larger than the bound.
struct TimelineAssistantPlannerTransportError {
    enum class Kind { timedOut, cancelled, failed, tooLarge };
    Kind kind = Kind::failed;
    // The network library's own words, for the log.
    std::string description;
    // What failed, in the words the conversation shows (a failed transfer only).
    std::string message;

    bool operator==(const TimelineAssistantPlannerTransportError&) const = default;
};

using TimelineAssistantPlannerTransportResult =
    std::variant<TimelineAssistantPlannerHTTPAnswer, TimelineAssistantPlannerTransportError>;

// One call in flight.
class TimelineAssistantPlannerCall {
public:
    virtual ~TimelineAssistantPlannerCall() = default;
    // Stops the transfer; the call then ends with a cancel, never a time-out. Nothing once the
    // call has ended.
    virtual void cancel() = 0;
};

class TimelineAssistantPlannerTransport {
public:
    using Completion = std::function<void(TimelineAssistantPlannerTransportResult)>;

    virtual ~TimelineAssistantPlannerTransport() = default;
    // POSTs `body` with the content type "application/json" to `url`. The completion runs once,
    // on the posting thread's event loop, after post has returned.
    virtual std::shared_ptr<TimelineAssistantPlannerCall> post(const std::string& url,
                                                               std::string body,
                                                               Completion completion) = 0;
};

}  // namespace vexelo
