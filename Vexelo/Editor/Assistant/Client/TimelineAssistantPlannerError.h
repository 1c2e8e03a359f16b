#pragma once

// How a planning call fails with a text the conversation can show, and the message a planner's
// error body carries.

#include <optional>
#include <string>
#include <string_view>

namespace vexelo {

// The setting of the application's settings file that names the planner's address.
inline constexpr const char* plannerAddressSettingKey = "Vexel.Assistant.PlannerAddress";

struct TimelineAssistantPlannerError {
    enum class Kind {
        // A status outside 200…299 other than 429; `statusCode` holds it.
        badStatus,
        rateLimited,
        invalidRequest,
        invalidResponse,
        timedOut,
        // The configured base address is neither https nor a loopback address: nothing is sent.
        insecureAddress,
        // The answer passed the reply bound; reading stopped there.
        replyTooLarge,
    };

    Kind kind = Kind::invalidRequest;
    // For the caller; not part of the text.
    int statusCode = 0;
    // The server's message (badStatus, rateLimited), the refused address (insecureAddress), or
    // what was wrong with an answer that could not be read (invalidResponse; not in the text).
    std::string message;
    // An answer refused for its edit plan: `message` is the plan engine's.
    bool planRefused = false;

    static TimelineAssistantPlannerError badStatus(int statusCode, std::string message);
    static TimelineAssistantPlannerError rateLimited(std::string message);
    static TimelineAssistantPlannerError invalidRequest();
    static TimelineAssistantPlannerError invalidResponse(std::string reason = {},
                                                         bool planRefused = false);
    static TimelineAssistantPlannerError timedOut();
    static TimelineAssistantPlannerError insecureAddress(std::string address);
    static TimelineAssistantPlannerError replyTooLarge();

    std::string errorDescription() const;
    bool operator==(const TimelineAssistantPlannerError&) const = default;
};

// The string "message" of an error body that is a JSON object, even when empty; nothing for any
// other body.
std::optional<std::string> plannerErrorMessage(std::string_view body);

}  // namespace vexelo
