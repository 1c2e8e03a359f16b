#pragma once

// What a plan did, or would do, to its target: the edits it compiled to, their descriptions,
// the compiler's warnings, and the target's summary before and after.

#include <cstdint>
#include <string>
#include <vector>

#include "Vexelo/Foundation/CodingDeclarations.h"
#include "Vexelo/Protocol/Agent/VexelProjectSummary.h"

namespace vexelo {

struct VexelEditPlanPreview {
    std::string targetID;
    // True when nothing was changed.
    bool dryRun = true;
    // Editor edits, not plan operations: one operation may compile to several.
    std::int64_t operationCount = 0;
    // How many undo steps applying the plan makes (edits that change nothing, and those history
    // does not record, make none): the undos that take the whole plan back.
    std::int64_t undoStepCount = 0;
    std::vector<std::string> operations;
    std::vector<std::string> warnings;
    VexelProjectSummary before;
    VexelProjectSummary after;

    bool operator==(const VexelEditPlanPreview&) const = default;
    template <class Visit>
    static void codingFields(Visit&& visit);
    static VexelEditPlanPreview fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
};

}  // namespace vexelo
