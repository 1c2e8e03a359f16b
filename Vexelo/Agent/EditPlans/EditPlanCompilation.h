#pragma once

// Compiling a plan: every operation, in order, against a private working project that the
// plan's earlier operations have already changed, into editor edits with their descriptions and
// warnings. The target store is never touched here.

#include <memory>
#include <string>
#include <vector>

#include "Vexelo/Model/TimelineAnnotationPreset.h"
#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Protocol/Agent/VexelEditPlan.h"

namespace vexelo {

// What one family function gets for one plan operation. It reads the working project and
// appends to the three lists; it never removes or reorders what is there, never changes the
// project, and fails by throwing VexelAgentError::invalidRequest (whatever it appended is then
// discarded with the whole compilation).
class EditPlanCompilation {
public:
    EditPlanCompilation(const TimelineProject& workingProject,
                        const std::vector<TimelineAnnotationPreset>& annotationPresetLibrary,
                        std::vector<TimelineEditOperation>& edits,
                        std::vector<std::string>& descriptions, std::vector<std::string>& warnings)
        : m_project(workingProject),
          m_library(annotationPresetLibrary),
          m_edits(edits),
          m_descriptions(descriptions),
          m_warnings(warnings) {}

    // The project as the plan's earlier operations left it.
    const TimelineProject& workingProject() const { return m_project; }
    // The user's annotation preset library of the target, searched before the project's own
    // presets when a preset is looked up by id.
    const std::vector<TimelineAnnotationPreset>& annotationPresetLibrary() const {
        return m_library;
    }

    // In the order the edits must be applied.
    void appendEdit(TimelineEditOperation edit) { m_edits.push_back(std::move(edit)); }
    // Reads like an undo title ("Merge adjacent clips").
    void appendDescription(std::string description) {
        m_descriptions.push_back(std::move(description));
    }
    // Tells the agent about a default the compiler chose.
    void appendWarning(std::string warning) { m_warnings.push_back(std::move(warning)); }

    const std::vector<TimelineEditOperation>& edits() const { return m_edits; }
    const std::vector<std::string>& descriptions() const { return m_descriptions; }
    const std::vector<std::string>& warnings() const { return m_warnings; }

private:
    const TimelineProject& m_project;
    const std::vector<TimelineAnnotationPreset>& m_library;
    std::vector<TimelineEditOperation>& m_edits;
    std::vector<std::string>& m_descriptions;
    std::vector<std::string>& m_warnings;
};

struct EditPlanCompileResult {
    std::vector<TimelineEditOperation> edits;
    std::vector<std::string> descriptions;
    std::vector<std::string> warnings;
};

// Fails with the first failure of an operation (a reader's or a family's message unchanged), or
// with "Operation '<type>' did not specify any applicable changes." for an operation that
// appended no edit; nothing of a failed compilation is returned. Each operation's edits are
// applied to the working project before the next operation compiles, on one scratch store for
// the whole plan that holds the given preset library (what a fresh store per edit would give).
// The scratch store checks music choices against `musicCatalog`, as the target store does.
// `finalProject`, when given, receives the working project after the last operation: the project
// the edits make of `project` when applied in order.
EditPlanCompileResult compileEditPlanOperations(
    const VexelEditPlan& plan, const TimelineProject& project,
    const std::vector<TimelineAnnotationPreset>& annotationPresetLibrary = {},
    TimelineProject* finalProject = nullptr,
    std::shared_ptr<const TimelineBackgroundMusicCatalogIndex> musicCatalog = nullptr);

// Hands one operation to its family (EditPlanFamilies.h).
void compileEditPlanOperation(const VexelEditPlanOperation& operation,
                              EditPlanCompilation& compilation);

}  // namespace vexelo
