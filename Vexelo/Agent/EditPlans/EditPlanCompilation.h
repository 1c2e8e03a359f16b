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
                        std::vector<std::string>& descriptions, std::vector<std::string>& warnings,
                        const TimelineBackgroundMusicCatalogIndex* musicCatalog = nullptr)
        : m_project(workingProject),
          m_library(annotationPresetLibrary),
          m_edits(edits),
          m_descriptions(descriptions),
          m_warnings(warnings),
          m_musicCatalog(musicCatalog) {}

    // The project as the plan's earlier operations left it.
    const TimelineProject& workingProject() const { return m_project; }
    // The user's annotation preset library of the target, searched before the project's own
    // presets when a preset is looked up by id.
    const std::vector<TimelineAnnotationPreset>& annotationPresetLibrary() const {
        return m_library;
    }
    // The music catalogue the target checks music choices against; null when it has none.
    const TimelineBackgroundMusicCatalogIndex* musicCatalog() const { return m_musicCatalog; }

    // In the order the edits must be applied.
    void appendEdit(TimelineEditOperation edit) { m_edits.push_back(std::move(edit)); }
    // Reads like an undo title ("Merge adjacent clips").
    void appendDescription(std::string description) {
        m_descriptions.push_back(std::move(description));
    }
    // Tells the agent about a default the compiler chose.
    void appendWarning(std::string warning) { m_warnings.push_back(std::move(warning)); }
    // Tells the agent that the value it gave for `key` of a `type` operation was changed, and
    // why: "addChapter.time -5 was changed to 0: the project runs from 0 to 18.85 s."
    void warnChangedValue(VexelEditPlanOperationType type, std::string_view key, double given,
                          double used, std::string_view why);

    const std::vector<TimelineEditOperation>& edits() const { return m_edits; }
    const std::vector<std::string>& descriptions() const { return m_descriptions; }
    const std::vector<std::string>& warnings() const { return m_warnings; }

private:
    const TimelineProject& m_project;
    const std::vector<TimelineAnnotationPreset>& m_library;
    std::vector<TimelineEditOperation>& m_edits;
    std::vector<std::string>& m_descriptions;
    std::vector<std::string>& m_warnings;
    const TimelineBackgroundMusicCatalogIndex* m_musicCatalog;
};

struct EditPlanCompileResult {
    std::vector<TimelineEditOperation> edits;
    std::vector<std::string> descriptions;
    std::vector<std::string> warnings;
    // How many of the edits leave an undo step when a store applies them in order (those that
    // change the project and that history records).
    std::size_t undoSteps = 0;
};

class EditPlanScratchStore;

// A compilation one operation at a time, so that a long plan can be compiled in slices between
// other work. compileEditPlanOperations runs one to the end.
class EditPlanCompiler {
public:
    EditPlanCompiler(const VexelEditPlan& plan, const TimelineProject& project,
                     const std::vector<TimelineAnnotationPreset>& annotationPresetLibrary,
                     std::shared_ptr<const TimelineBackgroundMusicCatalogIndex> musicCatalog);
    ~EditPlanCompiler();
    EditPlanCompiler(const EditPlanCompiler&) = delete;
    EditPlanCompiler& operator=(const EditPlanCompiler&) = delete;

    // Compiles the next operation and applies its edits to the working project; false when
    // every operation is done. Fails as compileEditPlanOperations does; the compiler is then
    // of no further use.
    bool compileNext();
    bool finished() const { return m_next == m_plan.operations.size(); }
    // The operation compileNext works on next (the failing one after a failure), from 0.
    std::size_t nextIndex() const { return m_next; }
    std::size_t operationCount() const { return m_plan.operations.size(); }

    EditPlanCompileResult& result() { return m_result; }
    // The project the edits so far make of the given one.
    const TimelineProject& workingProject() const;

private:
    const VexelEditPlan& m_plan;
    const std::vector<TimelineAnnotationPreset>& m_library;
    std::shared_ptr<const TimelineBackgroundMusicCatalogIndex> m_musicCatalog;
    std::unique_ptr<EditPlanScratchStore> m_scratch;
    EditPlanCompileResult m_result;
    std::size_t m_next = 0;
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
