#pragma once

// The assistant's only network peer: one planner request posted to "<base>/api/ai/timeline" and
// one decoded response, or a failure whose text the conversation can show. The base address is
// looked up again on every call; it must be https, or a loopback address for a planner on this
// machine, else nothing is sent. The client keeps nothing between calls.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "Vexelo/Editor/Assistant/Client/TimelineAssistantPlannerError.h"
#include "Vexelo/Editor/Assistant/Client/TimelineAssistantPlannerTransport.h"
#include "Vexelo/Editor/Assistant/TimelineAssistantPlannerWire.h"

namespace vexelo {

// The response, a planning failure, or the transport's own failure (a cancel among them).
using TimelineAssistantPlanOutcome =
    std::variant<TimelineAssistantPlannerResponse, TimelineAssistantPlannerError,
                 TimelineAssistantPlannerTransportError>;

inline constexpr const char* websiteBaseURLVariable = "VEXEL_WEBSITE_BASE_URL";
// The most of a server's error message (or of the reason an answer was refused) a reply shows.
inline constexpr std::size_t plannerErrorMessageByteLimit = 600;

// The address of VEXEL_WEBSITE_BASE_URL, trimmed, when it is set and parses as a URL; else that
// of the settings file's planner address under the same rule; else the built-in website address.
std::string websiteBaseURL();
// "<base>/api/ai/timeline" (one slash between, whether the base ends with one or not), or the
// refusal of a base that is neither https with a host nor http to a loopback address.
std::variant<std::string, TimelineAssistantPlannerError> plannerEndpoint(std::string_view base);
// The answer read as the planner's: a status outside 200…299 fails with the body's message.
TimelineAssistantPlanOutcome decodePlanResponse(const TimelineAssistantPlannerTransportResult& r);

class TimelineAssistantPlannerClient {
public:
    using Completion = std::function<void(TimelineAssistantPlanOutcome)>;

    explicit TimelineAssistantPlannerClient(
        std::shared_ptr<TimelineAssistantPlannerTransport> transport);

    // Every editor window's client, on Qt Network with the 90 s and 105 s time-outs; made on
    // first use on the GUI thread and kept for the life of the process.
    static TimelineAssistantPlannerClient& shared();

    // The completion runs once on this thread's event loop, after plan has returned. A failure
    // found before sending (blank prompt, a request that cannot be written, a refused address)
    // sends nothing.
    std::shared_ptr<TimelineAssistantPlannerCall> plan(
        std::string_view prompt, const TimelineAssistantPlannerContext& context,
        const std::vector<TimelineAssistantPlannerConversationTurn>& conversation,
        const std::optional<TimelineAssistantPlannerPendingClarification>& pendingClarification,
        const std::vector<TimelineAssistantPlannerAttachment>& attachments, Completion completion);

private:
    std::shared_ptr<TimelineAssistantPlannerTransport> m_transport;
};

}  // namespace vexelo
