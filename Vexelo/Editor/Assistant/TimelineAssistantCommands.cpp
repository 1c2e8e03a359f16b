/*
 * Turns typed text into local commands and supplies the table behind the slash-command
 * suggestions. Parsing takes the first word as the keyword and hands the rest to a parser for that
 * keyword. The outcome has three forms: no value when the keyword is unknown, a reply when the
 * keyword is known but its argument can't be used, or one or more commands. Times, ranges and
 * speeds are read into plain numbers here, and values that are not finite never reach a command.
 * Nothing is executed; the results only describe what to do.
 */
#include "Vexelo/Editor/Assistant/TimelineAssistantCommands.h"

#include <algorithm>
#include <cmath>

#include "Vexelo/Editor/Assistant/TimelineAssistantText.h"

namespace vexelo {

namespace {

using Command = TimelineAssistantLocalCommand;
using Plain = TimelineAssistantLocalCommand::Plain;
using Reply = TimelineAssistantLocalCommand::Reply;
using ParseResult = TimelineAssistantLocalCommand::ParseResult;

// These texts answer a recognised keyword whose argument is missing or unusable, so the user
// learns the accepted form.
constexpr std::string_view subtitleTextReply = "Tell me the subtitle text to add at the playhead.";
constexpr std::string_view cutRangeReply = "Use a range like `/cut-range 3:15 to 12:33`.";
constexpr std::string_view overlayReply = "Choose an overlay: lower third, title, or callout.";
constexpr std::string_view styleReply =
    "For now style commands support subtitle position: top, center, or bottom.";
constexpr std::string_view webcamReply =
    "Try `/webcam circle`, `/webcam square`, or `/webcam top-left`.";
// "nan" and "inf" read as numbers; a speed or a time made of them is no edit.
constexpr std::string_view finiteSpeedReply = "Use a finite speed, like `/speedup 1.5x`.";
constexpr std::string_view finiteSplitReply = "Use a split time like `/split 1:30`.";

// A speed outside these bounds is moved to the nearest one, not refused: 0.05 becomes 0.2 and 50
// becomes 12.
constexpr double slowestSelectedSpeed = 0.2;
constexpr double fastestSelectedSpeed = 12;

ParseResult commandResult(Command::Case value) {
    return Command{std::move(value)};
}

ParseResult replyResult(std::string_view text) {
    return Reply{std::string(text)};
}

// Case-sensitive, on the argument as typed.
std::optional<SubtitlePosition> subtitlePositionWord(std::string_view argument) {
    // The first match wins, so "top or bottom" means top.
    if (assistantContains(argument, "top")) return SubtitlePosition::top;
    if (assistantContains(argument, "center") || assistantContains(argument, "middle"))
        return SubtitlePosition::center;
    if (assistantContains(argument, "bottom")) return SubtitlePosition::bottom;
    return std::nullopt;
}

// No seconds and no flag means the text was not a time at all. The flag lets a caller answer "nan"
// or "inf" differently from ordinary unreadable text.
struct TimeReading {
    std::optional<double> seconds;
    // A piece read as a number that is not finite.
    bool sawNonFinite = false;
};

// Reads seconds, minutes:seconds or hours:minutes:seconds. Any piece that is not a number makes
// the whole text unreadable.
TimeReading readTimelineTime(std::string_view text) {
    TimeReading reading;
    const std::string_view trimmed = assistantTrimmed(text);
    if (trimmed.empty()) return reading;
    // A comma counts as a decimal point and each lower-case "s" is dropped, so "1,5s" reads as
    // 1.5.
    const std::string cleaned =
        assistantReplacingAll(assistantReplacingAll(trimmed, ",", "."), "s", "");
    std::vector<double> parts;
    std::size_t start = 0;
    // The loop also runs when `start` equals the size, which covers text that ends in a colon;
    // stepping past the end then stops it. Empty pieces are skipped, so ":30" is 30 seconds and
    // "1::30" reads like "1:30".
    while (start <= cleaned.size()) {
        const std::size_t colon = std::min(cleaned.find(':', start), cleaned.size());
        if (colon > start) {
            const auto number =
                readAssistantDecimal(std::string_view(cleaned).substr(start, colon - start));
            if (!number) return reading;
            if (!std::isfinite(*number)) {
                reading.sawNonFinite = true;
                return reading;
            }
            parts.push_back(*number);
        }
        start = colon + 1;
    }
    // A single number may be negative, but the pieces of a colon form may not. "3:15" gives 3 * 60
    // + 15 = 195 and "1:02:03" gives 3723. Pieces are not held below 60, so "1:90" is 150. No
    // pieces, or more than three, leave the reading empty.
    if (parts.size() == 1) {
        reading.seconds = parts[0];
    } else if (parts.size() == 2) {
        if (parts[0] >= 0 && parts[1] >= 0) reading.seconds = parts[0] * 60 + parts[1];
    } else if (parts.size() == 3) {
        if (parts[0] >= 0 && parts[1] >= 0 && parts[2] >= 0)
            reading.seconds = parts[0] * 3600 + parts[1] * 60 + parts[2];
    }
    return reading;
}

// Every occurrence splits, empty parts kept.
std::vector<std::string_view> splitAtEvery(std::string_view text, std::string_view separator) {
    // The parts are views into `text`, which must outlive them. The separator must not be empty:
    // it would be found at the same place each time and the loop would not end.
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = text.find(separator, start);
        if (at == std::string_view::npos) break;
        parts.push_back(text.substr(start, at - start));
        start = at + separator.size();
    }
    parts.push_back(text.substr(start));
    return parts;
}

ParseResult parseSpeedUp(std::string_view argument) {
    // Dropping "x" lets "1.5x" read as 1.5.
    const std::string cleaned = assistantReplacingAll(assistantLowercased(argument), "x", "");
    const auto factor = readAssistantDecimal(assistantTrimmed(cleaned));
    // An argument that is no number, including an empty one, means speeding up typing, so
    // "/speedup" and "/speedup typing" give the same command.
    if (!factor) return commandResult(Plain::speedUpTyping);
    // This has to come before the clamp, which would pass NaN through unchanged and turn infinity
    // into the fastest speed.
    if (!std::isfinite(*factor)) return replyResult(finiteSpeedReply);
    return commandResult(
        Command::SpeedSelected{std::clamp(*factor, slowestSelectedSpeed, fastestSelectedSpeed)});
}

ParseResult parseSplit(std::string_view argument) {
    const TimeReading reading = readTimelineTime(argument);
    if (reading.sawNonFinite) return replyResult(finiteSplitReply);
    // An empty or unreadable argument still makes a split, one without a time; only a number that
    // is not finite gets the usage reply.
    return commandResult(Command::Split{reading.seconds});
}

ParseResult parseOverlay(std::string_view argument) {
    // "lower" is tested first, so "lower title" adds a lower third and not a title card.
    if (assistantContains(argument, "lower")) return commandResult(Plain::addLowerThird);
    if (assistantContains(argument, "title")) return commandResult(Plain::addTitleCard);
    if (assistantContains(argument, "callout") || assistantContains(argument, "annotation"))
        return commandResult(Plain::addCallout);
    return replyResult(overlayReply);
}

// Keywords are compared whole and in lower case, so "subtitle" and "subtitles" stay separate
// commands. An empty result means the text is not a local command, which differs from a reply
// saying the argument needs fixing.
std::optional<ParseResult> parseKeyword(std::string_view keyword, std::string_view argument) {
    if (keyword == "trim") return commandResult(Plain::smartTrim);
    if (keyword == "fillers" || keyword == "filler" || keyword == "filler-cuts")
        return commandResult(Plain::fillerCuts);
    if (keyword == "subtitles") {
        // A position word makes this a move of the subtitles; any other argument is ignored and
        // starts a transcription.
        if (auto position = subtitlePositionWord(argument))
            return commandResult(Command::SubtitlePositionCommand{*position});
        return commandResult(Plain::transcribeSubtitles);
    }
    if (keyword == "subtitle") {
        if (argument.empty()) return replyResult(subtitleTextReply);
        return commandResult(Command::AddSubtitle{std::string(argument)});
    }
    if (keyword == "cut" || keyword == "cut-range") {
        // A range that can't be read gets the usage reply, so a cut command always has both ends.
        if (auto range = Command::parseTimeRange(argument))
            return commandResult(Command::CutRange{range->first, range->second});
        return replyResult(cutRangeReply);
    }
    if (keyword == "speedup" || keyword == "speed-up") return parseSpeedUp(argument);
    if (keyword == "webcam") return Command::parseWebcamOptions(argument);
    if (keyword == "overlay") return parseOverlay(argument);
    if (keyword == "lower-third" || keyword == "lowerthird")
        return commandResult(Plain::addLowerThird);
    if (keyword == "title") return commandResult(Plain::addTitleCard);
    if (keyword == "callout") return commandResult(Plain::addCallout);
    if (keyword == "style") {
        if (auto position = subtitlePositionWord(argument))
            return commandResult(Command::SubtitlePositionCommand{*position});
        return replyResult(styleReply);
    }
    if (keyword == "split") return parseSplit(argument);
    if (keyword == "delete") return commandResult(Plain::deleteSelected);
    if (keyword == "duplicate") return commandResult(Plain::duplicateSelected);
    return std::nullopt;
}

}  // namespace

