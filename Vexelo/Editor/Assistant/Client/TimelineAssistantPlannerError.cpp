/*
 * Builds the failures of a planning call and turns them into the text the conversation shows. Each
 * factory fixes the kind and fills just the fields that kind uses, and errorDescription later
 * picks the wording from the kind alone, or the stored message where the server supplied one.
 * plannerErrorMessage stands apart and reads such a message out of an error body.
 */
#include "Vexelo/Editor/Assistant/Client/TimelineAssistantPlannerError.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "Vexelo/Editor/Assistant/Client/TimelineAssistantPlannerTransport.h"

namespace vexelo {

using PlannerError = TimelineAssistantPlannerError;

PlannerError PlannerError::badStatus(int statusCode, std::string message) {
    return {Kind::badStatus, statusCode, std::move(message)};
}

PlannerError PlannerError::rateLimited(std::string message) {
    return {Kind::rateLimited, 429, std::move(message)};
}

PlannerError PlannerError::invalidRequest() {
    return {Kind::invalidRequest, 0, {}};
}

// The reason is kept for the caller only: errorDescription gives the same fixed sentence whatever
// it holds.
PlannerError PlannerError::invalidResponse(std::string reason, bool planRefused) {
    return {Kind::invalidResponse, 0, std::move(reason), planRefused};
}

PlannerError PlannerError::timedOut() {
    return {Kind::timedOut, 0, {}};
}

PlannerError PlannerError::insecureAddress(std::string address) {
    return {Kind::insecureAddress, 0, std::move(address)};
}

PlannerError PlannerError::replyTooLarge() {
    return {Kind::replyTooLarge, 0, {}};
}

std::string PlannerError::errorDescription() const {
    switch (kind) {
        case Kind::badStatus:
        case Kind::rateLimited:
            return message;
        case Kind::invalidRequest:
            return "Could not encode the assistant planning request.";
        case Kind::invalidResponse:
            return "Could not decode the assistant planning response.";
        case Kind::timedOut:
            return "The assistant planner took too long to respond. Please try again.";
        case Kind::replyTooLarge:
            // The shift turns bytes into whole units of 2^20, so the present limit of 1 << 20
            // reads as 1 MB; a limit below that would read as 0.
            return fmt::format(
                "The assistant planner's answer was larger than {} MB, so Vexelo stopped reading "
                "it and changed nothing.",
                plannerReplyByteLimit >> 20);
        case Kind::insecureAddress:
            if (message.empty())
                return fmt::format(
                    "No assistant planner address is set, so nothing was sent. Set {} in "
                    "~/.config/Vexelo/Vexelo.conf to the planner's https address.",
                    plannerAddressSettingKey);
            return "The assistant planner address " + message +
                   " is not secure, so nothing was sent. Use an https address, or a loopback "
                   "address for a planner on this computer.";
    }
    return message;
}

std::optional<std::string> plannerErrorMessage(std::string_view body) {
    // With exceptions switched off, malformed text gives a discarded value, which is not an
    // object, so an HTML error page ends as nullopt instead of a throw.
    const nlohmann::json document = nlohmann::json::parse(body, nullptr, false);
    if (!document.is_object()) return std::nullopt;
    const auto message = document.find("message");
    if (message == document.end() || !message->is_string()) return std::nullopt;
    return message->get<std::string>();
}

}  // namespace vexelo
