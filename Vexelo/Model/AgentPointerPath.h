#pragma once

// The pointer track a coding agent's beats turn into: an eased glide to each beat's point, a
// short hold there and, unless the beat only hovers, selects or highlights, a click.

#include <optional>
#include <span>
#include <vector>

#include "Vexelo/Foundation/CodingDeclarations.h"
#include "Vexelo/Model/AgentSession.h"
#include "Vexelo/Model/RecordingVocabulary.h"

namespace vexelo {

// One pointer sample of the telemetry sidecar.
struct CursorSamplePayload {
    double t = 0;
    PointPayload position;
    double activity = 0;
    std::optional<SyntheticCursorKind> kind;
    // True when the pointer lay outside the captured source, `position` then being clamped to
    // its edge; absent inside, as in recordings made before it was kept.
    std::optional<bool> outsideCapture;

    bool operator==(const CursorSamplePayload&) const = default;

    // The key table, defined with the coding in the .cpp.
    template <class Visit>
    static void codingFields(Visit&& visit);
    static CursorSamplePayload fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
    bool hasNonFiniteNumber() const;
    bool replaceNonFiniteNumbers();
};

// One click of the telemetry sidecar.
struct ClickEventPayload {
    double t = 0;
    PointPayload position;

    bool operator==(const ClickEventPayload&) const = default;

    // The key table, defined with the coding in the .cpp.
    template <class Visit>
    static void codingFields(Visit&& visit);
    static ClickEventPayload fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
    bool hasNonFiniteNumber() const;
    bool replaceNonFiniteNumbers();
};

struct SyntheticCursorTelemetry {
    std::vector<CursorSamplePayload> samples;
    std::vector<ClickEventPayload> clicks;

    bool operator==(const SyntheticCursorTelemetry&) const = default;
};

// Beats are the events of kind `beat` with a point. A beat whose time or point holds a number
// that is not finite cannot be placed and is skipped; a negative time counts as 0. Either list
// may come back empty.
SyntheticCursorTelemetry syntheticCursorTelemetry(std::span<const AgentSessionEvent> events);

// Sorted by `t` (stable) with samples closer than 1/240 s to the last kept one replacing it.
// Samples holding a non-finite number are left out.
std::vector<CursorSamplePayload> dedupedCursorSamples(std::vector<CursorSamplePayload> samples);

}  // namespace vexelo
