#include "Vexelo/Model/IDERecordedEventPayload.h"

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
void IDERecordedEventPayload::hashInto(Hasher& h) const {
    hashFields(h, *this);
}

}  // namespace vexelo
