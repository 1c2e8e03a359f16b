/*
 * Edits the library by copy and write-back: adding, updating and removing each change a copy of
 * the store's presets, hand it back through setAnnotationPresetLibrary and then save, all inside
 * one notifying call. Looking a preset up reads the project first and the library second and
 * returns a copy.
 */
#include "Vexelo/TimelineEditor/Store/TimelineEditorPresetLibrary.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {

namespace {

// Works on its by-value parameter, so the caller's preset keeps its scope.
TimelineAnnotationPreset asLibraryPreset(TimelineAnnotationPreset preset) {
    preset.scope = TimelineAnnotationPresetScope::library;
    return preset;
}

// The result points into `presets` and is usable only while that vector stays unchanged;
// annotationPreset copies from it at once.
const TimelineAnnotationPreset* firstWithID(const std::vector<TimelineAnnotationPreset>& presets,
                                            const Uuid& id) {
    auto it = std::find_if(presets.begin(), presets.end(),
                           [&](const TimelineAnnotationPreset& p) { return p.id == id; });
    return it == presets.end() ? nullptr : &*it;
}

}  // namespace

std::optional<TimelineAnnotationPreset> annotationPreset(const TimelineEditorStore& store,
                                                         const Uuid& id) {
    if (const TimelineAnnotationPreset* p = firstWithID(store.project().annotationPresets, id))
        return *p;
    if (const TimelineAnnotationPreset* p = firstWithID(store.annotationPresetLibrary(), id))
        return *p;
    return std::nullopt;
}

void addAnnotationPresetToLibrary(TimelineEditorStore& store,
                                  const TimelineAnnotationPreset& preset) {
    store.notifying([&] {
        std::vector<TimelineAnnotationPreset> library = store.annotationPresetLibrary();
        library.push_back(asLibraryPreset(preset));
        sortAnnotationPresetsLatestFirst(library);
        store.setAnnotationPresetLibrary(std::move(library));
        // Has to follow the setter, because saving writes the library the store holds at that
        // moment.
        store.saveAnnotationPresetLibrary();
    });
}

void updateAnnotationPresetInLibrary(TimelineEditorStore& store,
                                     const TimelineAnnotationPreset& preset) {
    store.notifying([&] {
        std::vector<TimelineAnnotationPreset> library = store.annotationPresetLibrary();
        auto it =
            std::find_if(library.begin(), library.end(),
                         [&](const TimelineAnnotationPreset& p) { return p.id == preset.id; });
        // Leaves before the setter and the save, so an unknown id causes no file write.
        if (it == library.end()) return;
        *it = asLibraryPreset(preset);
        sortAnnotationPresetsLatestFirst(library);
        store.setAnnotationPresetLibrary(std::move(library));
        store.saveAnnotationPresetLibrary();
    });
}

void removeAnnotationPresetFromLibrary(TimelineEditorStore& store, const Uuid& id) {
    store.notifying([&] {
        std::vector<TimelineAnnotationPreset> library = store.annotationPresetLibrary();
        erase_if(library, [&](const TimelineAnnotationPreset& p) { return p.id == id; });
        // Erasing keeps the order of the remaining presets, so no sort is needed here. When
        // nothing was removed the setter sees an equal library and reports no change.
        store.setAnnotationPresetLibrary(std::move(library));
        store.saveAnnotationPresetLibrary();
    });
}

// Only reorders the library in memory: unlike the edits above, it does not save.
void sortAnnotationPresetLibrary(TimelineEditorStore& store) {
    std::vector<TimelineAnnotationPreset> sorted = store.annotationPresetLibrary();
    sortAnnotationPresetsLatestFirst(sorted);
    store.setAnnotationPresetLibrary(std::move(sorted));
}

}  // namespace vexelo
