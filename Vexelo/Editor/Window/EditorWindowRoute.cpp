/*
 * Reads and writes the route as JSON, with codingFields naming its one key, packagePath, which is
 * marked as required.
 */
#include "Vexelo/Editor/Window/EditorWindowRoute.h"

#include "Vexelo/Foundation/Coding.h"

namespace vexelo {

template <class Visit>
void EditorWindowRoute::codingFields(Visit&& visit) {
    visit(required("packagePath", &EditorWindowRoute::packagePath));
}

EditorWindowRoute EditorWindowRoute::fromJSON(const JSONReader& r) {
    return decodeFields<EditorWindowRoute>(r);
}

JSON EditorWindowRoute::toJSON() const {
    return encodeFields(*this);
}

}  // namespace vexelo
