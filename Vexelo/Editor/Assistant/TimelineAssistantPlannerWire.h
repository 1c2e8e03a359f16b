#pragma once

// The records exchanged with the planner service. The request side is only written: one compact
// JSON line with the keys in the order the records list them and absent optionals left out. The
// response side is only read, strictly and as a whole: one wrong value anywhere, in one action
// among many or in the edit plan, and nothing is read.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "Vexelo/Editor/Assistant/TimelineAssistantConversation.h"
#include "Vexelo/Foundation/CodingDeclarations.h"

namespace vexelo {

struct TimelineAssistantPlannerContext {
    double duration = 0;
    double playhead = 0;
    std::string selectionSummary;
    std::int64_t annotationCount = 0;
    std::int64_t subtitleCount = 0;
    bool webcamLayoutEnabled = false;
    bool hasTranscript = false;
    std::optional<std::string> transcriptExcerpt;
    std::vector<std::string> smartEditSummaries;
    std::optional<std::string> selectedItemSummary;
    std::string webcamStateSummary;
    std::string subtitleStyleSummary;
    std::int64_t clipCount = 0;

    bool operator==(const TimelineAssistantPlannerContext&) const = default;
    template <class Visit>
    static void codingFields(Visit&& visit);
    static TimelineAssistantPlannerContext fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
};

struct TimelineAssistantPlannerConversationTurn {
    TimelineAssistantRole role = TimelineAssistantRole::user;
    std::string text;
    std::optional<TimelineAssistantMessageState> state;
    std::vector<std::string> actionSummaries;

    bool operator==(const TimelineAssistantPlannerConversationTurn&) const = default;
    template <class Visit>
    static void codingFields(Visit&& visit);
    static TimelineAssistantPlannerConversationTurn fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
};

struct TimelineAssistantPlannerPendingClarification {
    std::string question;
    std::vector<std::string> actionSummaries;

    bool operator==(const TimelineAssistantPlannerPendingClarification&) const = default;
    template <class Visit>
    static void codingFields(Visit&& visit);
    static TimelineAssistantPlannerPendingClarification fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
};

struct TimelineAssistantPlannerAttachment {
    Uuid id = Uuid::random();
    std::string filename;
    std::string mediaType;
    // The image bytes in standard Base64.
    std::string base64;
    // The working copy on this machine; compared and hashed, never sent.
    std::optional<std::string> localPath;
    // The project asset made from the image when the request was sent.
    std::optional<Uuid> importedAssetID;

    bool operator==(const TimelineAssistantPlannerAttachment&) const = default;
    template <class Visit>
    static void codingFields(Visit&& visit);
    static TimelineAssistantPlannerAttachment fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
};

struct TimelineAssistantPlannerRequest {
    // Trimmed, never empty.
    std::string prompt;
    TimelineAssistantPlannerContext context;
    std::vector<TimelineAssistantPlannerConversationTurn> conversation;
    std::optional<TimelineAssistantPlannerPendingClarification> pendingClarification;
    std::vector<TimelineAssistantPlannerAttachment> attachments;

    bool operator==(const TimelineAssistantPlannerRequest&) const = default;
    template <class Visit>
    static void codingFields(Visit&& visit);
    static TimelineAssistantPlannerRequest fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
};

// The compact UTF-8 document sent to the planner. Fails with EncodingError when a number is not
// finite or a text is not UTF-8.
std::string plannerRequestJSONText(const TimelineAssistantPlannerRequest& request);

struct TimelineAssistantPlannerAction {
    // The planner's own identifier, any text.
    std::string id;
    TimelineAssistantActionKind type = TimelineAssistantActionKind::undo;
    std::string summary;
    std::optional<double> startTime;
    std::optional<double> endTime;
    std::optional<double> time;
    std::optional<std::string> title;
    std::optional<std::string> subtitle;
    std::optional<std::string> text;
    std::optional<TimelineAssistantPositionPreset> positionPreset;
    std::optional<double> numericValue;
    std::optional<TimelineSubtitleStylePreset> subtitleStylePreset;
    std::optional<SubtitlePosition> subtitlePosition;

    bool operator==(const TimelineAssistantPlannerAction&) const = default;
    template <class Visit>
    static void codingFields(Visit&& visit);
    static TimelineAssistantPlannerAction fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
};

struct TimelineAssistantPlannerResponse {
    std::string message;
    bool needsConfirmation = false;
    bool needsClarification = false;
    std::optional<std::string> clarificationQuestion;
    std::optional<VexelEditPlan> editPlan;
    std::vector<TimelineAssistantPlannerAction> actions;
    std::vector<std::string> warnings;
    std::vector<std::string> unsupportedReasons;

    TimelineAssistantPlannerResponse();
    TimelineAssistantPlannerResponse(const TimelineAssistantPlannerResponse&);
    TimelineAssistantPlannerResponse(TimelineAssistantPlannerResponse&&) noexcept;
    TimelineAssistantPlannerResponse& operator=(const TimelineAssistantPlannerResponse&);
    TimelineAssistantPlannerResponse& operator=(TimelineAssistantPlannerResponse&&) noexcept;
    ~TimelineAssistantPlannerResponse();
    bool operator==(const TimelineAssistantPlannerResponse&) const;
    void hashInto(Hasher& h) const;
};

// The response in `body`, or nothing when the body is not JSON, not an object, or anything in it
// is missing, null where required, of the wrong JSON type or not one of an enumeration's values.
// A number too large for a double does not parse. Keys the records do not list are ignored.
std::optional<TimelineAssistantPlannerResponse> readPlannerResponse(std::string_view body);

// Why an answer is not a planner response, in the conversation's words.
struct TimelineAssistantPlannerResponseProblem {
    std::string text;
    // The edit plan was refused: `text` is the plan engine's message.
    bool planRefused = false;
};
std::variant<TimelineAssistantPlannerResponse, TimelineAssistantPlannerResponseProblem>
readPlannerResponseOrProblem(std::string_view body);

}  // namespace vexelo
