#pragma once

// The "Presets" section of the selected annotation's card: what it lists for the annotation's
// kind (the project's presets, then the user's library), its header line, the items of a row's
// menu, and the actions, each one edit of the project or one change of the library.

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Vexelo/Foundation/Date.h"
#include "Vexelo/Model/TimelineAnnotation.h"
#include "Vexelo/Model/TimelineAnnotationPreset.h"

namespace vexelo {

class TimelineEditorStore;
struct TimelineProject;

struct AnnotationPresetsListing {
    TimelineAnnotationPresetCategory category;
    std::vector<TimelineAnnotationPreset> projectPresets;
    std::vector<TimelineAnnotationPreset> libraryPresets;
    std::optional<Uuid> defaultID;
    // The default's name, when a project preset has the default id.
    std::optional<std::string> defaultName;

    bool isEmpty() const { return projectPresets.empty() && libraryPresets.empty(); }
    bool isDefault(const TimelineAnnotationPreset& preset) const {
        return defaultID && preset.id == *defaultID &&
               preset.scope == TimelineAnnotationPresetScope::project;
    }
};

AnnotationPresetsListing annotationPresetsListing(
    const TimelineAnnotation& annotation, const TimelineProject& project,
    const std::vector<TimelineAnnotationPreset>& library);

// "New title cards use Intro." or "No default for new spotlights.".
std::string annotationPresetsDefaultLine(const AnnotationPresetsListing& listing);

// "Title Card Preset", then "Title Card Preset 2" … by the count of the category in the target.
std::string newAnnotationPresetName(TimelineAnnotationPresetCategory category,
                                    std::span<const TimelineAnnotationPreset> target);

enum class AnnotationPresetMenuItem {
    useForNew,
    updateFromSelection,
    duplicateToProject,
    clearDefault,
    deleteFromList,
};
std::vector<AnnotationPresetMenuItem> annotationPresetMenuItems(
    const TimelineAnnotationPreset& preset, bool isDefault);
std::string_view annotationPresetMenuItemTitle(AnnotationPresetMenuItem item);

// What the actions take from outside: the time and fresh ids, so tests can fix them.
struct AnnotationPresetClock {
    std::function<Date()> now = [] { return Date::now(); };
    std::function<Uuid()> newID = [] { return Uuid::random(); };
};

class AnnotationPresetActions {
public:
    explicit AnnotationPresetActions(TimelineEditorStore& store, AnnotationPresetClock clock = {})
        : m_store(store), m_clock(std::move(clock)) {}

    void save(const TimelineAnnotation& annotation, bool toLibrary);
    void apply(const Uuid& annotationID, const TimelineAnnotationPreset& preset);
    // A library preset is copied into the project first; the copy becomes the default.
    void useForNew(const TimelineAnnotationPreset& preset);
    void updateFromSelection(const TimelineAnnotationPreset& preset,
                             const TimelineAnnotation& annotation);
    void duplicateToProject(const TimelineAnnotationPreset& preset);
    void clearDefault(const TimelineAnnotationPreset& preset);
    void remove(const TimelineAnnotationPreset& preset);
    void perform(AnnotationPresetMenuItem item, const TimelineAnnotationPreset& preset,
                 const TimelineAnnotation& annotation);

private:
    // Adds a project copy with a new id and returns that id.
    Uuid copyIntoProject(const TimelineAnnotationPreset& preset);

    TimelineEditorStore& m_store;
    AnnotationPresetClock m_clock;
};

}  // namespace vexelo
