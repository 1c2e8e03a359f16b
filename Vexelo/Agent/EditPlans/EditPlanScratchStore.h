#pragma once

// The private store a plan's edits are applied to while it compiles and previews: one for the
// whole plan instead of one per edit, with the same result. A fresh store smooths the samples of
// text replacements that arrive unsmoothed; after an edit that brings such samples the next edit
// gets a fresh store, as it would have.

#include <memory>
#include <vector>

#include "Vexelo/Model/TimelineAnnotationPreset.h"
#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/Model/TimelineProject.h"

namespace vexelo {

class TimelineEditorStore;

class EditPlanScratchStore {
public:
    // Nothing is copied until the first edit: until then `project` is the given one.
    EditPlanScratchStore(
        const TimelineProject& project,
        const std::vector<TimelineAnnotationPreset>& annotationPresetLibrary,
        std::shared_ptr<const TimelineBackgroundMusicCatalogIndex> musicCatalog = nullptr);
    ~EditPlanScratchStore();

    EditPlanScratchStore(const EditPlanScratchStore&) = delete;
    EditPlanScratchStore& operator=(const EditPlanScratchStore&) = delete;

    // Whether the edit would leave an undo step in a store that applied it.
    bool apply(const TimelineEditOperation& edit);
    const TimelineProject& project() const;

private:
    void startFreshStore(const TimelineProject& project);

    const TimelineProject& m_initialProject;
    const std::vector<TimelineAnnotationPreset>& m_library;
    std::shared_ptr<const TimelineBackgroundMusicCatalogIndex> m_musicCatalog;
    std::unique_ptr<TimelineEditorStore> m_store;
    bool m_nextEditNeedsFreshStore = false;
};

}  // namespace vexelo
