#pragma once

// Previewing a plan on a target store, and applying it. A preview compiles the plan against a
// copy of the target's project and applies the edits to private scratch copies; the target's
// project, revision, history, selection and autosave state stay as they were. Application hands
// every compiled edit to the store's `apply`, after the whole plan compiled: a plan that fails
// changes nothing and leaves no undo step.

#include <chrono>
#include <memory>
#include <string>

#include "Vexelo/Protocol/Agent/VexelEditPlan.h"
#include "Vexelo/Protocol/Agent/VexelEditPlanPreview.h"

namespace vexelo {

class EditPlanCompiler;
class TimelineEditorStore;

// One preview or application, compiled in slices so that a long plan can leave the thread to
// other work between them. The target must not change until the run ends (`targetChanged`).
class EditPlanRun {
public:
    // `targetKind` is "window", "session" or "timelineAssistant". Reads the target as it is now.
    EditPlanRun(const VexelEditPlan& plan, const TimelineEditorStore& store, std::string targetID,
                std::string targetKind);
    ~EditPlanRun();
    EditPlanRun(const EditPlanRun&) = delete;
    EditPlanRun& operator=(const EditPlanRun&) = delete;

    // Compiles operations for about `budget` (one at least); true once every one is compiled.
    // A failing operation fails with its position, its type, the compiler's message and that
    // nothing was applied.
    bool compileFor(std::chrono::steady_clock::duration budget);
    // Whether the target was edited, undone or replaced since the run read it.
    bool targetChanged(const TimelineEditorStore& store) const;

    // Once compiled: what the plan would do. Its warnings, like its summaries', end with those
    // every answer about the project gives, such as redactions left off.
    VexelEditPlanPreview preview() const;
    // Once compiled: every edit goes to the store, one undo step each where the store records
    // one, and the store's listeners hear of it once. The answer is the preview with `dryRun`
    // false and `after` the summary of the store's project as it now is.
    VexelEditPlanPreview apply(TimelineEditorStore& store);

private:
    const VexelEditPlan& m_plan;
    std::string m_targetID;
    std::string m_targetKind;
    std::int64_t m_revision = 0;
    bool m_beforeFlag = false;
    VexelProjectSummary m_before;
    std::shared_ptr<const TimelineBackgroundMusicCatalogIndex> m_musicCatalog;
    std::unique_ptr<EditPlanCompiler> m_compiler;
};

// A whole preview at once. Fails with the compiler's error, as EditPlanRun says.
VexelEditPlanPreview previewEditPlan(const VexelEditPlan& plan, const TimelineEditorStore& store,
                                     const std::string& targetID, const std::string& targetKind);

// A dry run answers the preview; otherwise the plan is applied as EditPlanRun::apply says.
VexelEditPlanPreview applyEditPlan(const VexelEditPlan& plan, TimelineEditorStore& store,
                                   const std::string& targetID, const std::string& targetKind,
                                   bool dryRun);

}  // namespace vexelo
