#pragma once

// What one row card of the privacy tab shows, for a redaction or a text replacement: the texts,
// which parts and buttons appear and whether they are enabled. The widgets draw it; the
// buttons' edits are PrivacyInspector's.

#include <optional>
#include <string>
#include <string_view>

#include "Vexelo/Model/TimelineRedaction.h"
#include "Vexelo/Model/TimelineTextReplacement.h"

namespace vexelo {

struct TimelinePrivacyInspectorState;
struct TimelineProject;
struct TimelineRegionTrackingChange;

// A row's time: minutes and seconds to the hundredth ("01:05.25"); a negative or non-finite
// time reads as zero.
std::string privacyRowTimeText(double seconds);

// The line a row shows after tracking: the span it set, the span it had when that differs,
// and that the region now follows the text when it does.
std::string regionTrackingChangeText(const TimelineRegionTrackingChange& change);

// The kind's name on OCR rows ("API Key" for apiKey).
std::string_view redactionKindName(TimelineRedactionKind kind);

struct TimelineRedactionRowContent {
    bool isSelected = false;
    bool isManual = false;
    bool isRetracking = false;
    // The kind's name, or a drawn redaction's name ("Custom" without one).
    std::string label;
    // Drawn redactions: the label is a rename button, or the field while renaming.
    bool isRenaming = false;
    std::string renameFieldText;
    // OCR rows with a summary only.
    std::optional<std::string> summary;
    std::string preview;
    double start = 0;
    double end = 0;
    std::string jumpTooltip;
    // Drawn redactions get "Re-track" and a delete; OCR detections a remove.
    bool showsRetrack = false;
    bool retrackEnabled = false;
    std::string deleteTooltip;
    // What the last tracking changed, until the next one starts.
    std::optional<std::string> trackingNote;

    bool operator==(const TimelineRedactionRowContent&) const = default;
};

TimelineRedactionRowContent redactionRowContent(const TimelineRedactionDetection& detection,
                                                const TimelineProject& project,
                                                const TimelinePrivacyInspectorState& state);

struct TimelineTextReplacementRowContent {
    bool isSelected = false;
    bool isRetracking = false;
    std::string title;
    // Only for a non-empty source text.
    std::optional<std::string> sourceText;
    std::string replacementText;
    double start = 0;
    double end = 0;
    std::string jumpTooltip;
    bool retrackEnabled = false;
    // What the last tracking changed, until the next one starts.
    std::optional<std::string> trackingNote;

    bool operator==(const TimelineTextReplacementRowContent&) const = default;
};

TimelineTextReplacementRowContent textReplacementRowContent(
    const TimelineTextReplacementOverlay& overlay, const TimelineProject& project,
    const TimelinePrivacyInspectorState& state);

}  // namespace vexelo
