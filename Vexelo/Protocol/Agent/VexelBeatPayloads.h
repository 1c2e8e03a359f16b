#pragma once

// What an agent tells a running recording while it records a demo, and what it gets back: a
// beat marked just before a visible action, a direct interaction as it begins and completes,
// and the browser viewport that beat coordinates in CSS pixels are placed through.

#include <optional>
#include <string>
#include <string_view>

#include "Vexelo/Foundation/CodingDeclarations.h"
#include "Vexelo/Model/RecordingVocabulary.h"

namespace vexelo {

#define VEXELO_AGENT_BEAT_CODING(Type)            \
    bool operator==(const Type&) const = default; \
    template <class Visit>                        \
    static void codingFields(Visit&& visit);      \
    static Type fromJSON(const JSONReader& r);    \
    JSON toJSON() const;                          \
    void writeJSON(JSONTextWriter& w) const;      \
    void hashInto(Hasher& h) const;

struct VexelBeatPointPayload {
    double x = 0;
    double y = 0;

    VEXELO_AGENT_BEAT_CODING(VexelBeatPointPayload)
};

// x and y are the top-left corner.
struct VexelBeatRegionPayload {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    VEXELO_AGENT_BEAT_CODING(VexelBeatRegionPayload)
};

// Viewport: CSS pixels of the bound browser viewport. Region: points of the capture region.
// Both from the top-left corner, y downwards.
enum class VexelBeatCoordinateSpace { viewport, region };

template <>
struct EnumTraits<VexelBeatCoordinateSpace> {
    static constexpr std::string_view name = "VexelBeatCoordinateSpace";
    static constexpr EnumCase<VexelBeatCoordinateSpace> cases[] = {
        {VexelBeatCoordinateSpace::viewport, "viewport"},
        {VexelBeatCoordinateSpace::region, "region"},
    };
};

// Checked against the running recording by the capture engine, not here: decoding takes any
// number and any text, and refuses only a coordinate space it does not know.
struct VexelMarkBeatPayload {
    std::string label;
    std::optional<std::string> scriptBeatId;
    std::optional<double> targetDurationSeconds;
    std::optional<std::string> detail;
    std::optional<VexelBeatPointPayload> point;
    std::optional<VexelBeatRegionPayload> region;
    std::optional<SyntheticCursorKind> cursorKind;
    std::optional<std::string> action;
    // Absent: the capture engine takes viewport coordinates.
    std::optional<VexelBeatCoordinateSpace> space;

    VEXELO_AGENT_BEAT_CODING(VexelMarkBeatPayload)
};

struct VexelMarkBeatResult {
    Uuid id;
    double timestamp = 0;
    // Fractions of the capture region, present exactly when the payload had a point or region.
    std::optional<VexelBeatPointPayload> normalizedPoint;
    std::optional<VexelBeatRegionPayload> normalizedRegion;

    VEXELO_AGENT_BEAT_CODING(VexelMarkBeatResult)
};

enum class VexelAgentInteractionPhase { began, completed };

template <>
struct EnumTraits<VexelAgentInteractionPhase> {
    static constexpr std::string_view name = "VexelAgentInteractionPhase";
    static constexpr EnumCase<VexelAgentInteractionPhase> cases[] = {
        {VexelAgentInteractionPhase::began, "began"},
        {VexelAgentInteractionPhase::completed, "completed"},
    };
};

// The completed report repeats the id of its began report.
struct VexelAgentInteractionPayload {
    Uuid id;
    std::string toolName;
    std::optional<std::string> label;
    std::optional<std::string> detail;
    VexelAgentInteractionPhase phase = VexelAgentInteractionPhase::began;
    std::optional<bool> isError;

    VEXELO_AGENT_BEAT_CODING(VexelAgentInteractionPayload)
};

struct VexelAgentInteractionResult {
    bool recorded = false;
    // Absent when nothing was recorded.
    std::optional<double> timestamp;

    VEXELO_AGENT_BEAT_CODING(VexelAgentInteractionResult)
};

struct VexelViewportBindingPayload {
    double innerWidth = 0;
    double innerHeight = 0;
    double offsetX = 0;
    double offsetY = 0;
    double devicePixelRatio = 1;
    // The browser window inside the capture region, in region points.
    std::optional<VexelBeatRegionPayload> windowFrame;

    VEXELO_AGENT_BEAT_CODING(VexelViewportBindingPayload)
};

struct VexelViewportBindingResult {
    bool bound = false;
    VexelViewportBindingPayload viewport;

    VEXELO_AGENT_BEAT_CODING(VexelViewportBindingResult)
};

#undef VEXELO_AGENT_BEAT_CODING

}  // namespace vexelo
