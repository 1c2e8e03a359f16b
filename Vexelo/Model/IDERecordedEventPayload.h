#pragma once

// One code-editor event as the telemetry sidecar and the project store it: the event type, the
// editor's state after the event as far as the extension reported it, focus, and the time on the
// recording's clock.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Vexelo/Foundation/CodingDeclarations.h"
#include "Vexelo/Model/IDEBridgeEditorSnapshot.h"

namespace vexelo {

struct IDERecordedEventPayload {
    double t = 0;
    // The raw event type; a type the bridge does not know is kept as it stands.
    std::string type;
    std::optional<std::string> editorName;
    std::optional<std::string> workspaceName;
    std::optional<std::string> file;
    std::optional<std::string> documentURI;
    std::optional<std::string> language;
    std::optional<std::int64_t> cursorLine;
    std::optional<std::int64_t> cursorColumn;
    std::optional<std::string> functionName;
    std::optional<std::int64_t> visibleStartLine;
    std::optional<std::int64_t> visibleEndLine;
    std::optional<std::int64_t> selectedStartLine;
    std::optional<std::int64_t> selectedEndLine;
    std::optional<bool> isDirty;
    std::optional<bool> isUntitled;
    bool isFocused = false;

    bool operator==(const IDERecordedEventPayload&) const = default;

    // The event as the bridge takes it in: the snapshot's fields copied unchanged, or none of
    // them without a snapshot.
    static IDERecordedEventPayload fromSnapshot(
        IDEBridgeEventType type, const std::optional<IDEBridgeEditorSnapshot>& snapshot,
        bool isFocused, double t);
    // The snapshot back, when its eight required fields are all present.
    std::optional<IDEBridgeEditorSnapshot> editorSnapshot() const;

    // "type|file|functionName|language|selStart-selEnd|visStart-visEnd": what the event is about,
    // whatever its time.
    std::string semanticFingerprint() const;
    // `t` with three decimals, "|", the fingerprint: names one event, and the project's selected
    // one.
    std::string signature() const;
    // The older name of `signature`, kept for its callers.
    std::string selectionSignature() const { return signature(); }

    // Both selection ends present, the end not before the start.
    bool hasValidSelection() const;
    // The last component of `file`, trailing separators ignored; nothing when empty.
    std::optional<std::string> fileName() const;
    std::string title() const;
    // File name, function and lines joined with " • ".
    std::string detailSummary() const;
    // (label, value) rows for the inspector.
    std::vector<std::pair<std::string, std::string>> detailRows() const;

    // The key table, defined with the coding in the .cpp.
    template <class Visit>
    static void codingFields(Visit&& visit);
    static IDERecordedEventPayload fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
    bool hasNonFiniteNumber() const;
    bool replaceNonFiniteNumbers();
};

}  // namespace vexelo
