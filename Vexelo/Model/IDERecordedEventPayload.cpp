/*
 * Builds recorded editor events from bridge snapshots, turns them back into snapshots, and derives
 * the texts that identify and describe them. An event made without a snapshot has just its type,
 * time and focus, so the methods here test the optional fields before using them. The title,
 * summary and rows share one selection test and fall back to the cursor when it fails. JSON and
 * hashing run over the single key table in codingFields.
 */
#include "Vexelo/Model/IDERecordedEventPayload.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Foundation/FiniteNumbers.h"

namespace vexelo {

// Only the time, type and focus flag are required, which lets an event recorded without a snapshot
// be stored and read back.
template <class Visit>
void IDERecordedEventPayload::codingFields(Visit&& visit) {
    using P = IDERecordedEventPayload;
    visit(required("t", &P::t), required("type", &P::type), optional("editorName", &P::editorName),
          optional("workspaceName", &P::workspaceName), optional("file", &P::file),
          optional("documentURI", &P::documentURI), optional("language", &P::language),
          optional("cursorLine", &P::cursorLine), optional("cursorColumn", &P::cursorColumn),
          optional("functionName", &P::functionName),
          optional("visibleStartLine", &P::visibleStartLine),
          optional("visibleEndLine", &P::visibleEndLine),
          optional("selectedStartLine", &P::selectedStartLine),
          optional("selectedEndLine", &P::selectedEndLine), optional("isDirty", &P::isDirty),
          optional("isUntitled", &P::isUntitled), required("isFocused", &P::isFocused));
}

IDERecordedEventPayload IDERecordedEventPayload::fromJSON(const JSONReader& r) {
    return decodeFields<IDERecordedEventPayload>(r);
}
JSON IDERecordedEventPayload::toJSON() const {
    return encodeFields(*this);
}
void IDERecordedEventPayload::writeJSON(JSONTextWriter& w) const {
    writeFields(w, *this);
}
void IDERecordedEventPayload::hashInto(Hasher& h) const {
    hashFields(h, *this);
}
// Of the fields in the key table, `t` is the sole floating-point one.
bool IDERecordedEventPayload::hasNonFiniteNumber() const {
    return fieldsHaveNonFiniteNumber(*this);
}
bool IDERecordedEventPayload::replaceNonFiniteNumbers() {
    return replaceNonFiniteFields(*this);
}

std::string IDERecordedEventPayload::semanticFingerprint() const {
    std::string selection = "none";
    // One end alone counts as "none", but a backwards pair is written as it stands, such as "5-3".
    if (selectedStartLine && selectedEndLine)
        selection = std::to_string(*selectedStartLine) + "-" + std::to_string(*selectedEndLine);
    // A missing visible end is written as 0.
    std::string visible = std::to_string(visibleStartLine.value_or(0)) + "-" +
                          std::to_string(visibleEndLine.value_or(0));
    return type + "|" + file.value_or("") + "|" + functionName.value_or("") + "|" +
           language.value_or("") + "|" + selection + "|" + visible;
}

std::string IDERecordedEventPayload::signature() const {
    char time[64];
    // A `t` of 12.3456 gives "12.346". The buffer size bounds the write, so an enormous value is
    // cut short instead of overrunning it.
    std::snprintf(time, sizeof time, "%.3f", t);
    return std::string(time) + "|" + semanticFingerprint();
}

IDERecordedEventPayload IDERecordedEventPayload::fromSnapshot(
    IDEBridgeEventType type, const std::optional<IDEBridgeEditorSnapshot>& snapshot, bool isFocused,
    double t) {
    IDERecordedEventPayload e;
    e.t = t;
    e.type = std::string(rawValue(type));
    e.isFocused = isFocused;
    // The optional fields stay empty here, and editorSnapshot() then returns nothing for this
    // event.
    if (!snapshot) return e;
    const IDEBridgeEditorSnapshot& s = *snapshot;
    e.editorName = s.editorName;
    e.workspaceName = s.workspaceName;
    e.file = s.file;
    e.documentURI = s.documentURI;
    e.language = s.language;
    e.cursorLine = s.cursorLine;
    e.cursorColumn = s.cursorColumn;
    e.functionName = s.functionName;
    e.visibleStartLine = s.visibleStartLine;
    e.visibleEndLine = s.visibleEndLine;
    e.selectedStartLine = s.selectedStartLine;
    e.selectedEndLine = s.selectedEndLine;
    e.isDirty = s.isDirty;
    e.isUntitled = s.isUntitled;
    return e;
}

namespace {

// Tests single bytes, not characters. '%', '?' and '#' are absent from the set, so a literal
// percent sign is escaped and neither of the others can begin a query or fragment in the URL.
bool isURLPathCharacter(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return std::string_view("!$&'()*+,-./:;=@_~").find(static_cast<char>(c)) !=
           std::string_view::npos;
}

// "file://" and the absolute, standardized path with every other byte percent-escaped.
std::string fileURLString(const std::string& path) {
    std::filesystem::path p(path);
    std::error_code ec;
    // A relative path is resolved against the current directory; if that fails, the path stays
    // relative and no exception is thrown.
    if (p.is_relative()) {
        std::filesystem::path absolute = std::filesystem::absolute(p, ec);
        if (!ec) p = absolute;
    }
    // Normalizing is purely textual: "/a/./b/../c" becomes "/a/c" without touching the disk, so
    // symbolic links are not resolved.
    std::string standardized = p.lexically_normal().generic_string();
    std::string out = "file://";
    static const char* hex = "0123456789ABCDEF";
    // The unsigned type keeps c >> 4 between 0 and 15, a valid index into the digits. A space,
    // 0x20, becomes "%20", and a multi-byte UTF-8 character is escaped byte by byte.
    for (unsigned char c : standardized) {
        if (isURLPathCharacter(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    return out;
}

std::string yesNo(bool v) {
    return v ? "Yes" : "No";
}

}  // namespace

std::optional<IDEBridgeEditorSnapshot> IDERecordedEventPayload::editorSnapshot() const {
    if (!file || !language || !cursorLine || !cursorColumn || !visibleStartLine ||
        !visibleEndLine || !isDirty || !isUntitled)
        return std::nullopt;
    IDEBridgeEditorSnapshot s;
    s.editorName = editorName;
    s.workspaceName = workspaceName;
    s.file = *file;
    // Filled in from the file path only when absent; an empty URI that is present is kept. A
    // snapshot without a URI therefore comes back from a round trip with one.
    s.documentURI = documentURI ? *documentURI : fileURLString(*file);
    s.language = *language;
    s.cursorLine = *cursorLine;
    s.cursorColumn = *cursorColumn;
    s.functionName = functionName;
    s.visibleStartLine = *visibleStartLine;
    s.visibleEndLine = *visibleEndLine;
    s.selectedStartLine = selectedStartLine;
    s.selectedEndLine = selectedEndLine;
    s.isDirty = *isDirty;
    s.isUntitled = *isUntitled;
    return s;
}

// A selection within one line is valid. A backwards one is not, so the title, summary and rows
// treat it as no selection.
bool IDERecordedEventPayload::hasValidSelection() const {
    return selectedStartLine && selectedEndLine && *selectedEndLine >= *selectedStartLine;
}

std::optional<std::string> IDERecordedEventPayload::fileName() const {
    if (!file || file->empty()) return std::nullopt;
    // Without this, "src/app/" would yield an empty component after its last slash instead of
    // "app". A path of slashes alone ends up empty and gives nothing.
    std::string_view path = *file;
    while (!path.empty() && path.back() == '/') path.remove_suffix(1);
    const std::size_t slash = path.rfind('/');
    std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (last.empty()) return std::nullopt;
    return std::string(last);
}

std::string IDERecordedEventPayload::title() const {
    // A type the bridge does not know is titled like a cursor move, though `type` itself keeps its
    // text.
    switch (ideBridgeEventTypeFromRawValue(type).value_or(IDEBridgeEventType::cursorMove)) {
        case IDEBridgeEventType::activeEditorChanged:
            return "Active editor changed";
        case IDEBridgeEventType::selection:
            return "Selection changed";
        case IDEBridgeEventType::visibleRange:
            return "Visible range changed";
        case IDEBridgeEventType::editorFocus:
            return "Editor focused";
        case IDEBridgeEventType::editorBlur:
            return "Editor blurred";
        case IDEBridgeEventType::cursorMove:
            break;
    }
    return hasValidSelection() ? "Cursor moved in selection" : "Cursor moved";
}

std::string IDERecordedEventPayload::detailSummary() const {
    std::vector<std::string> parts;
    if (auto name = fileName()) parts.push_back(*name);
    if (functionName && !functionName->empty()) parts.push_back(*functionName);
    if (hasValidSelection()) {
        if (*selectedStartLine == *selectedEndLine)
            parts.push_back("line " + std::to_string(*selectedStartLine));
        else
            parts.push_back("lines " + std::to_string(*selectedStartLine) + "-" +
                            std::to_string(*selectedEndLine));
    } else if (cursorLine) {
        parts.push_back("line " + std::to_string(*cursorLine));
    }
    if (parts.empty()) return "No editor snapshot details";
    std::string out;
    for (const std::string& part : parts) {
        // No part is ever empty, so an empty `out` means the first part and the separator goes
        // strictly between parts.
        if (!out.empty()) out += " \u2022 ";
        out += part;
    }
    return out;
}

// Rows appear in the order they are added here. Time and Focused are always present; the others
// depend on the event's fields.
std::vector<std::pair<std::string, std::string>> IDERecordedEventPayload::detailRows() const {
    std::vector<std::pair<std::string, std::string>> rows;
    char time[64];
    std::snprintf(time, sizeof time, "%.2fs", t);
    rows.emplace_back("Time", time);
    if (language && !language->empty()) rows.emplace_back("Language", *language);
    if (workspaceName && !workspaceName->empty()) rows.emplace_back("Workspace", *workspaceName);
    if (visibleStartLine && visibleEndLine)
        rows.emplace_back(
            "Visible", std::to_string(*visibleStartLine) + "-" + std::to_string(*visibleEndLine));
    if (hasValidSelection())
        rows.emplace_back("Selection", std::to_string(*selectedStartLine) + "-" +
                                           std::to_string(*selectedEndLine));
    else if (cursorLine && cursorColumn)
        rows.emplace_back("Cursor",
                          std::to_string(*cursorLine) + ":" + std::to_string(*cursorColumn));
    rows.emplace_back("Focused", yesNo(isFocused));
    // Tests whether the flag was reported, not its value: a reported false gives a "No" row, an
    // absent flag none.
    if (isDirty) rows.emplace_back("Dirty", yesNo(*isDirty));
    if (isUntitled) rows.emplace_back("Untitled", yesNo(*isUntitled));
    return rows;
}

}  // namespace vexelo
