/*
 * Turns the annotation preset operations of an edit plan into timeline edits, each paired with one
 * description line. compileAnnotationPresetOperation picks the branch by operation type; adding,
 * updating and setting a default have their own functions, while deleting and applying are short
 * enough to sit in the switch. The working project is only read here: lookups go against it, and
 * each change leaves as an edit appended to the compilation. Ids are read and checked before
 * anything is appended, so a refused operation adds neither edit nor description.
 */
#include "Vexelo/Agent/EditPlans/EditPlanAnnotationStyling.h"
#include "Vexelo/Agent/EditPlans/EditPlanFamilies.h"
#include "Vexelo/Agent/EditPlans/EditPlanParameterReaders.h"
#include "Vexelo/Foundation/Enum.h"

namespace vexelo {

namespace {

using Edit = TimelineEditOperation;

// Returns a pointer into the given container, or null when no preset has the id, so the result is
// valid only while that container is unchanged.
template <class Presets>
const TimelineAnnotationPreset* presetWithID(const Uuid& id, const Presets& presets) {
    for (const TimelineAnnotationPreset& preset : presets)
        if (preset.id == id) return &preset;
    return nullptr;
}

// "title" wins over "text"; a title that trims to nothing falls through to "text", and the result
// is empty when neither gives a name.
std::optional<std::string> presetNameParameter(const VexelEditPlanOperation& parameters) {
    if (auto title = trimmedNonEmpty(parameters.readString("title"))) return title;
    return trimmedNonEmpty(parameters.readString("text"));
}

Uuid requiredPresetID(const VexelEditPlanOperation& parameters) {
    return requiredUUIDParameter(parameters.readUUID("assetID"), "assetID");
}

Uuid requiredAnnotationID(const VexelEditPlanOperation& parameters) {
    return requiredUUIDParameter(parameters.readUUID("annotationID"), "annotationID");
}

void addPreset(const VexelEditPlanOperation& parameters, EditPlanCompilation& compilation) {
    const Uuid annotationID = requiredAnnotationID(parameters);
    const TimelineProject& project = compilation.workingProject();
    const TimelineAnnotation annotation = planAnnotationWithID(annotationID, project);
    // The caller may choose the id, so that it knows it beforehand; otherwise a random one is
    // drawn.
    const Uuid presetID = parameters.readUUID("assetID").value_or(Uuid::random());
    // Presets are looked up by id, the user's library first: a second preset of one id would
    // be shadowed or would shadow the first.
    if (presetWithID(presetID, project.annotationPresets) ||
        presetWithID(presetID, compilation.annotationPresetLibrary()))
        throwInvalidEditPlanRequest("Annotation preset '" + presetID.uuidString() +
                                    "' already exists.");
    // One reading of the clock serves both stamps, so a new preset has equal creation and update
    // times.
    const Date now = Date::now();
    compilation.appendEdit(Edit::AddAnnotationPreset{TimelineAnnotationPreset{
        .id = presetID,
        .name = presetNameParameter(parameters).value_or("Agent preset"),
        .scope = TimelineAnnotationPresetScope::project,
        .kind = annotation.kind.presetKind(),
        .createdAt = now,
        .updatedAt = now,
    }});
    compilation.appendDescription("Add annotation preset");
}

void updatePreset(const VexelEditPlanOperation& parameters, EditPlanCompilation& compilation) {
    const Uuid presetID = requiredPresetID(parameters);
    const TimelineProject& project = compilation.workingProject();
    // Only the project's own presets: a library preset is the user's, not the project's.
    const TimelineAnnotationPreset* existing = presetWithID(presetID, project.annotationPresets);
    if (!existing)
        throwInvalidEditPlanRequest("Annotation preset '" + presetID.uuidString() +
                                    "' was not found.");
    // Works on a copy, because the found preset belongs to the read-only working project. The id
    // and creation time carry over unchanged.
    TimelineAnnotationPreset preset = *existing;
    // The annotation is optional here: without one the preset keeps its kind, and likewise its
    // name when none is given, so a rename alone leaves the styling as it was.
    if (auto annotationID = parameters.readUUID("annotationID"))
        preset.kind = planAnnotationWithID(*annotationID, project).kind.presetKind();
    if (auto name = presetNameParameter(parameters)) preset.name = *name;
    preset.scope = TimelineAnnotationPresetScope::project;
    preset.updatedAt = Date::now();
    compilation.appendEdit(Edit::UpdateAnnotationPreset{std::move(preset)});
    compilation.appendDescription("Update annotation preset");
}

void setDefaultPreset(const VexelEditPlanOperation& parameters, EditPlanCompilation& compilation) {
    const auto style = parameters.readString("style");
    // A missing style and an unrecognised one both end as an empty category and share one error.
    const auto category =
        style ? enumFromRawValue<TimelineAnnotationPresetCategory>(*style) : std::nullopt;
    if (!category)
        throwInvalidEditPlanRequest("setDefaultAnnotationPreset needs a supported style.");
    // Stays empty only for mode "clear", and the edit then carries no preset. A missing mode
    // differs from "clear" too, so it requires "assetID".
    std::optional<Uuid> presetID;
    // Clearing names no preset, so an "assetID" beside it is not read.
    if (parameters.readString("mode") != "clear") presetID = requiredPresetID(parameters);
    compilation.appendEdit(Edit::SetDefaultAnnotationPreset{*category, presetID});
    compilation.appendDescription("Set default annotation preset");
}

}  // namespace

void compileAnnotationPresetOperation(const VexelEditPlanOperation& operation,
                                      EditPlanCompilation& compilation) {
    using Type = VexelEditPlanOperationType;
    const VexelEditPlanOperation& parameters = operation;
    switch (operation.type) {
        case Type::addAnnotationPreset:
            return addPreset(parameters, compilation);
        case Type::updateAnnotationPreset:
            return updatePreset(parameters, compilation);
        case Type::deleteAnnotationPreset:
            // Only the presence of the id is checked here; the preset is not looked up.
            compilation.appendEdit(Edit::DeleteAnnotationPreset{requiredPresetID(parameters)});
            compilation.appendDescription("Delete annotation preset");
            return;
        case Type::setDefaultAnnotationPreset:
            return setDefaultPreset(parameters, compilation);
        case Type::applyAnnotationPreset: {
            const Uuid annotationID = requiredAnnotationID(parameters);
            const Uuid presetID = requiredPresetID(parameters);
            compilation.appendEdit(Edit::ApplyAnnotationPreset{annotationID, presetID});
            compilation.appendDescription("Apply annotation preset");
            return;
        }
        default:
            throwOperationOutsideFamily(operation);
    }
}

}  // namespace vexelo
