/*
 * Narrows the store's change reports to the ones a view without a playhead must react to.
 */
#include "Vexelo/Editor/Session/ProjectEditWatch.h"

#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {

Subscription watchBeyondPlayhead(TimelineEditorStore& store, std::function<void()> changed,
                                 ProjectEditWatched watched) {
    return store.subscribe(
        [changed = std::move(changed), watched](const TimelineEditorStoreChanges& changes) {
            // The playhead is a field of the project, so the property test below could not tell
            // its moves apart.
            if (changes.isPlayheadMoveAlone()) return;
            if (watched == ProjectEditWatched::project &&
                !changes.contains(TimelineEditorStoreProperty::project))
                return;
            changed();
        });
}

}  // namespace vexelo
