/*
 * Turns a parsed slash command into a finished assistant reply. localAssistantReply parses the
 * prompt and hands one command or a batch to resolveLocalAssistantCommands, which looks up the
 * overlay text once and visits each command with DraftBuilder to get an action draft. The drafts
 * then go to localEditPlanMessage, which maps them to plan operations and previews the plan; if
 * one of them has no operation, the drafts themselves become the reply's actions. The store is
 * only read, for the playhead, the duration and the preview.
 */
#include "Vexelo/Editor/Assistant/TimelineAssistantLocalResolution.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <regex>

#include "Vexelo/Agent/EditPlans/EditPlanPreview.h"
#include "Vexelo/Editor/Assistant/TimelineAssistantEditPlans.h"
#include "Vexelo/Editor/Assistant/TimelineAssistantText.h"
#include "Vexelo/Editor/Playback/PlaybackClipRules.h"
#include "Vexelo/Foundation/UTF8.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {

namespace {

using Kind = TimelineAssistantActionKind;
using Draft = TimelineAssistantActionDraft;
using LocalCommand = TimelineAssistantLocalCommand;

// Counts user messages only; assistant messages are filtered out before the limit is applied.
constexpr std::size_t recentUserTextLimit = 6;
// The first match wins in stripOverlayKindWord, so a longer phrase must come before its own
// beginning. With "title" ahead of "title card", the text "title card Intro" would lose only
// "title" and leave "card Intro".
constexpr std::array<std::string_view, 6> overlayKindWords{
    "lower third", "lower-third", "title card", "title", "callout", "annotation"};

TimelineAssistantMessage assistantReply(std::string text, TimelineAssistantMessageState state,
                                        std::vector<Draft> actions = {}) {
    TimelineAssistantMessage message;
    message.role = TimelineAssistantRole::assistant;
    message.text = std::move(text);
    message.state = state;
    message.actions = std::move(actions);
    return message;
}

Draft draftOf(Kind kind, std::string summary) {
    Draft draft;
    draft.kind = kind;
    draft.summary = std::move(summary);
    return draft;
}

// Turns en and em dashes into plain hyphens, so that a typed "lower–third" compares equal to
// "lower-third". The result can have fewer bytes than the input but has as many characters, which
// is what afterCharactersOf relies on.
std::string withDashesAsHyphens(std::string_view text) {
    return assistantReplacingAll(assistantReplacingAll(text, "\u2013", "-"), "\u2014", "-");
}

// The text after as many user-perceived characters as `prefix` holds.
std::string_view afterCharactersOf(std::string_view text, std::string_view prefix) {
    // Counts characters, not bytes, because `prefix` is matched against a normalized copy of
    // `text`. In "lower–third Jane" the en dash takes three bytes where the hyphen of
    // "lower-third" takes one, so the 11 characters to skip are 13 bytes, and cutting at byte 11
    // would leave the end of the word behind.
    const std::size_t bytes = userPerceivedPrefix(text, userPerceivedLength(prefix)).size();
    return text.substr(std::min(bytes, text.size()));
}

// The fixed part of an overlay draft. DraftBuilder fills it by position, so the order of the
// fields matters, above all for the two summaries, which have the same type and could be swapped
// unnoticed.
struct OverlayDraftShape {
    Kind kind;
    double length;
    TimelineAssistantPositionPreset preset;
    const char* withText;
    const char* withoutText;
};

// Uses `overlayText` only to choose the summary. The caller stores the text itself, because a
// lower third keeps it in `title` while title cards and callouts keep it in `text`.
Draft overlayDraft(const OverlayDraftShape& shape, const std::optional<std::string>& overlayText,
                   double playhead, double duration) {
    Draft draft = draftOf(shape.kind, overlayText ? shape.withText : shape.withoutText);
    draft.startTime = playhead;
    // The overlay ends with the project at the latest: a length of 5 from playhead 58 in a project
    // of duration 60 ends at 60, not 63.
    draft.endTime = std::min(playhead + shape.length, duration);
    draft.positionPreset = shape.preset;
    return draft;
}

// The visitor that resolveLocalAssistantCommands passes to std::visit. Each alternative of the
// command's value needs an overload here, or the visit does not compile.
struct DraftBuilder {
    double playhead;
    double duration;
    // A reference, so the builder must not outlive the optional it was made from. Both are locals
    // of resolveLocalAssistantCommands, with the text declared first.
    const std::optional<std::string>& overlayText;

