#pragma once

// The slash commands of the assistant's composer: the table of the twelve tools the interface
// offers, the popup's filter, a trigger's argument, and the parser that turns a command text
// into commands the assistant answers on this machine, or into a usage reply. The parser knows
// more keywords than the table lists (cut, speed-up, split, delete). Pure and synchronous.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "Vexelo/Editor/Assistant/TimelineAssistantConversation.h"

namespace vexelo {

struct TimelineAssistantCommandDefinition {
    // With its slash; unique in the table.
    std::string trigger;
    std::string title;
    std::string argumentHint;
    std::string systemImage;
    // A trailing space means an argument is expected.
    std::string prefill;
    bool resolvesLocally = false;

    bool operator==(const TimelineAssistantCommandDefinition&) const = default;
    void hashInto(Hasher& h) const;

    // The twelve rows; every lookup walks them in order and the first hit wins.
    static const std::vector<TimelineAssistantCommandDefinition>& all();
    // The rows for the composer's slash popup, in table order.
    static std::vector<TimelineAssistantCommandDefinition> suggestions(std::string_view text);
};

// The argument after a table trigger in `text`, trimmed, or the empty string.
std::string assistantCommandArgument(std::string_view text);

// The shape names the project's webcam picture keeps: the edit plan engine's "webcamShape" and
// the renderers know these three.
inline constexpr std::string_view assistantWebcamShapeCircle = "circle";
inline constexpr std::string_view assistantWebcamShapeSquare = "square";
inline constexpr std::string_view assistantWebcamShapeRounded = "roundedRect";

struct TimelineAssistantLocalCommand {
    struct AddSubtitle {
        std::string text;
        bool operator==(const AddSubtitle&) const = default;
    };
    struct SubtitlePositionCommand {
        SubtitlePosition position = SubtitlePosition::bottom;
        bool operator==(const SubtitlePositionCommand&) const = default;
    };
    struct CutRange {
        double start = 0;
        double end = 0;
        bool operator==(const CutRange&) const = default;
    };
    struct WebcamShape {
        std::string shape;
        bool operator==(const WebcamShape&) const = default;
    };
    struct WebcamPosition {
        TimelineAssistantPositionPreset preset = TimelineAssistantPositionPreset::topLeft;
        bool operator==(const WebcamPosition&) const = default;
    };
    struct Split {
        std::optional<double> at;
        bool operator==(const Split&) const = default;
    };
    struct SpeedSelected {
        double factor = 1;
        bool operator==(const SpeedSelected&) const = default;
    };
    // The cases without a payload.
    enum class Plain {
        smartTrim,
        fillerCuts,
        speedUpTyping,
        transcribeSubtitles,
        addLowerThird,
        addTitleCard,
        addCallout,
        deleteSelected,
        duplicateSelected,
    };

    using Case = std::variant<AddSubtitle, SubtitlePositionCommand, CutRange, WebcamShape,
                              WebcamPosition, Split, SpeedSelected, Plain>;
    Case value;

    bool operator==(const TimelineAssistantLocalCommand&) const = default;

    struct Reply {
        std::string text;
        bool operator==(const Reply&) const = default;
    };
    // One command, two or more from one text (only webcam gives those), or a usage reply.
    using ParseResult = std::variant<TimelineAssistantLocalCommand,
                                     std::vector<TimelineAssistantLocalCommand>, Reply>;

    // Nothing when the text is not a local command. A speed or a split time that reads as a
    // number but not a finite one ("nan", "inf") gives a usage reply.
    static std::optional<ParseResult> parse(std::string_view text);
    // Seconds from "90", "1:30", "1:02:03.5", "90s", "1:05,5"; nothing otherwise, and nothing
    // for a number that is not finite.
    static std::optional<double> parseTime(std::string_view text);
    // A start and a strictly later end joined by " to ", "-", an en dash or an em dash.
    static std::optional<std::pair<double, double>> parseTimeRange(std::string_view text);
    static ParseResult parseWebcamOptions(std::string_view argument);
};

}  // namespace vexelo
