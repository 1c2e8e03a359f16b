/*
 * Alternates two steps for each operation of a plan: a family function reads the working project
 * and appends edits, then the scratch store applies those edits so that the next operation reads
 * their result. The switch that picks the family is expanded from the operation table.
 * EditPlanCompiler carries the position, the growing lists and the scratch store from one call to
 * the next, and compileEditPlanOperations drives it in a loop.
 */
#include "Vexelo/Agent/EditPlans/EditPlanCompilation.h"

#include <fmt/format.h>

#include <optional>
#include <span>

#include "Vexelo/Agent/EditPlans/EditPlanFamilies.h"
#include "Vexelo/Agent/EditPlans/EditPlanOutcomeWarnings.h"
#include "Vexelo/Agent/EditPlans/EditPlanScratchStore.h"
#include "Vexelo/Protocol/Agent/VexelAgentError.h"

namespace vexelo {

namespace {

// One row per operation type, in the types' order: with the count this leaves no type without a
// family and none with two.
constexpr bool editPlanOperationRowsAreInOrder() {
    // Counts the rows seen so far, which must equal the enum value of the row being checked. Rows
    // with values 0 and 2 fail at the second, since 2 is not 1. A missing last row passes every
    // such check and is caught by the final comparison with the count.
    std::size_t position = 0;
#define VEXELO_EDIT_PLAN_OPERATION(name, category, family)                                    \
    if (static_cast<std::size_t>(VexelEditPlanOperationType::name) != position) return false; \
    ++position;
#include "Vexelo/Agent/EditPlans/EditPlanOperations.def"
#undef VEXELO_EDIT_PLAN_OPERATION
    return position == VexelEditPlanOperation::operationTypeCount;
}
static_assert(editPlanOperationRowsAreInOrder(),
              "EditPlanOperations.def must list every operation type once, in order");

constexpr VexelOperationCategory editPlanOperationCategories[] = {
#define VEXELO_EDIT_PLAN_OPERATION(name, category, family) VexelOperationCategory::category,
#include "Vexelo/Agent/EditPlans/EditPlanOperations.def"
#undef VEXELO_EDIT_PLAN_OPERATION
};

}  // namespace

VexelOperationCategory editPlanOperationCategory(VexelEditPlanOperationType type) {
    // The enum value is the array index without a bounds check, so `type` must be a real
    // enumerator; the assertion above makes row and index agree.
    return editPlanOperationCategories[static_cast<std::size_t>(type)];
}

void throwOperationOutsideFamily(const VexelEditPlanOperation& operation) {
    throw VexelAgentError::invalidRequest(fmt::format(
        "Operation '{}' was handed to a family it does not belong to.", rawValue(operation.type)));
}

void EditPlanCompilation::warnChangedValue(VexelEditPlanOperationType type, std::string_view key,
                                           double given, double used, std::string_view why) {
    // The format adds the full stop, so `why` must come without one.
    appendWarning(
        fmt::format("{}.{} {} was changed to {}: {}.", rawValue(type), key, given, used, why));
}

void compileEditPlanOperation(const VexelEditPlanOperation& operation,
                              EditPlanCompilation& compilation) {
    // The family column is pasted into a function name: a row with family Clip calls
    // compileClipOperation. Each case returns, so the throw below the switch is reached only by a
    // value outside the enumerators.
    switch (operation.type) {
#define VEXELO_EDIT_PLAN_OPERATION(name, category, family) \
    case VexelEditPlanOperationType::name:                 \
        return compile##family##Operation(operation, compilation);
#include "Vexelo/Agent/EditPlans/EditPlanOperations.def"
#undef VEXELO_EDIT_PLAN_OPERATION
    }
    throwOperationOutsideFamily(operation);
}

// The plan and the preset library are kept by reference and must outlive the compiler.
// m_musicCatalog is declared before m_scratch, so it takes its copy of the pointer before the
// parameter is moved away.
EditPlanCompiler::EditPlanCompiler(
    const VexelEditPlan& plan, const TimelineProject& project,
    const std::vector<TimelineAnnotationPreset>& annotationPresetLibrary,
    std::shared_ptr<const TimelineBackgroundMusicCatalogIndex> musicCatalog)
    : m_plan(plan),
      m_library(annotationPresetLibrary),
      m_musicCatalog(musicCatalog),
      m_scratch(std::make_unique<EditPlanScratchStore>(project, annotationPresetLibrary,
                                                       std::move(musicCatalog))) {}

// Defined here, where EditPlanScratchStore is a complete type, because unique_ptr needs that to
// delete it.
EditPlanCompiler::~EditPlanCompiler() = default;

const TimelineProject& EditPlanCompiler::workingProject() const {
    return m_scratch->project();
}

bool EditPlanCompiler::compileNext() {
    if (finished()) return false;
    const VexelEditPlanOperation& operation = m_plan.operations[m_next];
    // Marks where this operation's edits begin in the shared list. With 5 edits before and 2
    // appended, the loop below applies indexes 5 and 6.
    const std::size_t editsBefore = m_result.edits.size();
    // The family sees the project as it was before any of its own edits: they are applied only
    // after it returns, so a second edit cannot read the effect of the first.
    EditPlanCompilation compilation(m_scratch->project(), m_library, m_result.edits,
                                    m_result.descriptions, m_result.warnings, m_musicCatalog.get());
    compileEditPlanOperation(operation, compilation);
    // Descriptions or warnings alone do not count as a change.
    if (m_result.edits.size() == editsBefore)
        throw VexelAgentError::invalidRequest(fmt::format(
            "Operation '{}' did not specify any applicable changes.", rawValue(operation.type)));
    // What the store makes of an edit can differ from what was asked (a skipped split, a trim
    // stopped at the end of the media): the copy from before tells the agent.
    const bool reviewed = editPlanOutcomeNeedsReview(operation.type);
    std::optional<TimelineProject> before;
    if (reviewed) before = m_scratch->project();
    for (std::size_t i = editsBefore; i < m_result.edits.size(); ++i) {
        // Taken anew for each edit, so its warnings compare that edit alone, while `before` spans
        // the whole operation.
        std::optional<TimelineProject> beforeEdit;
        if (reviewed) beforeEdit = m_scratch->project();
        if (m_scratch->apply(m_result.edits[i])) ++m_result.undoSteps;
        if (beforeEdit)
            appendEditOutcomeWarnings(operation, m_result.edits[i], *beforeEdit,
                                      m_scratch->project(), m_result.warnings);
    }
    if (before)
        appendOperationOutcomeWarnings(
            std::span<const TimelineEditOperation>(m_result.edits).subspan(editsBefore), *before,
            m_scratch->project(), m_result.warnings);
    // Reached only on success, so after an exception m_next still names the failing operation.
    ++m_next;
    return true;
}

EditPlanCompileResult compileEditPlanOperations(
    const VexelEditPlan& plan, const TimelineProject& project,
    const std::vector<TimelineAnnotationPreset>& annotationPresetLibrary,
    TimelineProject* finalProject,
    std::shared_ptr<const TimelineBackgroundMusicCatalogIndex> musicCatalog) {
    EditPlanCompiler compiler(plan, project, annotationPresetLibrary, std::move(musicCatalog));
    while (compiler.compileNext()) {
    }
    // An exception from the loop skips this line and leaves `finalProject` as the caller had it.
    if (finalProject) *finalProject = compiler.workingProject();
    return std::move(compiler.result());
}

}  // namespace vexelo
