/*
 * Implements the part of the store that keeps the user's annotation presets in memory and in step
 * with the library file. Loading fills the library and also the last loaded list, which later
 * saves pass along. Adding, updating and removing edit the list in place first and end with a
 * save, whose result then replaces the list. Failures of loading or saving end up as an error text
 * on the store and a log entry, not as exceptions.
 */
#include "Vexelo/TimelineEditor/TimelineEditorPresets.h"

#include <algorithm>

#include "Vexelo/Foundation/Enum.h"
#include "Vexelo/Foundation/Log.h"
#include "Vexelo/Model/TimelineAnnotationPresetLibrary.h"
#include "Vexelo/TimelineEditor/TimelineEditorStore.h"

namespace vexelo {

namespace {

const Logger& storeLog() {
    static const Logger log("TimelineEditorStore");
    return log;
}

// Takes the preset by value, so the caller's copy keeps its own scope while the stored one is
// marked as belonging to the library.
TimelineAnnotationPreset asLibraryPreset(TimelineAnnotationPreset preset) {
    preset.scope = TimelineAnnotationPresetScope::library;
    return preset;
}

const TimelineAnnotationPreset* firstWithID(const std::vector<TimelineAnnotationPreset>& presets,
                                            const Uuid& id) {
    auto it = std::find_if(presets.begin(), presets.end(),
                           [&](const TimelineAnnotationPreset& p) { return p.id == id; });
    // The pointer reaches into the vector and holds only until that vector changes, which is why
    // annotationPreset returns a copy.
    return it == presets.end() ? nullptr : &*it;
}

}  // namespace

// --- The store's preset library

void TimelineEditorStore::loadAnnotationPresetLibrary() {
    try {
        m_annotationPresetLibrary =
            TimelineAnnotationPresetLibraryPersistence::load(m_annotationPresetLibraryFolder);
        m_annotationPresetLibraryLastLoaded = m_annotationPresetLibrary;
    } catch (const std::exception& e) {
        // A load that throws leaves the old list assigned, so it is emptied here.
        m_annotationPresetLibrary.clear();
        m_annotationPresetLibraryError = "Could not load preset library.";
        storeLog().error("Annotation preset library load failed: {}", e.what());
    }
}

void TimelineEditorStore::setAnnotationPresetLibrary(
    std::vector<TimelineAnnotationPreset> library) {
    notifying([&] {
        // An equal list ends here without a change being reported, so sorting and saving can call
        // this freely.
        if (library == m_annotationPresetLibrary) return;
        m_annotationPresetLibrary = std::move(library);
        changed(Property::annotationPresetLibrary);
    });
}

void TimelineEditorStore::setAnnotationPresetLibraryError(std::optional<std::string> error) {
    notifying([&] {
        if (error == m_annotationPresetLibraryError) return;
        m_annotationPresetLibraryError = std::move(error);
        changed(Property::annotationPresetLibraryError);
    });
}

std::optional<TimelineAnnotationPreset> TimelineEditorStore::annotationPreset(
    const Uuid& id) const {
    // The project is searched first, so its preset wins when the library holds one with the same
    // id.
    if (const TimelineAnnotationPreset* p = firstWithID(m_project.annotationPresets, id)) return *p;
    if (const TimelineAnnotationPreset* p = firstWithID(m_annotationPresetLibrary, id)) return *p;
    return std::nullopt;
}

void TimelineEditorStore::addAnnotationPresetToLibrary(const TimelineAnnotationPreset& preset) {
    notifying([&] {
        m_annotationPresetLibrary.push_back(asLibraryPreset(preset));
        // Reported here because the sort reports only a changed order: a new preset that already
        // stands in its place would otherwise go unannounced.
        changed(Property::annotationPresetLibrary);
        sortAnnotationPresetLibrary();
        saveAnnotationPresetLibrary();
    });
}

void TimelineEditorStore::updateAnnotationPresetInLibrary(const TimelineAnnotationPreset& preset) {
    notifying([&] {
        auto it =
            std::find_if(m_annotationPresetLibrary.begin(), m_annotationPresetLibrary.end(),
                         [&](const TimelineAnnotationPreset& p) { return p.id == preset.id; });
        if (it == m_annotationPresetLibrary.end()) return;
        TimelineAnnotationPreset updated = asLibraryPreset(preset);
        if (*it != updated) {
            *it = std::move(updated);
            changed(Property::annotationPresetLibrary);
        }
        // Sorting and saving follow even when the preset was unchanged; only an unknown id skips
        // them.
        sortAnnotationPresetLibrary();
        saveAnnotationPresetLibrary();
    });
}

void TimelineEditorStore::removeAnnotationPresetFromLibrary(const Uuid& id) {
    notifying([&] {
        if (std::erase_if(m_annotationPresetLibrary,
                          [&](const TimelineAnnotationPreset& p) { return p.id == id; }) > 0)
            changed(Property::annotationPresetLibrary);
        saveAnnotationPresetLibrary();
    });
}

void TimelineEditorStore::sortAnnotationPresetLibrary() {
    // Sorts a copy so that the setter can compare it with the current list and report only a real
    // change of order.
    std::vector<TimelineAnnotationPreset> sorted = m_annotationPresetLibrary;
    sortAnnotationPresetsLatestFirst(sorted);
    setAnnotationPresetLibrary(std::move(sorted));
}

void TimelineEditorStore::saveAnnotationPresetLibrary() {
    notifying([&] {
        try {
            // The file may meanwhile hold presets that other windows added; what was written
            // becomes this store's library.
            std::vector<TimelineAnnotationPreset> written =
                TimelineAnnotationPresetLibraryPersistence::save(
                    m_annotationPresetLibraryFolder, m_annotationPresetLibrary,
                    m_annotationPresetLibraryLastLoaded);
            // The next save passes this list as the last known state, so it must follow each
            // successful write. It is copied before the move below empties `written`.
            m_annotationPresetLibraryLastLoaded = written;
            setAnnotationPresetLibrary(std::move(written));
            setAnnotationPresetLibraryError(std::nullopt);
        } catch (const std::exception& e) {
            // The edit stays in memory when writing fails, and the error stands until a later save
            // succeeds.
            setAnnotationPresetLibraryError("Could not save preset library.");
            storeLog().error("Annotation preset library save failed: {}", e.what());
        }
    });
}

}  // namespace vexelo
