/*
 * Flips a section between open and closed, taking the count erase returns as the membership test.
 */
#include "Vexelo/Editor/Inspector/InspectorDisclosureSectionID.h"

namespace vexelo {

void toggleInspectorSection(InspectorDisclosureSectionSet& expanded,
                            InspectorDisclosureSectionID section) {
    if (expanded.erase(section) == 0) expanded.insert(section);
}

}  // namespace vexelo