    Draft operator()(const LocalCommand::AddSubtitle& c) const {
        Draft draft = draftOf(Kind::addSubtitleSegment, "Add a subtitle at the current playhead.");
        draft.startTime = playhead;
        draft.endTime = std::min(playhead + 2.5, duration);
        draft.text = c.text;
        return draft;
    }
    Draft operator()(const LocalCommand::SubtitlePositionCommand& c) const {
        Draft draft =
            draftOf(Kind::setSubtitlePosition,
                    "Move subtitles to " + assistantSubtitlePositionText(c.position) + ".");
        draft.subtitlePosition = c.position;
        return draft;
    }
    Draft operator()(const LocalCommand::CutRange& c) const {
        Draft draft = draftOf(Kind::cutRange, "Cut the range " + formatPlayheadTime(c.start) +
                                                  " to " + formatPlayheadTime(c.end) +
                                                  " and ripple related timeline segments.");
        draft.startTime = c.start;
        // Only the end is limited to the project: a cut from 50 to 80 with a duration of 60
        // becomes 50 to 60.
        draft.endTime = std::min(c.end, duration);
        return draft;
    }
    Draft operator()(const LocalCommand::WebcamShape& c) const {
        Draft draft = draftOf(Kind::setWebcamPipShape, "Set the webcam shape to " + c.shape + ".");
        // The shape travels in the general `text` field, and assistantEditPlanOperation reads it
        // back from there as "webcamShape". The two places have to agree.
        draft.text = c.shape;
        return draft;
    }
    Draft operator()(const LocalCommand::WebcamPosition& c) const {
        Draft draft = draftOf(Kind::setWebcamPipPosition,
                              "Move the webcam to " + assistantPositionPresetText(c.preset) + ".");
        draft.positionPreset = c.preset;
        return draft;
    }
    // A split command does not split anything by itself. It only proposes moving the playhead, and
    // the summary sends the user to the blade controls for the cut.
    Draft operator()(const LocalCommand::Split& c) const {
        Draft draft = draftOf(Kind::setPlayhead,
                              "Move the playhead to the split point. Use the blade controls to "
                              "choose split scope.");
        // Without a time in the command the target is the current playhead, so the draft still
        // carries a time.
        draft.time = c.at.value_or(playhead);
        return draft;
    }
    Draft operator()(const LocalCommand::SpeedSelected& c) const {
        // The summary shows two significant digits, while `numericValue` keeps the full factor:
        // 1.75 reads as "1.8x" but is stored as 1.75.
        Draft draft = draftOf(Kind::setSelectedClipSpeed,
                              fmt::format("Set the selected clip speed to {:.2g}x.", c.factor));
        draft.numericValue = c.factor;
        return draft;
    }
    Draft operator()(LocalCommand::Plain c) const {
        using P = TimelineAssistantPositionPreset;
        switch (c) {
            case LocalCommand::Plain::smartTrim:
                return draftOf(Kind::suggestSmartTrim,
                               "Run local smart-trim analysis and return reviewable cut "
                               "suggestions.");
            case LocalCommand::Plain::fillerCuts:
                return draftOf(Kind::suggestFillerCuts,
                               "Scan the local transcript for filler-word cut suggestions.");
            case LocalCommand::Plain::speedUpTyping:
                return draftOf(Kind::suggestSpeedUpTyping,
                               "Analyze the timeline for silent typing stretches to speed up.");
            case LocalCommand::Plain::transcribeSubtitles:
                return draftOf(Kind::transcribeSubtitles,
                               "Transcribe the recording and create subtitle segments.");
            case LocalCommand::Plain::addLowerThird: {
                Draft draft = overlayDraft({Kind::addLowerThird, 5, P::bottomLeft,
                                            "Add a lower third using the requested overlay text.",
                                            "Add a lower third at the current playhead."},
                                           overlayText, playhead, duration);
                // Both fields are set together or not at all. An unset field is left out of the
                // plan payload by setString, so a lower third without requested text carries
                // neither "title" nor "subtitle".
                if (overlayText) {
                    draft.title = *overlayText;
                    draft.subtitle = "";
                }
                return draft;
            }
            case LocalCommand::Plain::addTitleCard: {
                Draft draft = overlayDraft({Kind::addTitleCard, 3, P::center,
                                            "Add a title card using the requested overlay text.",
                                            "Add a title card at the current playhead."},
                                           overlayText, playhead, duration);
                // Unlike the lower third, a title card gets a default word, so its "text" is
                // present in the payload even when the user gave none.
                draft.text = overlayText.value_or("Title");
                return draft;
            }
            case LocalCommand::Plain::addCallout: {
                Draft draft = overlayDraft({Kind::addCallout, 4, P::topRight,
                                            "Add a callout using the requested overlay text.",
                                            "Add a callout annotation at the current playhead."},
                                           overlayText, playhead, duration);
                draft.text = overlayText.value_or("Note");
                return draft;
            }
            // The selection commands have no draft. resolveLocalAssistantCommands tests
            // isDestructive before it visits a command, so it does not reach the blank draft
            // returned below; a new command of this sort must be added to isDestructive too.
            case LocalCommand::Plain::deleteSelected:
            case LocalCommand::Plain::duplicateSelected:
                break;
        }
        return {};
    }
};

// Duplicating counts as destructive here along with deleting; both are refused by the caller.
// Commands that carry arguments are not Plain values, so get_if gives null for them and the answer
// is false.
bool isDestructive(const LocalCommand& command) {
    const auto* plain = std::get_if<LocalCommand::Plain>(&command.value);
    return plain && (*plain == LocalCommand::Plain::deleteSelected ||
                     *plain == LocalCommand::Plain::duplicateSelected);
}

// This setter and the two below leave the key out when the value is missing, so the payload holds
// no null for a field the draft never set.
void setNumber(VexelJSONObject& payload, const char* key, const std::optional<double>& value) {
    if (value) payload[key] = VexelJSONValue::number(*value);
}

void setString(VexelJSONObject& payload, const char* key, const std::optional<std::string>& value) {
    if (value) payload[key] = VexelJSONValue::string(*value);
}

// For enums, which go into the payload as the string that rawValue gives for them.
template <class E>
void setRawValue(VexelJSONObject& payload, const char* key, const std::optional<E>& value) {
    if (value) payload[key] = VexelJSONValue::string(std::string(rawValue(*value)));
}

std::optional<std::string> firstQuotedText(const std::string& text) {
    // One alternative for each kind of quote, so a text must close with the mark that opened it:
    // "it's here" in double quotes keeps its apostrophe. Each alternative has its own group, and
    // the one that did not take part is unmatched, which is why the loop below tests `matched`.
    static const std::regex quoted(R"re("([^"]+)"|'([^']+)')re");
    std::smatch match;
    if (!std::regex_search(text, match, quoted)) return std::nullopt;
    for (std::size_t group = 1; group < match.size(); ++group) {
        if (!match[group].matched) continue;
        const std::string_view inner = assistantTrimmed(match[group].str());
        if (!inner.empty()) return std::string(inner);
    }
    return std::nullopt;
}

// The phrase words start at a word boundary: "Context matters" holds no "text" phrase.
std::optional<std::string> phraseText(const std::string& text) {
    // Takes everything after the phrase word to the end, in any letter case: "Add a callout saying
    // Check this" gives "Check this". White space must follow the word, so "texture" does not
    // count as "text". The expression is static and is built once, on first use.
    static const std::regex phrase(R"re(\b(?:saying|that says|with text|text)\s+(.+)$)re",
                                   std::regex::ECMAScript | std::regex::icase);
    std::smatch match;
    if (!std::regex_search(text, match, phrase)) return std::nullopt;
    std::string_view inner = assistantTrimmed(match[1].str());
    while (!inner.empty() && (inner.front() == '"' || inner.front() == '\''))
        inner.remove_prefix(1);
    while (!inner.empty() && (inner.back() == '"' || inner.back() == '\'')) inner.remove_suffix(1);
    if (inner.empty()) return std::nullopt;
    return std::string(inner);
}

}  // namespace

TimelineAssistantLocalContext assistantLocalContext(
    std::string_view prompt, const std::vector<TimelineAssistantMessage>& conversation) {
    TimelineAssistantLocalContext context{std::string(prompt), {}};
    for (const auto& message : conversation)
        if (message.role == TimelineAssistantRole::user)
            context.recentUserTexts.push_back(message.text);
    // Drops from the front so that the newest texts stay: of eight, the first two go. The size
    // test is needed because with fewer than six entries `end() - 6` would point before the
    // beginning.
    if (context.recentUserTexts.size() > recentUserTextLimit)
        context.recentUserTexts.erase(
            context.recentUserTexts.begin(),
            context.recentUserTexts.end() - static_cast<std::ptrdiff_t>(recentUserTextLimit));
    return context;
}

std::optional<TimelineAssistantMessage> localAssistantReply(
    std::string_view prompt, const std::vector<TimelineAssistantMessage>& conversation,
    const TimelineEditorStore& store) {
    const TimelineAssistantLocalContext context = assistantLocalContext(prompt, conversation);
    // Text without a leading slash is not handled here, even if it names a command. White space
    // before the slash is allowed.
    if (!assistantTrimmed(prompt).starts_with('/')) return std::nullopt;
    auto parsed = LocalCommand::parse(prompt);
    if (!parsed) return std::nullopt;
    // A Reply is the parser's own answer to the prompt. It is passed on as a clarification, with
    // no actions and without touching the store.
    if (const auto* reply = std::get_if<LocalCommand::Reply>(&*parsed))
        return assistantReply(reply->text, TimelineAssistantMessageState::clarification);
    if (const auto* command = std::get_if<LocalCommand>(&*parsed))
        return resolveLocalAssistantCommands({*command}, prompt, context, store);
    // std::get throws for any alternative other than the vector, so a new kind of parse result
    // needs its own branch above.
    return resolveLocalAssistantCommands(std::get<std::vector<LocalCommand>>(*parsed), prompt,
                                         context, store);
}

TimelineAssistantMessage resolveLocalAssistantCommands(
    const std::vector<TimelineAssistantLocalCommand>& commands, std::string_view prompt,
    const TimelineAssistantLocalContext& context, const TimelineEditorStore& store) {
    const auto pieces = assistantWhitespacePieces(assistantTrimmed(prompt));
    // The first word of the prompt as the user typed it, used in the reply texts and to find where
    // the overlay text starts. A blank prompt has no pieces and stands for itself.
    const std::string toolName(pieces.empty() ? prompt : pieces.front());
    // Looked up once and shared by the whole batch, so two overlay commands in one prompt get the
    // same text.
    const auto overlayText = assistantOverlayText(toolName, prompt, context.recentUserTexts);
    const TimelineProject& project = store.project();
    const DraftBuilder build{project.playhead, project.duration, overlayText};

    std::vector<Draft> drafts;
    for (const auto& command : commands) {
        // One destructive command refuses the whole batch: the drafts collected before it are
        // dropped, and the user gets the clarification alone rather than part of the request.
        if (isDestructive(command))
            return assistantReply("Tool " + toolName +
                                      " is recognized, but this destructive selection operation "
                                      "needs a dedicated preview before it can run safely.",
                                  TimelineAssistantMessageState::clarification);
        drafts.push_back(std::visit(build, command.value));
    }
    const std::string planText =
        "Tool " + toolName + " resolved locally. " + std::string(assistantReviewPlanSentence);
    // A preview that failed also arrives here as a message and is returned as it is. Only "no plan
    // possible" falls through to the plain drafts, which are still intact because the call takes
    // them by const reference.
    if (auto planned = localEditPlanMessage(drafts, planText, store)) return std::move(*planned);
    return assistantReply(
        "Tool " + toolName + " resolved locally. Review the deterministic app action below.",
        TimelineAssistantMessageState::suggestion, std::move(drafts));
}

std::optional<TimelineAssistantMessage> localEditPlanMessage(
    const std::vector<TimelineAssistantActionDraft>& drafts, std::string_view text,
    const TimelineEditorStore& store) {
    if (drafts.empty()) return std::nullopt;
    VexelEditPlan plan;
    plan.version = 2;
    // All or nothing: a subtitle together with a clip speed change yields no plan, since the speed
    // has no operation, and both then stay separate actions. This keeps a batch from being split
    // between a plan and loose actions.
    for (const auto& draft : drafts) {
        auto operation = assistantEditPlanOperation(draft);
        if (!operation) return std::nullopt;
        plan.operations.push_back(std::move(*operation));
    }
    VexelEditPlanPreview preview;
    // The engine reports a plan it cannot preview by throwing. The message becomes an error reply
    // with no actions, so a plan that failed its preview is not offered to the user.
    try {
        preview = previewEditPlan(plan, store, assistantEditPlanTargetID(store.project()),
                                  assistantEditPlanTargetKind);
    } catch (const std::exception& error) {
        return assistantReply(std::string("I couldn't prepare that edit plan.\n\n") + error.what(),
                              TimelineAssistantMessageState::error);
    }
    // The summary lists the previewed operations one to a line. It has to be built before
    // `preview` is moved into the draft below.
    Draft draft = draftOf(Kind::editPlan, fmt::format("{}", fmt::join(preview.operations, "\n")));
    draft.editPlan = std::move(plan);
    draft.editPlanPreview = std::move(preview);
    return assistantReply(std::string(text), TimelineAssistantMessageState::suggestion,
                          {std::move(draft)});
}

std::optional<VexelEditPlanOperation> assistantEditPlanOperation(
    const TimelineAssistantActionDraft& draft) {
    using Type = VexelEditPlanOperationType;
    VexelEditPlanOperation operation;
    VexelJSONObject& payload = operation.payload;
    // A kind that gets a case here makes its drafts eligible for a plan. A kind without one sends
    // every batch that holds it down the plain action path, with no error to show for it.
    switch (draft.kind) {
        case Kind::setPlayhead:
            operation.type = Type::setPlayhead;
            setNumber(payload, "time", draft.time);
            break;
        case Kind::addLowerThird:
            operation.type = Type::addLowerThird;
            setNumber(payload, "start", draft.startTime);
            setNumber(payload, "end", draft.endTime);
            setString(payload, "title", draft.title);
            setString(payload, "subtitle", draft.subtitle);
            setRawValue(payload, "position", draft.positionPreset);
            break;
        case Kind::addTitleCard:
        case Kind::addCallout:
            operation.type =
                draft.kind == Kind::addTitleCard ? Type::addTitleCard : Type::addCallout;
            setNumber(payload, "start", draft.startTime);
            setNumber(payload, "end", draft.endTime);
            setString(payload, "text", draft.text);
            setRawValue(payload, "position", draft.positionPreset);
            break;
        case Kind::addSubtitleSegment:
            operation.type = Type::addSubtitleSegment;
            setNumber(payload, "start", draft.startTime);
            setNumber(payload, "end", draft.endTime);
            setString(payload, "text", draft.text);
            break;
        // Position and shape share one operation type, and each writes only its own key, so moving
        // the webcam says nothing about its shape and the reverse.
        case Kind::setWebcamPipPosition:
            operation.type = Type::setWebcamPip;
            setRawValue(payload, "position", draft.positionPreset);
            break;
        case Kind::setWebcamPipShape:
            operation.type = Type::setWebcamPip;
            setString(payload, "webcamShape", draft.text);
            break;
        case Kind::setSubtitlePosition:
            operation.type = Type::updateSubtitleStyle;
            setRawValue(payload, "position", draft.subtitlePosition);
            break;
        default:
            // The other kinds are app actions, carried out by the assistant itself.
            return std::nullopt;
    }
    return operation;
}

std::optional<std::string> assistantOverlayText(std::string_view toolName, std::string_view prompt,
                                                const std::vector<std::string>& recentUserTexts) {
    // The sources are tried in order: this prompt, then the recent user messages, then the words
    // after the tool name. Quotes or a phrase such as "saying" in a recent message therefore come
    // before unmarked words in the prompt.
    if (auto text = extractAssistantOverlayText(prompt)) return text;
    for (const auto& candidate : recentUserTexts)
        if (auto text = extractAssistantOverlayText(candidate)) return text;
    const std::string tool(assistantTrimmed(withDashesAsHyphens(assistantLowercased(toolName))));
    const std::string_view trimmedPrompt = assistantTrimmed(prompt);
    if (tool.empty() || !trimmedPrompt.starts_with(tool)) return std::nullopt;
    const std::string_view rest = assistantTrimmed(trimmedPrompt.substr(tool.size()));
    // A bare command asks for no text. The drafts then fall back to their default wording, "Title"
    // or "Note".
    if (rest.empty()) return std::nullopt;
    // Only the general overlay tool names its kind in the text: "/overlay title card Intro" gives
    // "Intro". Other tools keep all their words, so "/callout title Intro" gives "title Intro".
    if (tool == "/overlay" || tool == "overlay") return stripOverlayKindWord(rest);
    return std::string(rest);
}

std::optional<std::string> extractAssistantOverlayText(std::string_view text) {
    const std::string trimmed(assistantTrimmed(text));
    // Quotes go first because they mark where the text ends. For 'saying "Hello" in blue' the
    // quoted part is Hello, while the phrase rule would run on to the end of the line.
    if (auto quoted = firstQuotedText(trimmed)) return quoted;
    return phraseText(trimmed);
}

std::optional<std::string> stripOverlayKindWord(std::string_view text) {
    const std::string lowered(assistantTrimmed(withDashesAsHyphens(assistantLowercased(text))));
    for (std::string_view word : overlayKindWords) {
        // The word must be the whole text or be followed by a space, so "titles of honour" is not
        // read as the kind "title".
        const bool matches = lowered == word || (lowered.starts_with(word) &&
                                                 lowered.substr(word.size()).starts_with(' '));
        if (!matches) continue;
        // Cuts the original `text` rather than `lowered`, so the user's capitals and dashes
        // survive. Characters are counted from the start of `text`, which assistantOverlayText
        // passes already trimmed.
        const std::string_view rest = assistantTrimmed(afterCharactersOf(text, word));
        // A kind with nothing after it is no text at all, so "/overlay callout" does not produce
        // an overlay reading "callout".
        if (rest.empty()) return std::nullopt;
        return std::string(rest);
    }
    return std::string(assistantTrimmed(text));
}

}  // namespace vexelo
