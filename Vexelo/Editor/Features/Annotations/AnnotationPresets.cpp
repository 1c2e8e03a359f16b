/*
 * Lists the presets that fit an annotation, words the texts around them and carries out the menu's
 * actions on them. Presets live in two places, and the scope of each decides the path of a change:
 * project presets change through edits applied to the store, library presets through the library
 * functions. A default must name a project preset, so making a library preset the default first
 * copies it into the project.
 */
#include "Vexelo/Editor/Features/Annotations/AnnotationPresets.h"

#include <algorithm>

#include "Vexelo/Editor/Features/Annotations/AnnotationCreation.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorPresetLibrary.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {

namespace {

using Edit = TimelineEditOperation;
using Scope = TimelineAnnotationPresetScope;

// A view without a copy, valid only while the list is unchanged. It also gives both preset lists
// one type, which the conditional expression in save() needs.
template <class List>
std::span<const TimelineAnnotationPreset> presetSpan(const List& list) {
    return {list.data(), list.size()};
}

}  // namespace

// Keeps only presets of the annotation's category, in the order of their lists, and copies them,
// so the listing does not change with the store and has to be built again after an edit.
AnnotationPresetsListing annotationPresetsListing(
    const TimelineAnnotation& annotation, const TimelineProject& project,
    const std::vector<TimelineAnnotationPreset>& library) {
    AnnotationPresetsListing listing{annotationPresetCategory(annotation.kind), {}, {}, {}, {}};
    for (const TimelineAnnotationPreset& preset : project.annotationPresets)
        if (preset.kind.category() == listing.category) listing.projectPresets.push_back(preset);
    for (const TimelineAnnotationPreset& preset : library)
        if (preset.kind.category() == listing.category) listing.libraryPresets.push_back(preset);
    listing.defaultID = project.annotationDefaultPresets.presetID(listing.category);
    if (listing.defaultID)
        for (const TimelineAnnotationPreset& preset : project.annotationPresets)
            if (preset.id == *listing.defaultID) {
                listing.defaultName = preset.name;
                break;
            }
    // A default naming no project preset is no default at all.
    if (!listing.defaultName) listing.defaultID.reset();
    // From here the default's id and name are either both set or both empty, so a reader may test
    // either one.
    return listing;
}

// The plural is made by adding "s" to the lowercase title, as in "No default for new callouts."; a
// title with another plural would need its own form.
std::string annotationPresetsDefaultLine(const AnnotationPresetsListing& listing) {
    const std::string title = annotationPresetCategoryLowercaseTitle(listing.category);
    if (listing.defaultName) return "New " + title + "s use " + *listing.defaultName + ".";
    return "No default for new " + title + "s.";
}

// The number comes from how many presets of the category the target holds, not from their names,
// so renamed ones count too. The first is "Callout Preset"; with two already there, the next is
// "Callout Preset 3".
std::string newAnnotationPresetName(TimelineAnnotationPresetCategory category,
                                    std::span<const TimelineAnnotationPreset> target) {
    const auto count = std::count_if(
        target.begin(), target.end(),
        [&](const TimelineAnnotationPreset& p) { return p.kind.category() == category; });
    std::string name = std::string(annotationPresetCategoryTitle(category)) + " Preset";
    if (count > 0) name += " " + std::to_string(count + 1);
    return name;
}

// The order here is the order of the menu. Duplicating is offered for library presets alone, and
// clearing only for the current default, because clearDefault() does not check which preset is the
// default.
std::vector<AnnotationPresetMenuItem> annotationPresetMenuItems(
    const TimelineAnnotationPreset& preset, bool isDefault) {
    using Item = AnnotationPresetMenuItem;
    std::vector<Item> items{Item::useForNew, Item::updateFromSelection};
    if (preset.scope == Scope::library) items.push_back(Item::duplicateToProject);
    if (isDefault) items.push_back(Item::clearDefault);
    items.push_back(Item::deleteFromList);
    return items;
}

std::string_view annotationPresetMenuItemTitle(AnnotationPresetMenuItem item) {
    switch (item) {
        case AnnotationPresetMenuItem::useForNew:
            return "Use for New";
        case AnnotationPresetMenuItem::updateFromSelection:
            return "Update from Selection";
        case AnnotationPresetMenuItem::duplicateToProject:
            return "Duplicate to Project";
        case AnnotationPresetMenuItem::clearDefault:
            return "Clear Default";
        case AnnotationPresetMenuItem::deleteFromList:
            break;
    }
    return "Delete";
}

