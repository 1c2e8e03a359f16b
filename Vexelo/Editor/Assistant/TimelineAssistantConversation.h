#pragma once

// The assistant's conversation as plain values: one message with its role and state, the action
// drafts a reply proposes, and the closed vocabularies that planner replies, slash commands and
// action application share. A conversation lives only in memory; earlier messages reach the
// planner as conversation turns.

#include <optional>
#include <string>
#include <vector>

#include "Vexelo/Foundation/Enum.h"
#include "Vexelo/Foundation/Hashing.h"
#include "Vexelo/Foundation/Uuid.h"
#include "Vexelo/Model/TimelineSubtitleSettings.h"
#include "Vexelo/Protocol/Agent/VexelAgentValuePayloads.h"
#include "Vexelo/Protocol/Agent/VexelEditPlan.h"
#include "Vexelo/Protocol/Agent/VexelEditPlanPreview.h"

namespace vexelo {

enum class TimelineAssistantRole { user, assistant };

template <>
struct EnumTraits<TimelineAssistantRole> {
    static constexpr std::string_view name = "TimelineAssistantRole";
    static constexpr EnumCase<TimelineAssistantRole> cases[] = {
        {TimelineAssistantRole::user, "user"},
        {TimelineAssistantRole::assistant, "assistant"},
    };
};

enum class TimelineAssistantMessageState { loading, suggestion, clarification, applied, error };

template <>
struct EnumTraits<TimelineAssistantMessageState> {
    static constexpr std::string_view name = "TimelineAssistantMessageState";
    static constexpr EnumCase<TimelineAssistantMessageState> cases[] = {
        {TimelineAssistantMessageState::loading, "loading"},
        {TimelineAssistantMessageState::suggestion, "suggestion"},
        {TimelineAssistantMessageState::clarification, "clarification"},
        {TimelineAssistantMessageState::applied, "applied"},
        {TimelineAssistantMessageState::error, "error"},
    };
};

enum class TimelineAssistantActionKind {
    undo,
    redo,
    editPlan,
    setPlayhead,
    addLowerThird,
    addTitleCard,
    addCallout,
    addSubtitleSegment,
    suggestSmartTrim,
    suggestFillerCuts,
    suggestSpeedUpTyping,
    transcribeSubtitles,
    runRedactionOCR,
    cutRange,
    setWebcamPipPosition,
    setWebcamPipShape,
    applySubtitleStylePreset,
    setSubtitlePosition,
    setSelectedClipSpeed,
};

template <>
struct EnumTraits<TimelineAssistantActionKind> {
    using K = TimelineAssistantActionKind;
    static constexpr std::string_view name = "TimelineAssistantActionKind";
    static constexpr EnumCase<K> cases[] = {
        {K::undo, "undo"},
        {K::redo, "redo"},
        {K::editPlan, "editPlan"},
        {K::setPlayhead, "setPlayhead"},
        {K::addLowerThird, "addLowerThird"},
        {K::addTitleCard, "addTitleCard"},
        {K::addCallout, "addCallout"},
        {K::addSubtitleSegment, "addSubtitleSegment"},
        {K::suggestSmartTrim, "suggestSmartTrim"},
        {K::suggestFillerCuts, "suggestFillerCuts"},
        {K::suggestSpeedUpTyping, "suggestSpeedUpTyping"},
        {K::transcribeSubtitles, "transcribeSubtitles"},
        {K::runRedactionOCR, "runRedactionOCR"},
        {K::cutRange, "cutRange"},
        {K::setWebcamPipPosition, "setWebcamPipPosition"},
        {K::setWebcamPipShape, "setWebcamPipShape"},
        {K::applySubtitleStylePreset, "applySubtitleStylePreset"},
        {K::setSubtitlePosition, "setSubtitlePosition"},
        {K::setSelectedClipSpeed, "setSelectedClipSpeed"},
    };
};

// A place in the output frame: the agent's seven placement presets, which the edit plan engine
// reads as an operation's "position", so a preset of a reply or a command always means there
// what it names here.
using TimelineAssistantPositionPreset = VexelAgentPositionPreset;

// The seven presets in declaration order.
const std::vector<TimelineAssistantPositionPreset>& allTimelineAssistantPositionPresets();
// The preset as replies and cards name it to the user: "Top Left", "Center".
std::string assistantPositionPresetText(TimelineAssistantPositionPreset preset);
// The subtitle position as replies and cards name it: "Bottom".
std::string assistantSubtitlePositionText(SubtitlePosition position);

struct TimelineAssistantActionDraft {
    Uuid id = Uuid::random();
    TimelineAssistantActionKind kind = TimelineAssistantActionKind::undo;
    std::string summary;
    std::optional<VexelEditPlan> editPlan;
    std::optional<VexelEditPlanPreview> editPlanPreview;
    // Seconds on the project timeline.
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
    bool isApplied = false;

    TimelineAssistantActionDraft();
    TimelineAssistantActionDraft(const TimelineAssistantActionDraft&);
    TimelineAssistantActionDraft(TimelineAssistantActionDraft&&) noexcept;
    TimelineAssistantActionDraft& operator=(const TimelineAssistantActionDraft&);
    TimelineAssistantActionDraft& operator=(TimelineAssistantActionDraft&&) noexcept;
    ~TimelineAssistantActionDraft();
    bool operator==(const TimelineAssistantActionDraft&) const;
    void hashInto(Hasher& h) const;
};

struct TimelineAssistantMessage {
    Uuid id = Uuid::random();
    TimelineAssistantRole role = TimelineAssistantRole::user;
    // For a loading reply, the current progress line.
    std::string text;
    // Absent on user messages.
    std::optional<TimelineAssistantMessageState> state;
    std::vector<TimelineAssistantActionDraft> actions;

    TimelineAssistantMessage();
    TimelineAssistantMessage(const TimelineAssistantMessage&);
    TimelineAssistantMessage(TimelineAssistantMessage&&) noexcept;
    TimelineAssistantMessage& operator=(const TimelineAssistantMessage&);
    TimelineAssistantMessage& operator=(TimelineAssistantMessage&&) noexcept;
    ~TimelineAssistantMessage();
    bool operator==(const TimelineAssistantMessage&) const;
    void hashInto(Hasher& h) const;
};

}  // namespace vexelo

template <>
struct std::hash<vexelo::TimelineAssistantActionDraft> {
    std::size_t operator()(const vexelo::TimelineAssistantActionDraft& v) const {
        return vexelo::hashValue(v);
    }
};

template <>
struct std::hash<vexelo::TimelineAssistantMessage> {
    std::size_t operator()(const vexelo::TimelineAssistantMessage& v) const {
        return vexelo::hashValue(v);
    }
};
