/*
 * Expands the header's field list twice, once to print and once to compare, so a field absent from
 * that list shows up in neither result.
 */
#include "ProjectPrinting.h"

namespace vexelo {

void PrintTo(const TimelineProject& project, std::ostream* out) {
    *out << "TimelineProject {";
#define VEXELO_PRINT_FIELD(name) \
    *out << "\n  " #name ": " << project_printing::fieldText(project.name);
    VEXELO_PROJECT_FIELDS(VEXELO_PRINT_FIELD)
#undef VEXELO_PRINT_FIELD
    *out << "\n}";
}

std::string projectDifferences(const TimelineProject& a, const TimelineProject& b) {
    std::string text;
// Compares the values, not their text: two unequal three-element lists without a JSON form are
// reported with "<3 items>" on both lines.
#define VEXELO_DIFF_FIELD(name)                                                           \
    if (!(a.name == b.name))                                                              \
        text += "\n  " #name ":\n    " + project_printing::fieldText(a.name) + "\n    " + \
                project_printing::fieldText(b.name);
    VEXELO_PROJECT_FIELDS(VEXELO_DIFF_FIELD)
#undef VEXELO_DIFF_FIELD
    return text;
}

}  // namespace vexelo
