// The catalogue rows of the annotation operations: creation, update and deletion, and presets.

#include "Vexelo/Agent/EditPlans/EditPlanCatalogRows.h"

namespace vexelo {

namespace {

using AnnotationRow = VexelEditPlanOperationType;
using SharedAnnotation = VexelSharedOperationParameters;
// Every row of the creation and edit builders is filed under this category. The preset builder
// uses a category of its own, so moving a row between the builders can also change where it is
// filed.
constexpr VexelOperationCategory annotationsCategory = VexelOperationCategory::annotations;

// The placement list, then the row's own.
VexelOperationCatalogEntry annotationCreationRow(VexelEditPlanOperationType type,
                                                 std::string summary,
                                                 std::vector<VexelOperationParameter> own,
                                                 std::string note) {
    // A copy is needed because the accessor hands out a const reference to one list shared by all
    // callers, and this row must grow its list and then give it away.
    std::vector<VexelOperationParameter> optional =
        SharedAnnotation::annotationPlacementParameters();
    // A title card's seven own parameters after the six for placement make 13 optional ones. Names
    // are not compared here, so a row that listed start among its own would carry it twice.
    optional.insert(optional.end(), own.begin(), own.end());
    // The empty list is the required one: a creation row demands nothing, and its note says what
    // length and place apply instead. Those defaults are plain text here, so they must be kept in
    // step by hand with what the operation does.
    return makeCatalogEntry(type, annotationsCategory, std::move(summary), {}, std::move(optional),
                            {std::move(note)});
}

// The type word is fixed while the description stays with the caller, because one name plays
// different parts: annotationID is the annotation to change in one row and the source of a
// preset's styling in another.
VexelOperationParameter uuidParameter(const char* name, const char* description) {
    return plainParameter(name, "uuid", description);
}

}  // namespace

// The name must be the family name followed by CatalogEntry, since the header declares the builder
// by pasting those tokens together; with another spelling the declared function would have no
// definition.
VexelOperationCatalogEntry AnnotationCreationCatalogEntry(VexelEditPlanOperationType type) {
    using S = SharedAnnotation;
    switch (type) {
        case AnnotationRow::addTitleCard:
            return annotationCreationRow(
                type,
                "Add a title card: one line of text on a rounded box of the text's size plus "
                "padding.",
                {stringParameter("text", "Title text."), S::fontFamily(), S::fontSize(),
                 S::fontWeight(), S::textColor(), S::backgroundColor(), S::backgroundOpacity()},
                "Defaults to 3 seconds, centered.");
        case AnnotationRow::addLowerThird:
            // Two lines of text take two sizes, so this row offers titleFontSize and
            // subtitleFontSize in place of the single fontSize that the other text rows use.
            return annotationCreationRow(
                type, "Add a lower-third name plate.",
                {stringParameter("title", "Primary line."),
                 stringParameter("subtitle", "Secondary line."), S::fontFamily(),
                 S::titleFontSize(), S::subtitleFontSize(), S::fontWeight(), S::textColor(),
                 S::accentColor(), S::backgroundColor(), S::backgroundOpacity()},
                "Defaults to 5 seconds, bottom left.");
        case AnnotationRow::addCallout:
            // Line width and corner radius have a lower bound of 0 and no upper one
            // (std::nullopt), counted in points: -2 lies outside the range, 500 does not.
            return annotationCreationRow(
                type, "Add a callout bubble with an optional pointer.",
                {stringParameter("text", "Callout text."),
                 plainParameter("arrowTargetX", "number", "Normalized x the pointer aims at, 0-1."),
                 plainParameter("arrowTargetY", "number", "Normalized y the pointer aims at, 0-1."),
                 plainParameter("lineColor", "color", "Pointer line color."),
                 boundedParameter(plainParameter("lineWidth", "number", "Pointer line width."), 0,
                                  std::nullopt, "points"),
                 boundedParameter(plainParameter("cornerRadius", "number", "Bubble corner radius."),
                                  0, std::nullopt, "points"),
                 S::fontFamily(), S::fontSize(), S::fontWeight(), S::textColor(),
                 S::backgroundColor(), S::backgroundOpacity()},
                "Defaults to 4 seconds, top right.");
        case AnnotationRow::addCodeSnippet:
            return annotationCreationRow(
                type, "Add a code snippet card.",
                {stringParameter("code", "Snippet body."), S::fontFamily(), S::fontSize(),
                 S::textColor(), S::backgroundColor(), S::backgroundOpacity()},
                "Defaults to 5 seconds, centered.");
        case AnnotationRow::addStepCounter:
            return annotationCreationRow(
                type, "Add a numbered step badge.",
                {plainParameter("stepNumber", "integer", "Step number to display."),
                 stringParameter("label", "Step label."), S::fontFamily(), S::fontSize(),
                 S::fontWeight(), S::textColor(), S::accentColor(), S::backgroundColor(),
                 S::backgroundOpacity()},
                "Defaults to 4 seconds, top left.");
        case AnnotationRow::addSpotlight:
            // The spotlight's whole own list is the shared one that updateAnnotation also appends,
            // so a parameter added there appears in both rows.
            return annotationCreationRow(type, "Dim the frame except for one highlighted region.",
                                         S::spotlightStyleParameters(),
                                         "Defaults to 4 seconds, centered.");
        default:
            // The call never returns, which is why no return follows the switch. Because of this
            // default, a type added to the family without a case compiles and is noticed only when
            // its row is asked for.
            throwCatalogRowOutsideFamily(type);
    }
}

VexelOperationCatalogEntry AnnotationEditCatalogEntry(VexelEditPlanOperationType type) {
    using S = SharedAnnotation;
    switch (type) {
        // The braces give the locals a scope of their own; without them the later case labels
        // would jump past their initialisation, which does not compile.
        case AnnotationRow::updateAnnotation: {
            // The row is the same for every annotation kind, so it gathers the style keys of them
            // all; a subtitleFontSize sent for a spotlight is one that the note calls ignored.
            // zOrder is named separately because the placement list does not hold it.
            std::vector<VexelOperationParameter> optional = {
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
            const auto& spotlight = S::spotlightStyleParameters();
            // The spotlight list brings its own backgroundOpacity, with bounds, so the shared one
            // is not listed above; having both would put the same name in the row twice.
            optional.insert(optional.end(), spotlight.begin(), spotlight.end());
            return makeCatalogEntry(
                type, annotationsCategory, "Retime, reposition, or restyle an existing annotation.",
                {uuidParameter("annotationID", "Annotation to update.")}, std::move(optional),
                {"Style keys that do not apply to the annotation's kind are "
                 "ignored.",
                 "End must stay after start."});
        }
        case AnnotationRow::deleteAnnotation:
            return makeCatalogEntry(type, annotationsCategory, "Delete an annotation.",
                                    {uuidParameter("annotationID", "Annotation to delete.")}, {},
                                    {});
        case AnnotationRow::duplicateAnnotation:
            return makeCatalogEntry(type, annotationsCategory, "Duplicate an annotation.",
                                    {uuidParameter("annotationID", "Annotation to duplicate.")}, {},
                                    {});
        default:
            throwCatalogRowOutsideFamily(type);
    }
}

VexelOperationCatalogEntry AnnotationPresetCatalogEntry(VexelEditPlanOperationType type) {
    // Preset rows are filed apart from the annotation rows above, although several of them also
    // take an annotationID.
    constexpr VexelOperationCategory category = VexelOperationCategory::annotationPresets;
    switch (type) {
        case AnnotationRow::addAnnotationPreset:
            // Here the annotation is required and assetID is optional, since it names a preset
            // that does not exist yet; in the update row below the two swap places.
            return makeCatalogEntry(
                type, category, "Save an annotation's styling as a reusable preset.",
                {uuidParameter("annotationID", "Annotation to capture.")},
                {stringParameter("title", "Preset name."),
                 uuidParameter("assetID", "Preset ID to create. Generated when omitted.")},
                {});
        case AnnotationRow::updateAnnotationPreset:
            // The preset must exist, so its ID is required. Giving only title renames it, while
            // annotationID asks for its styling to be captured again from that annotation.
            return makeCatalogEntry(
                type, category, "Rename a preset or recapture its styling.",
                {uuidParameter("assetID", "Preset to update.")},
                {stringParameter("title", "New preset name."),
                 uuidParameter("annotationID", "Annotation whose styling replaces the preset's.")},
                {});
        case AnnotationRow::deleteAnnotationPreset:
            return makeCatalogEntry(type, category, "Delete an annotation preset.",
                                    {uuidParameter("assetID", "Preset to delete.")}, {}, {});
        case AnnotationRow::setDefaultAnnotationPreset:
            // style takes an annotation kind, not a look, hence annotationKindValues(). mode has
            // the single allowed text clear, so leaving it out is the way to set a default.
            return makeCatalogEntry(
                type, category,
                "Choose the preset applied to newly created annotations of one kind.",
                {stringParameter("style", "Annotation category.", annotationKindValues()),
                 uuidParameter("assetID",
                               "Preset to make default. Not needed when mode is clear.")},
                {stringParameter("mode", "Pass clear to remove the default.",
                                 std::vector<std::string>{"clear"})},
                {});
        case AnnotationRow::applyAnnotationPreset:
            // Both IDs are required because the operation joins two existing things, and no
            // parameter here overrides single style keys of the preset.
            return makeCatalogEntry(type, category, "Apply a saved preset to an annotation.",
                                    {uuidParameter("annotationID", "Annotation to restyle."),
                                     uuidParameter("assetID", "Preset to apply.")},
                                    {}, {});
        default:
            throwCatalogRowOutsideFamily(type);
    }
}

}  // namespace vexelo
