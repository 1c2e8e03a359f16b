/*
 * Defines the JSON form of what is sent to the planner and turns its answer back into a response
 * or a readable problem. The records each list their keys in codingFields, and
 * plannerRequestJSONText writes a request from them. The response is decoded by hand, because its
 * edit plan goes through a decoder of its own. Reading runs in two stages, first the JSON and then
 * its shape, so that each kind of failure gets its own wording.
 */
#include "Vexelo/Editor/Assistant/TimelineAssistantPlannerWire.h"

#include "Vexelo/Agent/EditPlans/EditPlanValidation.h"
#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Foundation/FieldCodedRecord.h"
#include "Vexelo/Protocol/Agent/VexelAgentError.h"

namespace vexelo {

// Pairs each JSON key with its member. The strings are the names on the wire: a member can be
// renamed freely, but changing a string, or making an optional key required, changes what the two
// sides must agree on.
template <class Visit>
void TimelineAssistantPlannerContext::codingFields(Visit&& visit) {
    using T = TimelineAssistantPlannerContext;
    visit(required("duration", &T::duration), required("playhead", &T::playhead),
          required("selectionSummary", &T::selectionSummary),
          required("annotationCount", &T::annotationCount),
          required("subtitleCount", &T::subtitleCount),
          required("webcamLayoutEnabled", &T::webcamLayoutEnabled),
          required("hasTranscript", &T::hasTranscript),
          optional("transcriptExcerpt", &T::transcriptExcerpt),
          required("smartEditSummaries", &T::smartEditSummaries),
          optional("selectedItemSummary", &T::selectedItemSummary),
          required("webcamStateSummary", &T::webcamStateSummary),
          required("subtitleStyleSummary", &T::subtitleStyleSummary),
          required("clipCount", &T::clipCount));
}
VEXELO_CODED_BY_FIELDS(TimelineAssistantPlannerContext)

template <class Visit>
void TimelineAssistantPlannerConversationTurn::codingFields(Visit&& visit) {
    using T = TimelineAssistantPlannerConversationTurn;
    visit(required("role", &T::role), required("text", &T::text), optional("state", &T::state),
          required("actionSummaries", &T::actionSummaries));
}
VEXELO_CODED_BY_FIELDS(TimelineAssistantPlannerConversationTurn)

template <class Visit>
void TimelineAssistantPlannerPendingClarification::codingFields(Visit&& visit) {
    using T = TimelineAssistantPlannerPendingClarification;
    visit(required("question", &T::question), required("actionSummaries", &T::actionSummaries));
}
VEXELO_CODED_BY_FIELDS(TimelineAssistantPlannerPendingClarification)

template <class Visit>
void TimelineAssistantPlannerAttachment::codingFields(Visit&& visit) {
    using T = TimelineAssistantPlannerAttachment;
    visit(required("id", &T::id), required("filename", &T::filename),
          required("mediaType", &T::mediaType), required("base64", &T::base64),
          optional("localPath", &T::localPath).readOnly(),
          optional("importedAssetID", &T::importedAssetID));
}
VEXELO_CODED_BY_FIELDS(TimelineAssistantPlannerAttachment)

template <class Visit>
void TimelineAssistantPlannerRequest::codingFields(Visit&& visit) {
    using T = TimelineAssistantPlannerRequest;
    visit(required("prompt", &T::prompt), required("context", &T::context),
          required("conversation", &T::conversation),
          optional("pendingClarification", &T::pendingClarification),
          required("attachments", &T::attachments));
}
VEXELO_CODED_BY_FIELDS(TimelineAssistantPlannerRequest)

std::string plannerRequestJSONText(const TimelineAssistantPlannerRequest& request) {
    std::string text;
    // The writer is given `text` to fill, so the string is declared first and outlives it.
    JSONTextWriter writer(text, JSONTextWriter::wireLine());
    request.writeJSON(writer);
    return text;
}

template <class Visit>
void TimelineAssistantPlannerAction::codingFields(Visit&& visit) {
    using T = TimelineAssistantPlannerAction;
    // Actions come in with the planner's answer. Only the id, type and summary are required; the
    // rest depend on the kind of action and may be absent.
    visit(required("id", &T::id), required("type", &T::type), required("summary", &T::summary),
          optional("startTime", &T::startTime), optional("endTime", &T::endTime),
          optional("time", &T::time), optional("title", &T::title),
          optional("subtitle", &T::subtitle), optional("text", &T::text),
          optional("positionPreset", &T::positionPreset),
          optional("numericValue", &T::numericValue),
          optional("subtitleStylePreset", &T::subtitleStylePreset),
          optional("subtitlePosition", &T::subtitlePosition));
}
VEXELO_CODED_BY_FIELDS(TimelineAssistantPlannerAction)

TimelineAssistantPlannerResponse::TimelineAssistantPlannerResponse() = default;
TimelineAssistantPlannerResponse::TimelineAssistantPlannerResponse(
    const TimelineAssistantPlannerResponse&) = default;
TimelineAssistantPlannerResponse::TimelineAssistantPlannerResponse(
    TimelineAssistantPlannerResponse&&) noexcept = default;
TimelineAssistantPlannerResponse& TimelineAssistantPlannerResponse::operator=(
    const TimelineAssistantPlannerResponse&) = default;
TimelineAssistantPlannerResponse& TimelineAssistantPlannerResponse::operator=(
    TimelineAssistantPlannerResponse&&) noexcept = default;
TimelineAssistantPlannerResponse::~TimelineAssistantPlannerResponse() = default;
bool TimelineAssistantPlannerResponse::operator==(const TimelineAssistantPlannerResponse&) const =
    default;

// Equality is defaulted and takes in a new member by itself, but this list does not. A member left
// out here still leaves equal responses with equal hashes, yet responses that differ only in it
// will collide.
void TimelineAssistantPlannerResponse::hashInto(Hasher& h) const {
    h.combine(message);
    h.combine(needsConfirmation);
    h.combine(needsClarification);
    h.combine(clarificationQuestion);
    h.combine(editPlan);
    h.combine(actions);
    h.combine(warnings);
    h.combine(unsupportedReasons);
}

namespace {

// Fields are read in this order and the first failure ends the decoding, so an answer with several
// mistakes is reported by the earliest one only.
TimelineAssistantPlannerResponse decodePlannerResponse(const JSONReader& r) {
    r.requireObject();
    TimelineAssistantPlannerResponse response;
    response.message = r.required<std::string>("message");
    response.needsConfirmation = r.required<bool>("needsConfirmation");
    response.needsClarification = r.required<bool>("needsClarification");
    response.clarificationQuestion = r.optional<std::string>("clarificationQuestion");
    // A missing plan and an explicit null both mean that the answer has no plan. Anything else
    // must decode as a plan, or the whole answer is refused.
    if (const JSON* plan = r.member("editPlan"); plan && !plan->is_null())
        response.editPlan = decodeEditPlan(VexelJSONValue::fromJSON(r.child(*plan, "editPlan")));
    // These three lists must be present even when there is nothing to say; an empty array is
    // enough, a missing key is an error.
    response.actions = r.required<std::vector<TimelineAssistantPlannerAction>>("actions");
    response.warnings = r.required<std::vector<std::string>>("warnings");
    response.unsupportedReasons = r.required<std::vector<std::string>>("unsupportedReasons");
    return response;
}

}  // namespace

// For callers that need only the response: the reason for a failure is dropped.
std::optional<TimelineAssistantPlannerResponse> readPlannerResponse(std::string_view body) {
    auto reading = readPlannerResponseOrProblem(body);
    if (auto* response = std::get_if<TimelineAssistantPlannerResponse>(&reading))
        return std::move(*response);
    return std::nullopt;
}

std::variant<TimelineAssistantPlannerResponse, TimelineAssistantPlannerResponseProblem>
readPlannerResponseOrProblem(std::string_view body) {
    using Problem = TimelineAssistantPlannerResponseProblem;
    JSON document;
    // Parsing has its own try block so that text which is not JSON is told apart from JSON of the
    // wrong shape. An empty body fails here as well and gets its own message, while a body of
    // blanks counts as not JSON.
    try {
        document = JSON::parse(body);
    } catch (const std::exception&) {
        // A number too large for a double among them.
        if (body.empty()) return Problem{"The answer was empty.", false};
        return Problem{"The answer is not JSON.", false};
    }
    try {
        return decodePlannerResponse(JSONReader(document));
    } catch (const VexelAgentError& error) {
        // The only problem marked true, and the only one that passes on the error's own text. The
        // specific handlers stand before the one for std::exception, because handlers are tried in
        // order and the general one would take whatever derives from it.
        return Problem{error.what(), true};
    } catch (const DecodingError& error) {
        // "actions[2].type", as the planner's own JSON names it.
        std::string path;
        // Builds the path piece by piece: the keys "actions", 2 and "type" give "actions", then
        // "actions[2]", then "actions[2].type". An index takes no dot, and neither does the first
        // name.
        for (const CodingKey& key : error.codingPath) {
            if (key.intValue)
                path += "[" + std::to_string(*key.intValue) + "]";
            else
                path += (path.empty() ? "" : ".") + key.stringValue;
        }
        // For a missing key the coding path stops at the object that lacks it, and `expectedType`
        // supplies the name. A second action without a summary has the path "actions[1]" and is
        // reported as "actions[1].summary".
        if (error.kind == DecodingError::Kind::keyNotFound)
            path += (path.empty() ? "" : ".") + error.expectedType;
        // Tested after the missing key has been added, so a path that is still empty means the top
        // level itself was wrong, such as an array where the object should be.
        if (path.empty()) return Problem{"The answer is not a JSON object.", false};
        switch (error.kind) {
            case DecodingError::Kind::keyNotFound:
                return Problem{"The answer has no \"" + path + "\".", false};
            case DecodingError::Kind::dataCorrupted:
                return Problem{"The answer's \"" + path + "\" holds a value Vexelo does not know.",
                               false};
            default:
                return Problem{"The answer's \"" + path + "\" is missing or of the wrong kind.",
                               false};
        }
    } catch (const std::exception&) {
        // The last resort for any other standard exception, so that a failed decoding still ends
        // as a Problem instead of reaching the caller as an exception.
        return Problem{"The answer is not a planner answer.", false};
    }
}

}  // namespace vexelo
