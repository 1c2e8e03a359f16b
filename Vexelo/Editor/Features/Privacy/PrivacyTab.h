#pragma once

// The privacy tab of the inspector without its widgets: which cards show, the counts, summary and
// scan status texts, the drawing buttons, and the edits the tab's own controls send. The tab keeps
// no state: it reads the store's project, the scan state of PrivacyInspector and the editor's
// interaction mode and expanded sections, and writes those through its actions.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Vexelo/Editor/Inspector/InspectorDisclosureSectionID.h"
#include "Vexelo/Editor/Session/TimelineInteractionMode.h"
#include "Vexelo/Foundation/Enum.h"
#include "Vexelo/Model/TimelineRedaction.h"
#include "Vexelo/Model/TimelineTextReplacement.h"

namespace vexelo {

class PrivacyInspector;
struct TimelinePrivacyInspectorState;
struct TimelineProject;

// n, m, k and r of the tab: active detections, the drawn and the scanned among them, and the
// dismissed ids.
struct PrivacyDetectionCounts {
    long long active = 0;
    long long manual = 0;
    long long automatic = 0;
    long long removed = 0;

    bool operator==(const PrivacyDetectionCounts&) const = default;
};

PrivacyDetectionCounts privacyDetectionCounts(const TimelineProject& project);

// An error text that is present but empty counts as none.
bool hasPrivacyErrorText(const std::optional<std::string>& error);

// The collapsed Detection Details card's summary.
std::string privacyDetectionSummary(const TimelinePrivacyInspectorState& state,
                                    const PrivacyDetectionCounts& counts);

// The counts row of the expanded Detection Details card.
struct PrivacyDetectionCountsRow {
    std::string activeText;
    // Empty when there is nothing to break down.
    std::string breakdownText;
    // Empty when nothing was dismissed.
    std::string removedText;
    bool showsClearAll = false;
    bool clearAllEnabled = false;

    bool operator==(const PrivacyDetectionCountsRow&) const = default;
};

// None when there is neither an active nor a dismissed detection.
std::optional<PrivacyDetectionCountsRow> privacyDetectionCountsRow(
    const TimelineProject& project, const TimelinePrivacyInspectorState& state);

// "55%" for 0.555: the intensity is truncated toward zero.
std::string redactionIntensityValueText(double intensity);
// "56%" for 0.555: the padding is rounded, halves away from zero.
std::string redactionBleedValueText(double bleed);

enum class PrivacyScanStatusKind { none, running, failed, finished };

struct PrivacyScanStatus {
    PrivacyScanStatusKind kind = PrivacyScanStatusKind::none;
    // Running: the bar's value in 0...1 and the percent text; the status or error text.
    double progress = 0;
    std::string percentText;
    std::string text;
    // Running: how long the scan still has to go at its pace so far ("About 2 minutes left").
    std::string timeLeftText;

    bool operator==(const PrivacyScanStatus&) const = default;
};

// `now` is the inspector's clock (PrivacyInspector::now), which the time left is read at.
PrivacyScanStatus privacyScanStatus(const TimelinePrivacyInspectorState& state, double now);

enum class PrivacyActionButton { drawRect, autoDetect, drawAndReplace };

struct PrivacyActionButtonContent {
    std::string_view systemImage;
    std::string_view title;
    std::string_view tooltip;  // empty for none
    bool isActive = false;
    bool isEnabled = true;

    bool operator==(const PrivacyActionButtonContent&) const = default;
};

PrivacyActionButtonContent privacyActionButtonContent(PrivacyActionButton button,
                                                      TimelineInteractionMode mode,
                                                      const TimelinePrivacyInspectorState& state);

// The body of the Redactions card.
struct PrivacyRedactionsCardContent {
    std::vector<TimelineRedactionDetection> manual;
    std::vector<TimelineRedactionDetection> detected;
    bool showsDetectedHeading = false;
    // "No sensitive text found."
    bool showsEmptyNote = false;
};

PrivacyRedactionsCardContent privacyRedactionsCardContent(const PrivacyInspector& inspector);

inline constexpr std::string_view redactionStylePickerCaption = "Style";
// "Blur", "Pixelate".
std::string_view redactionStyleTitle(TimelineRedactionStyle style);
// "Use blur to obscure detected sensitive content."
std::string redactionStyleHelpText(TimelineRedactionStyle style);

// What the tab's buttons and its own controls do. The interaction mode and the expanded sections
// belong to the editor window; the tab is handed them each time it is drawn.
class PrivacyTab {
public:
    PrivacyTab(PrivacyInspector& inspector, TimelineInteractionMode& interactionMode,
               InspectorDisclosureSectionSet& expandedSections);

    PrivacyInspector& inspector() const { return m_inspector; }
    TimelineInteractionMode interactionMode() const { return m_interactionMode; }
    bool isDetectionDetailsExpanded() const;

    // Draw Rect: turns redaction on when it is off, then enters or leaves drawRedaction.
    void toggleRedactionDrawing();
    // Auto Detect: turns redaction on when it is off, then starts the scan. Nothing starts while
    // a scan runs.
    void startAutoDetect();
    // Draw & Replace: enters or leaves drawTextReplacement; the redaction settings stay.
    void toggleTextReplacementDrawing();
    void toggleDetectionDetails();

    void setRedactionStyle(TimelineRedactionStyle style);
    void setRedactionIntensity(double intensity);
    void setRedactionBleed(double bleed);
    // Empties the detections, drawn and scanned, then clears the selection: two edits. Refused
    // while a scan runs, which would otherwise install into the list just emptied.
    void clearAllRedactions();

private:
    PrivacyInspector& m_inspector;
    TimelineInteractionMode& m_interactionMode;
    InspectorDisclosureSectionSet& m_expandedSections;
};

}  // namespace vexelo
