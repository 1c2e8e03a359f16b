/*
 * Turns one editor event into a weight from 0.42 to 0.95 and a source name, or into nothing. The
 * event type picks the base weight, which a code language or a named function can raise.
 * Selections go through ideSelectionWeight, which looks at their line span instead of the
 * function.
 */
#include "Vexelo/Automation/Import/SidecarIDEActivity.h"

#include <algorithm>

#include "Vexelo/Model/CodeLanguageID.h"
#include "Vexelo/Model/IDERecordedEventPayload.h"

namespace vexelo::SidecarResolver {

namespace {

// A selection weighs more the more lines it spans, up to about ten lines; the function bonus
// plays no part in it.
double ideSelectionWeight(const IDERecordedEventPayload& event, bool code) {
    double lines = 1;
    if (event.selectedStartLine && event.selectedEndLine) {
        // In doubles: extreme line numbers must not overflow the subtraction.
        const double span = static_cast<double>(*event.selectedEndLine) -
                            static_cast<double>(*event.selectedStartLine) + 1;
        // A selection with a missing line number, or one that ends above its start, counts as one
        // line.
        if (span >= 1) lines = span;
    }
    const double extent = lines * 0.015;
    const double codeBonus = code ? 0.03 : 0;
    // Ten lines give 0.15 and land here: 0.95 in code, 0.92 elsewhere. Nine give 0.135 and take
    // the sum below: 0.945 in code.
    if (extent > 0.14) return 0.92 + codeBonus;
    return std::min(0.98, 0.78 + extent + codeBonus);
}

}  // namespace

std::optional<IDEActivity> ideActivity(const IDERecordedEventPayload& event) {
    if (!event.isFocused) return std::nullopt;
    const bool code = isCodeLanguageID(event.language);
    const bool hasFunction = event.functionName.has_value();
    // An editor change to a code file with a named function weighs 0.76 + 0.04 = 0.80.
    const double functionBonus = hasFunction ? 0.04 : 0;
    const auto type = ideBridgeEventTypeFromRawValue(event.type);
    switch (type.value_or(IDEBridgeEventType::cursorMove)) {
        case IDEBridgeEventType::activeEditorChanged:
            return IDEActivity{std::min(0.92, functionBonus + (code ? 0.76 : 0.70)),
                               hasFunction ? "ideFileAndFunction" : "ideFile"};
        case IDEBridgeEventType::selection:
            return IDEActivity{ideSelectionWeight(event, code), "ideSelection"};
        case IDEBridgeEventType::visibleRange:
            return IDEActivity{std::min(0.86, functionBonus + (code ? 0.64 : 0.58)),
                               "ideVisibleRange"};
        case IDEBridgeEventType::editorFocus:
            return IDEActivity{functionBonus + 0.42, "ideFocus"};
        case IDEBridgeEventType::editorBlur:
            return std::nullopt;
        case IDEBridgeEventType::cursorMove: {
            // Unrecognised types are weighed as cursor moves.
            const bool validSelection = event.hasValidSelection();
            // When both are present, the selection names the source and the function still adds
            // its bonus.
            if (!hasFunction && !validSelection) return std::nullopt;
            return IDEActivity{std::min(0.78, functionBonus + (code ? 0.52 : 0.46)),
                               validSelection ? "ideSelectionMotion" : "ideFunction"};
        }
    }
    return std::nullopt;
}

}  // namespace vexelo::SidecarResolver
