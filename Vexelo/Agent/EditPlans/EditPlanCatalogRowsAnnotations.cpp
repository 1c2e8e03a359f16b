// The catalogue rows of the annotation, annotation update and annotation preset operations.

#include "Vexelo/Agent/EditPlans/EditPlanCatalogRows.h"

namespace vexelo {

namespace {

using AnnotationRow = VexelEditPlanOperationType;
using SharedAnnotationParameter = VexelSharedOperationParameters;
using ParameterList = std::vector<VexelOperationParameter>;
constexpr VexelOperationCategory annotationsCategory = VexelOperationCategory::annotations;
constexpr VexelOperationCategory presetsCategory = VexelOperationCategory::annotationPresets;

// The placement every add operation starts with, then the row's own parameters.
ParameterList placementAnd(const ParameterList& own) {
    ParameterList list = SharedAnnotationParameter::annotationPlacementParameters();
    list.insert(list.end(), own.begin(), own.end());
    return list;
}

VexelOperationParameter annotationUUIDParameter(std::string name, std::string description) {
    return plainParameter(std::move(name), "uuid", std::move(description));
}

}  // namespace

VexelOperationCatalogEntry AnnotationCreationCatalogEntry(VexelEditPlanOperationType type) {
    using S = SharedAnnotationParameter;
    switch (type) {
        case AnnotationRow::addTitleCard:
            return makeCatalogEntry(
                type, annotationsCategory, "Add a full-frame title card.", {},
                placementAnd({stringParameter("text", "Title text."), S::fontFamily(),
                              S::fontSize(), S::fontWeight(), S::textColor(), S::backgroundColor(),
                              S::backgroundOpacity()}),
                {"Defaults to 3 seconds, centered."});
        case AnnotationRow::addLowerThird:
            return makeCatalogEntry(
                type, annotationsCategory, "Add a lower-third name plate.", {},
                placementAnd({stringParameter("title", "Primary line."),
                              stringParameter("subtitle", "Secondary line."), S::fontFamily(),
                              S::titleFontSize(), S::subtitleFontSize(), S::fontWeight(),
                              S::textColor(), S::accentColor(), S::backgroundColor(),
                              S::backgroundOpacity()}),
                {"Defaults to 5 seconds, bottom left."});
        case AnnotationRow::addCallout:
            return makeCatalogEntry(
                type, annotationsCategory, "Add a callout bubble with an optional pointer.", {},
                placementAnd(
                    {stringParameter("text", "Callout text."),
                     plainParameter("arrowTargetX", "number",
                                    "Normalized x the pointer aims at, 0-1."),
                     plainParameter("arrowTargetY", "number",
                                    "Normalized y the pointer aims at, 0-1."),
                     plainParameter("lineColor", "color", "Pointer line color."),
                     boundedParameter(plainParameter("lineWidth", "number", "Pointer line width."),
                                      0, std::nullopt, "points"),
                     boundedParameter(
                         plainParameter("cornerRadius", "number", "Bubble corner radius."), 0,
                         std::nullopt, "points"),
                     S::fontFamily(), S::fontSize(), S::fontWeight(), S::textColor(),
                     S::backgroundColor(), S::backgroundOpacity()}),
                {"Defaults to 4 seconds, top right."});
        case AnnotationRow::addCodeSnippet:
            return makeCatalogEntry(type, annotationsCategory, "Add a code snippet card.", {},
                                    placementAnd({stringParameter("code", "Snippet body."),
                                                  S::fontFamily(), S::fontSize(), S::textColor(),
                                                  S::backgroundColor(), S::backgroundOpacity()}),
                                    {"Defaults to 5 seconds, centered."});
        case AnnotationRow::addStepCounter:
            return makeCatalogEntry(
                type, annotationsCategory, "Add a numbered step badge.", {},
                placementAnd({plainParameter("stepNumber", "integer", "Step number to display."),
                              stringParameter("label", "Step label."), S::fontFamily(),
                              S::fontSize(), S::fontWeight(), S::textColor(), S::accentColor(),
                              S::backgroundColor(), S::backgroundOpacity()}),
                {"Defaults to 4 seconds, top left."});
        case AnnotationRow::addSpotlight:
            return makeCatalogEntry(
                type, annotationsCategory, "Dim the frame except for one highlighted region.", {},
                placementAnd(S::spotlightStyleParameters()), {"Defaults to 4 seconds, centered."});
        default:
            throwCatalogRowOutsideFamily(type);
    }
}

VexelOperationCatalogEntry AnnotationEditCatalogEntry(VexelEditPlanOperationType type) {
    using S = SharedAnnotationParameter;
    switch (type) {
        case AnnotationRow::updateAnnotation: {
            ParameterList optional = {
                S::start(),
                S::end(),
                S::position(),
                S::customPosition(),
                S::entranceAnimation(),
                S::exitAnimation(),
                S::zOrder(),
                stringParameter("text", "New body text, for the annotation kinds that have one."),
                S::fontFamily(),
                S::fontSize(),
                S::titleFontSize(),
                S::subtitleFontSize(),
                S::fontWeight(),
                S::textColor(),
                S::accentColor()};
            const ParameterList& spotlight = S::spotlightStyleParameters();
            optional.insert(optional.end(), spotlight.begin(), spotlight.end());
            return makeCatalogEntry(
                type, annotationsCategory, "Retime, reposition, or restyle an existing annotation.",
                {annotationUUIDParameter("annotationID", "Annotation to update.")},
                std::move(optional),
                {"Style keys that do not apply to the annotation's kind are ignored.",
                 "End must stay after start."});
        }
        case AnnotationRow::deleteAnnotation:
            return makeCatalogEntry(
                type, annotationsCategory, "Delete an annotation.",
                {annotationUUIDParameter("annotationID", "Annotation to delete.")}, {}, {});
        case AnnotationRow::duplicateAnnotation:
            return makeCatalogEntry(
                type, annotationsCategory, "Duplicate an annotation.",
                {annotationUUIDParameter("annotationID", "Annotation to duplicate.")}, {}, {});
        default:
            throwCatalogRowOutsideFamily(type);
    }
}

VexelOperationCatalogEntry AnnotationPresetCatalogEntry(VexelEditPlanOperationType type) {
    switch (type) {
        case AnnotationRow::addAnnotationPreset:
            return makeCatalogEntry(
                type, presetsCategory, "Save an annotation's styling as a reusable preset.",
                {annotationUUIDParameter("annotationID", "Annotation to capture.")},
                {stringParameter("title", "Preset name."),
                 annotationUUIDParameter("assetID",
                                         "Preset ID to create. Generated when omitted.")},
                {});
        case AnnotationRow::updateAnnotationPreset:
            return makeCatalogEntry(
                type, presetsCategory, "Rename a preset or recapture its styling.",
                {annotationUUIDParameter("assetID", "Preset to update.")},
                {stringParameter("title", "New preset name."),
                 annotationUUIDParameter("annotationID",
                                         "Annotation whose styling replaces the preset's.")},
                {});
        case AnnotationRow::deleteAnnotationPreset:
            return makeCatalogEntry(type, presetsCategory, "Delete an annotation preset.",
                                    {annotationUUIDParameter("assetID", "Preset to delete.")}, {},
                                    {});
        case AnnotationRow::setDefaultAnnotationPreset:
            return makeCatalogEntry(
                type, presetsCategory,
                "Choose the preset applied to newly created annotations of one kind.",
                {stringParameter("style", "Annotation category.", annotationKindValues()),
                 annotationUUIDParameter("assetID",
                                         "Preset to make default. Not needed when mode is clear.")},
                {stringParameter("mode", "Pass clear to remove the default.",
                                 std::vector<std::string>{"clear"})},
                {});
        case AnnotationRow::applyAnnotationPreset:
            return makeCatalogEntry(
                type, presetsCategory, "Apply a saved preset to an annotation.",
                {annotationUUIDParameter("annotationID", "Annotation to restyle."),
                 annotationUUIDParameter("assetID", "Preset to apply.")},
                {}, {});
        default:
            throwCatalogRowOutsideFamily(type);
    }
}

}  // namespace vexelo
