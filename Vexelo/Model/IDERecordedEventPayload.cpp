#include "Vexelo/Model/IDERecordedEventPayload.h"

#include <cstdio>
#include <string>

#include "Vexelo/Foundation/FiniteNumbers.h"

namespace vexelo {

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
bool IDERecordedEventPayload::hasNonFiniteNumber() const {
    return fieldsHaveNonFiniteNumber(*this);
}
bool IDERecordedEventPayload::replaceNonFiniteNumbers() {
    return replaceNonFiniteFields(*this);
}

std::string IDERecordedEventPayload::semanticFingerprint() const {
    std::string selection = "none";
    if (selectedStartLine && selectedEndLine)
        selection = std::to_string(*selectedStartLine) + "-" + std::to_string(*selectedEndLine);
    std::string visible = std::to_string(visibleStartLine.value_or(0)) + "-" +
                          std::to_string(visibleEndLine.value_or(0));
    return type + "|" + file.value_or("") + "|" + functionName.value_or("") + "|" +
           language.value_or("") + "|" + selection + "|" + visible;
}

std::string IDERecordedEventPayload::selectionSignature() const {
    char time[64];
    std::snprintf(time, sizeof time, "%.3f", t);
    return std::string(time) + "|" + semanticFingerprint();
}

}  // namespace vexelo
