#pragma once

// The code editor's state as its extension reports it over the IDE bridge, the editor event
// vocabulary, and a rectangle in fractions of a frame. Shared by the bridge, the recorded editor
// events and the condensed editor state.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Vexelo/Foundation/CodingDeclarations.h"

namespace vexelo {

enum class IDEBridgeEventType {
    activeEditorChanged,
    cursorMove,
    selection,
    visibleRange,
    editorFocus,
    editorBlur,
};

template <>
struct EnumTraits<IDEBridgeEventType> {
    static constexpr std::string_view name = "IDEBridgeEventType";
    static constexpr EnumCase<IDEBridgeEventType> cases[] = {
        {IDEBridgeEventType::activeEditorChanged, "activeEditorChanged"},
        {IDEBridgeEventType::cursorMove, "cursorMove"},
        {IDEBridgeEventType::selection, "selection"},
        {IDEBridgeEventType::visibleRange, "visibleRange"},
        {IDEBridgeEventType::editorFocus, "editorFocus"},
        {IDEBridgeEventType::editorBlur, "editorBlur"},
    };
};

// Exact and case-sensitive; nothing for any other text, the empty one included.
inline std::optional<IDEBridgeEventType> ideBridgeEventTypeFromRawValue(std::string_view raw) {
    return enumFromRawValue<IDEBridgeEventType>(raw);
}

// Taken as sent: nothing is clamped, swapped or validated (a selection may run backwards or
// have one end).
struct IDEBridgeEditorSnapshot {
    std::optional<std::string> editorName;
    std::optional<std::string> workspaceName;
    std::string file;
    std::optional<std::string> documentURI;
    std::string language;
    std::int64_t cursorLine = 1;
    std::int64_t cursorColumn = 1;
    std::optional<std::string> functionName;
    std::int64_t visibleStartLine = 1;
    std::int64_t visibleEndLine = 1;
    std::optional<std::int64_t> selectedStartLine;
    std::optional<std::int64_t> selectedEndLine;
    bool isDirty = false;
    bool isUntitled = false;

    bool operator==(const IDEBridgeEditorSnapshot&) const = default;

    template <class Visit>
    static void codingFields(Visit&& visit);
    static IDEBridgeEditorSnapshot fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void hashInto(Hasher& h) const;
};

struct VexelNormalizedRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    bool operator==(const VexelNormalizedRect&) const = default;

    template <class Visit>
    static void codingFields(Visit&& visit);
    static VexelNormalizedRect fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void hashInto(Hasher& h) const;
};

}  // namespace vexelo
