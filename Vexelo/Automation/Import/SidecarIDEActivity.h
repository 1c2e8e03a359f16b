#pragma once

// How much one code-editor event counts as on-screen activity, and under which source name.
// The code-language test it uses is `isCodeLanguageID` (Vexelo/Model/CodeLanguageID.h).

#include <optional>
#include <string>

namespace vexelo {

struct IDERecordedEventPayload;

namespace SidecarResolver {

struct IDEActivity {
    double weight = 0;
    // "ideFile", "ideFileAndFunction", "ideSelection", "ideSelectionMotion", "ideFunction",
    // "ideVisibleRange" or "ideFocus".
    std::string source;

    bool operator==(const IDEActivity&) const = default;
};

// Nothing for an unfocused event, an "editorBlur", or a cursor move that names neither a
// function nor a valid selection.
std::optional<IDEActivity> ideActivity(const IDERecordedEventPayload& event);

}  // namespace SidecarResolver

}  // namespace vexelo
