#pragma once

// One code-editor event as the telemetry sidecar and the project store it: the event type, the
// editor's state after the event as far as the extension reported it, focus, and the time on the
// recording's clock.

#include <cstdint>
#include <optional>
#include <string>

#include "Vexelo/Foundation/Coding.h"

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

    // "type|file|functionName|language|selStart-selEnd|visStart-visEnd": what the event is about,
    // whatever its time (defined with the project normalisation).
    std::string semanticFingerprint() const;
    // `t` with three decimals, "|", the fingerprint: names the event in a project's selection.
    std::string selectionSignature() const;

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