void TimelineAssistantCommandDefinition::hashInto(Hasher& h) const {
    h.combine(trigger);
    h.combine(title);
    h.combine(argumentHint);
    h.combine(systemImage);
    h.combine(prefill);
    h.combine(resolvesLocally);
}

const std::vector<TimelineAssistantCommandDefinition>& TimelineAssistantCommandDefinition::all() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The row order is also the order in which suggestions appear.
    static const std::vector<TimelineAssistantCommandDefinition> rows = {
        {"/trim", "Smart Trim", "Analyze dead air", "scissors", "/trim", true},
        {"/cut-range", "Cut Range", "3:15 to 12:33", "timeline.selection", "/cut-range ", true},
        {"/speedup", "Speed Up", "typing or selected clip", "speedometer", "/speedup ", true},
        {"/fillers", "Filler Cuts", "Transcript-based cuts", "text.quote", "/fillers", true},
        {"/subtitle", "Add Subtitle", "Text at playhead", "captions.bubble", "/subtitle ", false},
        {"/subtitles", "Transcribe Subtitles", "Create transcript", "waveform.and.mic",
         "/subtitles", true},
        {"/webcam", "Webcam", "circle top-left", "camera", "/webcam ", true},
        {"/overlay", "Overlay", "callout/lower-third/title", "square.on.square", "/overlay ",
         false},
        {"/lower-third", "Lower Third", "Reviewable card", "person.text.rectangle", "/lower-third",
         true},
        {"/title", "Title Card", "Reviewable card", "textformat.size", "/title ", true},
        {"/callout", "Callout", "Reviewable card", "bubble.left.and.text.bubble.right", "/callout ",
         true},
        {"/style", "Style", "Subtitles top/bottom", "paintbrush", "/style ", true},
    };
    return rows;
}

