/*
 * Converts the editor snapshot and the normalized rectangle to and from JSON and feeds them to a
 * hasher. Each type lists its keys once in codingFields, and decoding, encoding and hashing all go
 * through that list, so a new member has to be added there to take part in them.
 */
#include "Vexelo/Model/IDEBridgeEditorSnapshot.h"

#include "Vexelo/Foundation/Coding.h"

namespace vexelo {

// The template body is visible in this translation unit alone, so the helpers that need it are
// instantiated by the methods below. Eight keys are required; the names, URI and selection ends
// may be absent.
template <class Visit>
void IDEBridgeEditorSnapshot::codingFields(Visit&& visit) {
    using S = IDEBridgeEditorSnapshot;
    visit(optional("editorName", &S::editorName), optional("workspaceName", &S::workspaceName),
          required("file", &S::file), optional("documentURI", &S::documentURI),
          required("language", &S::language), required("cursorLine", &S::cursorLine),
          required("cursorColumn", &S::cursorColumn), optional("functionName", &S::functionName),
          required("visibleStartLine", &S::visibleStartLine),
          required("visibleEndLine", &S::visibleEndLine),
          optional("selectedStartLine", &S::selectedStartLine),
          optional("selectedEndLine", &S::selectedEndLine), required("isDirty", &S::isDirty),
          required("isUntitled", &S::isUntitled));
}

IDEBridgeEditorSnapshot IDEBridgeEditorSnapshot::fromJSON(const JSONReader& r) {
    return decodeFields<IDEBridgeEditorSnapshot>(r);
}
JSON IDEBridgeEditorSnapshot::toJSON() const {
    return encodeFields(*this);
}
void IDEBridgeEditorSnapshot::hashInto(Hasher& h) const {
    hashFields(h, *this);
}

// All four numbers are required.
template <class Visit>
void VexelNormalizedRect::codingFields(Visit&& visit) {
    using R = VexelNormalizedRect;
    visit(required("x", &R::x), required("y", &R::y), required("width", &R::width),
          required("height", &R::height));
}

VexelNormalizedRect VexelNormalizedRect::fromJSON(const JSONReader& r) {
    return decodeFields<VexelNormalizedRect>(r);
}
JSON VexelNormalizedRect::toJSON() const {
    return encodeFields(*this);
}
void VexelNormalizedRect::hashInto(Hasher& h) const {
    hashFields(h, *this);
}

}  // namespace vexelo
