#include "Vexelo/Agent/EditPlans/EditPlanPreview.h"

#include "Vexelo/Agent/EditPlans/EditPlanCompilation.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {

namespace {

bool storeHasUnsavedChanges(const TimelineEditorStore& store) {
    return store.project().revision != store.lastSavedRevision();
}

}  // namespace

VexelEditPlanPreview previewEditPlan(const VexelEditPlan& plan, const TimelineEditorStore& store,
                                     const std::string& targetID, const std::string& targetKind) {
    const TimelineProject& current = store.project();
    const bool beforeFlag = storeHasUnsavedChanges(store);
    VexelEditPlanPreview preview;
    preview.before = VexelProjectSummary::from(current, targetID, targetKind, beforeFlag, {});
    // The compilation has already applied every edit, in order, to a private copy of the
    // project: the same advance a second pass over scratch stores would make, so its final
    // working project is taken instead of applying every edit twice.
    TimelineProject applied;
    EditPlanCompileResult compiled = compileEditPlanOperations(
        plan, current, store.annotationPresetLibrary(), &applied, store.musicCatalog());
    const TimelineProject after = applied.normalized(store.musicCatalog().get());
    const bool afterFlag = beforeFlag || !compiled.edits.empty();
    preview.after =
        VexelProjectSummary::from(after, targetID, targetKind, afterFlag, compiled.warnings);
    preview.targetID = targetID;
    preview.dryRun = true;
    preview.operationCount = static_cast<std::int64_t>(compiled.edits.size());
    preview.operations = std::move(compiled.descriptions);
    preview.warnings = std::move(compiled.warnings);
    return preview;
}

VexelEditPlanPreview applyEditPlan(const VexelEditPlan& plan, TimelineEditorStore& store,
                                   const std::string& targetID, const std::string& targetKind,
                                   bool dryRun) {
    VexelEditPlanPreview preview = previewEditPlan(plan, store, targetID, targetKind);
    if (dryRun) return preview;
    const TimelineProject current = store.project();
    const EditPlanCompileResult compiled = compileEditPlanOperations(
        plan, current, store.annotationPresetLibrary(), nullptr, store.musicCatalog());
    for (const TimelineEditOperation& edit : compiled.edits) store.apply(edit);
    preview.dryRun = false;
    preview.after = VexelProjectSummary::from(store.project(), targetID, targetKind,
                                              storeHasUnsavedChanges(store), preview.warnings);
    return preview;
}

}  // namespace vexelo