std::vector<TimelineAssistantCommandDefinition> TimelineAssistantCommandDefinition::suggestions(
    std::string_view text) {
    const std::string_view trimmed = assistantTrimmed(text);
    // Suggestions need the leading slash: "trim" alone gives none.
    if (!trimmed.starts_with('/')) return {};
    const std::string query = assistantLowercased(trimmed);
    const std::string_view afterSlash = std::string_view(query).substr(1);
    std::vector<TimelineAssistantCommandDefinition> kept;
    for (const auto& row : all()) {
        // A lone "/" matches every trigger, which lists the whole table.
        const bool byTrigger = row.trigger.starts_with(query);
        // The title is searched as well: "/cut" finds Cut Range by its trigger and Filler Cuts by
        // its title. The emptiness test leaves a lone slash to the trigger match. Once an argument
        // follows, as in "/cut-range 3:15", neither test matches and the list is empty.
        const bool byTitle =
            !afterSlash.empty() && assistantContains(assistantLowercased(row.title), afterSlash);
        if (byTrigger || byTitle) kept.push_back(row);
    }
    return kept;
}

std::string assistantCommandArgument(std::string_view text) {
    const std::string_view trimmed = assistantTrimmed(text);
    for (const auto& row : TimelineAssistantCommandDefinition::all()) {
        const std::string_view trigger = row.trigger;
        // The space after the trigger keeps "/subtitle" from claiming "/subtitles top": the rest
        // there starts with "s", so the search goes on to "/subtitles" and returns "top". The
        // comparison is case-sensitive.
        const bool matches =
            trimmed == trigger ||
            (trimmed.starts_with(trigger) && trimmed.substr(trigger.size()).starts_with(' '));
        if (matches) return std::string(assistantTrimmed(trimmed.substr(trigger.size())));
    }
    // Text without a known trigger gives an empty string, the same as a command typed without an
    // argument.
    return {};
}