void AnnotationPresetActions::save(const TimelineAnnotation& annotation, bool toLibrary) {
    // Read once, so that a new preset has equal creation and update times.
    const Date now = m_clock.now();
    const TimelineAnnotationPresetCategory category = annotationPresetCategory(annotation.kind);
    TimelineAnnotationPreset preset;
    preset.id = m_clock.newID();
    // The name must be made before the preset is added, or the preset would count itself and the
    // first one would already be numbered. It counts only the list the preset goes to.
    preset.name = newAnnotationPresetName(
        category, toLibrary ? presetSpan(m_store.annotationPresetLibrary())
                            : presetSpan(m_store.project().annotationPresets));
    preset.scope = toLibrary ? Scope::library : Scope::project;
    preset.kind = annotation.kind.presetKind();
    preset.createdAt = now;
    preset.updatedAt = now;
    if (toLibrary)
        addAnnotationPresetToLibrary(m_store, preset);
    else
        m_store.apply(Edit::AddAnnotationPreset{preset});
}

// The edit carries the two ids alone, so changes made to the caller's copy of the preset have no
// effect here.
void AnnotationPresetActions::apply(const Uuid& annotationID,
                                    const TimelineAnnotationPreset& preset) {
    m_store.apply(Edit::ApplyAnnotationPreset{annotationID, preset.id});
}

// Name and kind are kept, while id, scope and both times are new. The fresh id keeps the copy
// distinct from the library's preset, and returning it lets useForNew() refer to the copy.
Uuid AnnotationPresetActions::copyIntoProject(const TimelineAnnotationPreset& preset) {
    const Date now = m_clock.now();
    TimelineAnnotationPreset copy = preset;
    copy.id = m_clock.newID();
    copy.scope = Scope::project;
    copy.createdAt = now;
    copy.updatedAt = now;
    m_store.apply(Edit::AddAnnotationPreset{copy});
    return copy.id;
}

void AnnotationPresetActions::useForNew(const TimelineAnnotationPreset& preset) {
    // The copy is added before the default is set, since a default id that names no project preset
    // counts as none. For a library preset this makes two edits, and each call adds another copy.
    const Uuid id = preset.scope == Scope::library ? copyIntoProject(preset) : preset.id;
    m_store.apply(Edit::SetDefaultAnnotationPreset{preset.kind.category(), id});
}

// Id, name, scope and creation time stay, so a default that names this preset still does. The
// annotation should be of the preset's category, as in a listing made for it; another kind would
// move the preset to a different category.
void AnnotationPresetActions::updateFromSelection(const TimelineAnnotationPreset& preset,
                                                  const TimelineAnnotation& annotation) {
    TimelineAnnotationPreset updated = preset;
    updated.kind = annotation.kind.presetKind();
    updated.updatedAt = m_clock.now();
    if (preset.scope == Scope::library)
        updateAnnotationPresetInLibrary(m_store, updated);
    else
        m_store.apply(Edit::UpdateAnnotationPreset{updated});
}

void AnnotationPresetActions::duplicateToProject(const TimelineAnnotationPreset& preset) {
    copyIntoProject(preset);
}

// Only the category is used: whichever preset is its default is cleared, and the preset itself
// stays.
void AnnotationPresetActions::clearDefault(const TimelineAnnotationPreset& preset) {
    m_store.apply(Edit::SetDefaultAnnotationPreset{preset.kind.category(), std::nullopt});
}

// If a default still names a removed preset, annotationPresetsListing() reads it as no default.
void AnnotationPresetActions::remove(const TimelineAnnotationPreset& preset) {
    if (preset.scope == Scope::library)
        removeAnnotationPresetFromLibrary(m_store, preset.id);
    else
        m_store.apply(Edit::DeleteAnnotationPreset{preset.id});
}

void AnnotationPresetActions::perform(AnnotationPresetMenuItem item,
                                      const TimelineAnnotationPreset& preset,
                                      const TimelineAnnotation& annotation) {
    // Without a default case, a compiler that checks enum switches can point out a menu item added
    // later and not handled here. The annotation matters to updateFromSelection alone.
    switch (item) {
        case AnnotationPresetMenuItem::useForNew:
            return useForNew(preset);
        case AnnotationPresetMenuItem::updateFromSelection:
            return updateFromSelection(preset, annotation);
        case AnnotationPresetMenuItem::duplicateToProject:
            return duplicateToProject(preset);
        case AnnotationPresetMenuItem::clearDefault:
            return clearDefault(preset);
        case AnnotationPresetMenuItem::deleteFromList:
            return remove(preset);
    }
}

}  // namespace vexelo
