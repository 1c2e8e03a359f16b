/*
 * Plain values without behaviour beyond defaulted comparison. Requests carry labels, geometry and
 * phases, results carry what became of them, and optional fields keep "not given" apart from zero
 * or an empty text.
 */
#pragma once

// What an agent sends to mark a running recording, and what it gets back.

#include <optional>
#include <string>

#include "Vexelo/Foundation/Uuid.h"
#include "Vexelo/Model/RecordingVocabulary.h"

namespace vexelo {

struct VexelBeatPointPayload {
    double x = 0;
    double y = 0;
    bool operator==(const VexelBeatPointPayload&) const = default;
};

struct VexelBeatRegionPayload {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    bool operator==(const VexelBeatRegionPayload&) const = default;
};

struct VexelViewportBindingPayload {
    double innerWidth = 0;
    double innerHeight = 0;
    double offsetX = 0;
    double offsetY = 0;
    double devicePixelRatio = 1;
    std::optional<VexelBeatRegionPayload> windowFrame;
    // Compares every double exactly, with no tolerance; an absent `windowFrame` equals only
    // another absent one.
    bool operator==(const VexelViewportBindingPayload&) const = default;
};

struct VexelViewportBindingResult {
    bool bound = false;
    VexelViewportBindingPayload viewport;
};

enum class VexelBeatCoordinateSpace { viewport, region };

struct VexelMarkBeatPayload {
    std::string label;
    std::optional<std::string> scriptBeatId;
    std::optional<double> targetDurationSeconds;
    std::optional<std::string> detail;
    std::optional<VexelBeatPointPayload> point;
    std::optional<VexelBeatRegionPayload> region;
    std::optional<SyntheticCursorKind> cursorKind;
    std::optional<std::string> action;
    // Left empty, the payload itself picks neither space, so a reader has to handle three cases.
    std::optional<VexelBeatCoordinateSpace> space;
};

struct VexelMarkBeatResult {
    Uuid id;
    // A plain number that starts at 0, whereas the interaction result can leave its timestamp out.
    double timestamp = 0;
    std::optional<VexelBeatPointPayload> normalizedPoint;
    std::optional<VexelBeatRegionPayload> normalizedRegion;
};

enum class VexelAgentInteractionPhase { began, completed };

struct VexelAgentInteractionPayload {
    Uuid id;
    std::string toolName;
    std::optional<std::string> label;
    std::optional<std::string> detail;
    VexelAgentInteractionPhase phase = VexelAgentInteractionPhase::began;
    // Three states: an optional holding false still tests as true, so check the value as well as
    // its presence.
    std::optional<bool> isError;
};

struct VexelAgentInteractionResult {
    bool recorded = false;
    std::optional<double> timestamp;
};

}  // namespace vexelo