std::optional<ParseResult> TimelineAssistantLocalCommand::parse(std::string_view text) {
    std::string_view body = assistantTrimmed(text);
    if (body.empty()) return std::nullopt;
    // The slash is optional, so "trim" and "/trim" parse alike. A sentence that starts with a
    // keyword is therefore taken as a command: "cut the boring part" gets the cut-range reply.
    if (body.starts_with('/')) body.remove_prefix(1);
    const std::string lowered = assistantLowercased(body);
    const auto pieces = assistantWhitespacePieces(lowered);
    // A slash with nothing after it leaves no keyword and is not a command.
    if (pieces.empty()) return std::nullopt;
    // The argument keeps the user's letter case, so it is cut from the body as typed.
    return parseKeyword(pieces.front(), assistantTrimmed(assistantTextAfterFirstPiece(body)));
}

std::optional<double> TimelineAssistantLocalCommand::parseTime(std::string_view text) {
    // Drops the flag for numbers that are not finite, so range parsing treats "nan" like any
    // unreadable time.
    return readTimelineTime(text).seconds;
}

std::optional<std::pair<double, double>> TimelineAssistantLocalCommand::parseTimeRange(
    std::string_view text) {
    // Separators are tried in this order, the last two being the en dash and the em dash. Each
    // must split the text into exactly two parts, so "1-2-3" is not a range; a separator that
    // fails leaves the text to the next one. "3:15 to 12:33" gives 195 and 753.
    for (std::string_view separator : {" to ", "-", "\u2013", "\u2014"}) {
        const auto parts = splitAtEvery(text, separator);
        if (parts.size() != 2) continue;
        const auto start = parseTime(parts[0]);
        const auto end = parseTime(parts[1]);
        // The end must come after the start, so "5-5" and reversed ranges give nothing.
        if (start && end && *end > *start) return std::pair{*start, *end};
    }
    return std::nullopt;
}

TimelineAssistantLocalCommand::ParseResult TimelineAssistantLocalCommand::parseWebcamOptions(
    std::string_view argument) {
    using P = TimelineAssistantPositionPreset;
    const std::string text = assistantLowercased(argument);
    auto has = [&](std::string_view word) { return assistantContains(text, word); };
    std::vector<Command> commands;
    auto shape = [&](std::string_view name) {
        commands.push_back(Command{WebcamShape{std::string(name)}});
    };
    auto position = [&](P preset) { commands.push_back(Command{WebcamPosition{preset}}); };
    // The tests don't exclude each other: each word found adds a command, shapes first and then
    // positions. "circle top-left" gives two commands, and naming two shapes gives both in this
    // order.
    if (has("circle")) shape(assistantWebcamShapeCircle);
    if (has("square")) shape(assistantWebcamShapeSquare);
    if (has("rounded")) shape(assistantWebcamShapeRounded);
    if (has("top-left") || has("top left")) position(P::topLeft);
    if (has("top-right") || has("top right")) position(P::topRight);
    if (has("bottom-left") || has("bottom left")) position(P::bottomLeft);
    if (has("bottom-right") || has("bottom right")) position(P::bottomRight);
    if (commands.empty()) return replyResult(webcamReply);
    // A single match is returned as a plain command and several as a list, so a caller has to
    // handle both forms.
    if (commands.size() == 1) return commands.front();
    return commands;
}

}  // namespace vexelo
