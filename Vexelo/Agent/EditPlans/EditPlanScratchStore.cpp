#include "Vexelo/Agent/EditPlans/EditPlanScratchStore.h"

#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {

namespace {

// The cases that put text replacements with samples of their own into the project; a new
// store smooths those samples on the way in.
bool bringsUnsmoothedTextReplacementSamples(const TimelineEditOperation& edit) {
    switch (edit.operationCase()) {
        case TimelineEditOperationCase::setTextReplacementOverlays:
        case TimelineEditOperationCase::insertTextReplacementOverlay:
        case TimelineEditOperationCase::replaceTextReplacementOverlay:
            return true;
        default:
            return false;
    }
}

}  // namespace

EditPlanScratchStore::EditPlanScratchStore(
    const TimelineProject& project,
    const std::vector<TimelineAnnotationPreset>& annotationPresetLibrary,
    std::shared_ptr<const TimelineBackgroundMusicCatalogIndex> musicCatalog)
    : m_initialProject(project),
      m_library(annotationPresetLibrary),
      m_musicCatalog(std::move(musicCatalog)) {}

EditPlanScratchStore::~EditPlanScratchStore() = default;

void EditPlanScratchStore::startFreshStore(const TimelineProject& project) {
    TimelineEditorStoreEnvironment environment;
    environment.musicCatalog = m_musicCatalog;
    auto store = std::make_unique<TimelineEditorStore>(project, std::move(environment));
    if (!m_library.empty()) store->setAnnotationPresetLibrary(m_library);
    m_store = std::move(store);
}

bool EditPlanScratchStore::apply(const TimelineEditOperation& edit) {
    if (!m_store)
        startFreshStore(m_initialProject);
    else if (m_nextEditNeedsFreshStore)
        startFreshStore(TimelineProject(m_store->project()));
    m_nextEditNeedsFreshStore = bringsUnsmoothedTextReplacementSamples(edit);
    const bool reported = m_store->apply(edit);
    // The history of a scratch store is never used; keeping it would hold a copy per edit.
    if (!m_store->undoStack().empty()) m_store->setUndoStack({});
    return reported && edit.isRecordedInHistory();
}

const TimelineProject& EditPlanScratchStore::project() const {
    return m_store ? m_store->project() : m_initialProject;
}

}  // namespace vexelo
