/*
 * Takes an edit plan through three stages: an EditPlanRun records the target store's state and
 * builds a compiler, compileFor works through the operations, and preview or apply turns the
 * compiled result into an answer. The store is written to only in apply, which replays the
 * compiled edits after building the preview. The two free functions go through all stages in one
 * call with no time limit. A caller that compiles in slices must reach the end, and check
 * targetChanged, before asking for a result.
 */
#include "Vexelo/Agent/EditPlans/EditPlanPreview.h"

#include <fmt/format.h>

#include "Vexelo/Agent/EditPlans/EditPlanCompilation.h"
#include "Vexelo/Protocol/Agent/VexelAgentError.h"
#include "Vexelo/Protocol/Agent/VexelProjectSummary.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {

namespace {

bool storeHasUnsavedChanges(const TimelineEditorStore& store) {
    return store.project().revision != store.lastSavedRevision();
}

// A plan's answer warns of what every other answer about the project warns of.
std::vector<std::string> withProjectWarnings(std::vector<std::string> warnings,
                                             const TimelineProject& project) {
    if (auto warning = redactionOffWarning(project)) warnings.push_back(std::move(*warning));
    return warnings;
}

}  // namespace

// Members initialise in the order the class declares them: m_before reads m_targetID, m_targetKind
// and m_beforeFlag, so those must stay declared ahead of it. The plan is held by reference and
// must outlive the run.
EditPlanRun::EditPlanRun(const VexelEditPlan& plan, const TimelineEditorStore& store,
                         std::string targetID, std::string targetKind)
    : m_plan(plan),
      m_targetID(std::move(targetID)),
      m_targetKind(std::move(targetKind)),
      m_revision(store.project().revision),
      m_beforeFlag(storeHasUnsavedChanges(store)),
      m_before(VexelProjectSummary::from(store.project(), m_targetID, m_targetKind, m_beforeFlag,
                                         withProjectWarnings({}, store.project()))),
      m_musicCatalog(store.musicCatalog()),
      m_compiler(std::make_unique<EditPlanCompiler>(
          plan, store.project(), store.annotationPresetLibrary(), store.musicCatalog())) {}

// Defined here because unique_ptr needs the complete EditPlanCompiler to delete it, and the header
// only forward-declares that class.
EditPlanRun::~EditPlanRun() = default;

bool EditPlanRun::compileFor(std::chrono::steady_clock::duration budget) {
    using Clock = std::chrono::steady_clock;
    // Adding a huge budget to now() would overflow the clock's range, so half the maximum or more
    // counts as no deadline.
    const bool unbounded = budget >= Clock::duration::max() / 2;
    const Clock::time_point deadline = unbounded ? Clock::time_point::max() : Clock::now() + budget;
    try {
        // The clock is read only after an operation has compiled, so even a zero budget makes
        // progress.
        while (m_compiler->compileNext())
            if (!unbounded && Clock::now() >= deadline) break;
    } catch (const VexelAgentError& error) {
        // The compiler's next index still points at the operation that threw; index 0 is reported
        // as operation 1.
        const std::size_t index = m_compiler->nextIndex();
        throw VexelAgentError(
            error.kind(),
            fmt::format("Edit plan operation {} of {} ({}) failed: {} Nothing was applied.",
                        index + 1, m_compiler->operationCount(),
                        rawValue(m_plan.operations[index].type), error.what()));
    }
    return m_compiler->finished();
}

bool EditPlanRun::targetChanged(const TimelineEditorStore& store) const {
    return store.project().revision != m_revision;
}

VexelEditPlanPreview EditPlanRun::preview() const {
    const EditPlanCompileResult& compiled = m_compiler->result();
    const TimelineProject after = m_compiler->workingProject().normalized(m_musicCatalog.get());
    // Judged from the edits, since the store itself has not changed: it would be unsaved if it
    // already was or if the plan compiled to at least one edit.
    const bool afterFlag = m_beforeFlag || !compiled.edits.empty();
    VexelEditPlanPreview preview;
    preview.before = m_before;
    // The warning reads the project as the store will hold it, as every other answer does.
    const TimelineProject& applied = m_compiler->workingProject();
    preview.after = VexelProjectSummary::from(after, m_targetID, m_targetKind, afterFlag,
                                              withProjectWarnings(compiled.warnings, applied));
    preview.targetID = m_targetID;
    preview.dryRun = true;
    // Counts compiled edits, not plan operations: one operation may compile to several edits yet
    // add a single description.
    preview.operationCount = static_cast<std::int64_t>(compiled.edits.size());
    preview.undoStepCount = static_cast<std::int64_t>(compiled.undoSteps);
    preview.operations = compiled.descriptions;
    preview.warnings = compiled.warnings;
    if (compiled.undoSteps > static_cast<std::size_t>(TimelineEditorStore::maxHistoryDepth))
        preview.warnings.push_back(fmt::format(
            "Applying this plan makes {} undo steps; undo keeps the newest {}, so the plan cannot "
            "be undone whole.",
            compiled.undoSteps, TimelineEditorStore::maxHistoryDepth));
    // Comes after the undo warning so that the project's own warning stays last.
    preview.warnings = withProjectWarnings(std::move(preview.warnings), applied);
    return preview;
}

VexelEditPlanPreview EditPlanRun::apply(TimelineEditorStore& store) {
    // Built before the store is touched, so its `before`, counts and warnings describe the
    // compilation; only `dryRun` and `after` are replaced below.
    VexelEditPlanPreview answer = preview();
    // The edits of the one compilation: the target is as it was compiled against, and items the
    // store numbers itself get fresh ids as they are applied.
    store.notifying([&] {
        for (const TimelineEditOperation& edit : m_compiler->result().edits) store.apply(edit);
    });
    answer.dryRun = false;
    answer.after = VexelProjectSummary::from(store.project(), m_targetID, m_targetKind,
                                             storeHasUnsavedChanges(store), answer.warnings);
    return answer;
}

VexelEditPlanPreview previewEditPlan(const VexelEditPlan& plan, const TimelineEditorStore& store,
                                     const std::string& targetID, const std::string& targetKind) {
    EditPlanRun run(plan, store, targetID, targetKind);
    run.compileFor(std::chrono::steady_clock::duration::max());
    return run.preview();
}

VexelEditPlanPreview applyEditPlan(const VexelEditPlan& plan, TimelineEditorStore& store,
                                   const std::string& targetID, const std::string& targetKind,
                                   bool dryRun) {
    EditPlanRun run(plan, store, targetID, targetKind);
    run.compileFor(std::chrono::steady_clock::duration::max());
    if (dryRun) return run.preview();
    return run.apply(store);
}

}  // namespace vexelo
