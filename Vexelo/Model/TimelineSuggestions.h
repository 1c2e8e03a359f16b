#pragma once

// Reviewable automatic edits, transcribed words and chapter markers of a project. Every value
// is taken as written: no defaults, clamps or validation.

#include <optional>
#include <string>
#include <vector>

#include "Vexelo/Foundation/CodingDeclarations.h"
#include "Vexelo/Foundation/CowPacking.h"
#include "Vexelo/Model/TimelineGeometryPrimitives.h"

namespace vexelo {

enum class TimelineAutoEditSuggestionKind { cut, speedUp, zoom };

template <>
struct EnumTraits<TimelineAutoEditSuggestionKind> {
    static constexpr std::string_view name = "TimelineAutoEditSuggestionKind";
    static constexpr EnumCase<TimelineAutoEditSuggestionKind> cases[] = {
        {TimelineAutoEditSuggestionKind::cut, "cut"},
        {TimelineAutoEditSuggestionKind::speedUp, "speedUp"},
        {TimelineAutoEditSuggestionKind::zoom, "zoom"},
    };
};

// Suggestions of other analyses than the agent-session planners leave `source` absent.
enum class TimelineAutoEditSuggestionSource { agentSession };

template <>
struct EnumTraits<TimelineAutoEditSuggestionSource> {
    static constexpr std::string_view name = "TimelineAutoEditSuggestionSource";
    static constexpr EnumCase<TimelineAutoEditSuggestionSource> cases[] = {
        {TimelineAutoEditSuggestionSource::agentSession, "agentSession"},
    };
};

enum class TimelineAutoEditZoomTarget { terminalInput, claudeResponse };

template <>
struct EnumTraits<TimelineAutoEditZoomTarget> {
    static constexpr std::string_view name = "TimelineAutoEditZoomTarget";
    static constexpr EnumCase<TimelineAutoEditZoomTarget> cases[] = {
        {TimelineAutoEditZoomTarget::terminalInput, "terminalInput"},
        {TimelineAutoEditZoomTarget::claudeResponse, "claudeResponse"},
    };
};

struct TimelineAutoEditSuggestion {
    Uuid id;
    TimelineAutoEditSuggestionKind kind = TimelineAutoEditSuggestionKind::cut;
    double start = 0;
    double end = 0;
    // Applying a speed-up without one plays the range at 2x.
    std::optional<double> suggestedSpeed;
    std::string summary;
    std::vector<std::string> reasons;
    double confidence = 0;
    std::optional<TimelineAutoEditSuggestionSource> source;
    std::optional<TimelineNormalizedRect> suggestedRegion;
    std::optional<TimelineAutoEditZoomTarget> zoomTarget;

    bool operator==(const TimelineAutoEditSuggestion&) const = default;

    // The key table, defined with the coding in the .cpp.
    template <class Visit>
    static void codingFields(Visit&& visit);
    static TimelineAutoEditSuggestion fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
    bool hasNonFiniteNumber() const;
    bool replaceNonFiniteNumbers();
};

// Undo snapshots share every item that a ripple cut only moved (see CowPacking.h).
template <>
struct CowPacking<TimelineAutoEditSuggestion>
    : CowFieldPacking<&TimelineAutoEditSuggestion::start, &TimelineAutoEditSuggestion::end> {};

struct TimelineTranscriptWord {
    Uuid id;
    double start = 0;
    double end = 0;
    std::string text;

    bool operator==(const TimelineTranscriptWord&) const = default;

    // The key table, defined with the coding in the .cpp.
    template <class Visit>
    static void codingFields(Visit&& visit);
    static TimelineTranscriptWord fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
    bool hasNonFiniteNumber() const;
    bool replaceNonFiniteNumbers();
};

// A chapter runs until the next one begins.
struct TimelineChapter {
    Uuid id;
    double start = 0;
    std::string title;

    bool operator==(const TimelineChapter&) const = default;

    // The key table, defined with the coding in the .cpp.
    template <class Visit>
    static void codingFields(Visit&& visit);
    static TimelineChapter fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
    bool hasNonFiniteNumber() const;
    bool replaceNonFiniteNumbers();
};

}  // namespace vexelo
