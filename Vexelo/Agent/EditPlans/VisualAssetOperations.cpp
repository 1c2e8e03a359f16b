/*
 * Turns the visual asset operations of an edit plan into timeline edits, both for items in the
 * asset library and for their placements on the timeline. compileVisualAssetOperation picks a
 * branch by operation type, and the branch reads its parameters, appends one edit and then a
 * description. The project itself is only read here, through compilation.workingProject(); the
 * outcome is whatever has been appended to the compilation. Checks on the parameters run before
 * the append, so when one throws, the edit it guards has not been added.
 */
#include "Vexelo/Agent/EditPlans/EditPlanAnnotationStyling.h"
#include "Vexelo/Agent/EditPlans/EditPlanFamilies.h"
#include "Vexelo/Agent/EditPlans/EditPlanFamilyReaders.h"
#include "Vexelo/Agent/EditPlans/EditPlanParameterReaders.h"

namespace vexelo {

namespace {

using Edit = TimelineEditOperation;

constexpr double defaultPlacementLength = 5;
// Passed to timeRangeParameters for new placements only. An update merely needs its end after its
// start, so it can set a placement shorter than this.
constexpr double minimumPlacementLength = 0.1;
// Used in two ways: whole, when the plan gives no frame, and value by value as the defaults handed
// to sanitizedNormalizedRect when it does.
constexpr TimelineNormalizedRect defaultPlacementFrame{0.3, 0.3, 0.4, 0.3};
constexpr std::int64_t defaultPlacementZOrder = 110;

// Scans the library for the ID; an empty library gives false. Adding an item needs the answer to
// be false, placing one needs it to be true.
bool libraryHoldsItem(const Uuid& id, const TimelineProject& project) {
    for (const TimelineVisualAssetLibraryItem& item : project.visualAssetLibrary)
        if (item.id == id) return true;
    return false;
}

// Searched in the lane's arrays: ids are never re-timed.
TimelineVisualAsset placedAssetWithID(const Uuid& id, const TimelineProject& project) {
    // The search gives the array's size when nothing matches, so the bound has to be tested before
    // the index is used. The placement is returned by value, which lets a caller change it without
    // touching the working project.
    const std::size_t i = project.visualAssets.indexOfStored(
        [&](const TimelineVisualAsset& asset) { return asset.id == id; });
    if (i < project.visualAssets.size()) return project.visualAssets[i];
    throwInvalidEditPlanRequest("Visual asset '" + id.uuidString() + "' was not found.");
}

// "visualAssetID" names a placement on the timeline, while "assetID" names a library item. Update,
// delete and duplicate all work on placements and read their ID here.
Uuid requiredPlacedAssetID(const VexelEditPlanOperation& parameters) {
    return requiredUUIDParameter(parameters.readUUID("visualAssetID"), "visualAssetID");
}

// Files an image in the library without placing it. A plan that wants to refer to the item later
// should pass its own "assetID", because a random one is not known to it beforehand.
void addLibraryItem(const VexelEditPlanOperation& parameters, EditPlanCompilation& compilation) {
    const Uuid id = parameters.readUUID("assetID").value_or(Uuid::random());
    // The file name travels as "title" but is reported under the field it fills.
    std::string filename = requiredTrimmedString(parameters.readString("title"), "filename");
    std::string relativePath =
        requiredTrimmedString(parameters.readString("relativePath"), "relativePath");
    requirePathInsidePackage("relativePath", relativePath, compilation.workingProject());
    // This matters for an ID chosen by the plan: a second item under the same ID would make later
    // references to it ambiguous.
    if (libraryHoldsItem(id, compilation.workingProject()))
        throwInvalidEditPlanRequest("Visual asset library item '" + id.uuidString() +
                                    "' already exists.");
    // The content type travels as "mode" and becomes "public.image" only when that parameter is
    // absent. The pixel size is taken from the plan, not measured from the image file.
    compilation.appendEdit(Edit::AddVisualAssetLibraryItem{TimelineVisualAssetLibraryItem{
        .id = id,
        .originalFilename = std::move(filename),
        .relativePath = std::move(relativePath),
        .contentTypeIdentifier = parameters.readString("mode").value_or("public.image"),
        .pixelWidth = planIntegerParameter(parameters, "width"),
        .pixelHeight = planIntegerParameter(parameters, "height"),
        .importedAt = Date::now(),
    }});
    compilation.appendDescription("Add visual asset library item");
}

// Puts a library item on the timeline. The placement gets a random ID of its own besides the
// item's ID, so one item can be placed many times.
void addPlacement(const VexelEditPlanOperation& parameters, EditPlanCompilation& compilation) {
    const Uuid assetID = requiredUUIDParameter(parameters.readUUID("assetID"), "assetID");
    if (!libraryHoldsItem(assetID, compilation.workingProject()))
        throwInvalidEditPlanRequest("Visual asset library item '" + assetID.uuidString() +
                                    "' was not found.");
    // The range is settled once here, and both the edit and the description use the settled
    // values, so the text shown matches what is added.
    const auto range = timeRangeParameters(
        VexelEditPlanOperationType::addVisualAsset, parameters.payload,
        compilation.workingProject(), defaultPlacementLength, minimumPlacementLength, &compilation);
    TimelineNormalizedRect frame = defaultPlacementFrame;
    if (auto rect = parameters.readDecoded<VexelRectPayload>("frame"))
        frame = sanitizedNormalizedRect(*rect, defaultPlacementFrame.x, defaultPlacementFrame.y,
                                        defaultPlacementFrame.width, defaultPlacementFrame.height);
    // Entrance and exit are both merged over the default fade. An update merges over the
    // placement's current animations instead.
    const TimelineAnnotationAnimation& standard = TimelineAnnotationAnimation::defaultFade();
    compilation.appendEdit(Edit::AddVisualAsset{TimelineVisualAsset{
        .id = Uuid::random(),
        .assetID = assetID,
        .startTime = range.start,
        .endTime = range.end,
        .frame = frame,
        .entranceAnimation = mergedAnnotationAnimation(
            parameters.readDecoded<VexelAgentAnimationPayload>("entranceAnimation"), standard),
        .exitAnimation = mergedAnnotationAnimation(
            parameters.readDecoded<VexelAgentAnimationPayload>("exitAnimation"), standard),
        .zOrder = planIntegerParameter(parameters, "zOrder").value_or(defaultPlacementZOrder),
    }});
    compilation.appendDescription("Add visual asset from " + editPlanSecondsText(range.start) +
                                  " to " + editPlanSecondsText(range.end));
}

}  // namespace

// Changes the given placement in place. A parameter that is left out keeps the present value, and
// the range is checked before any field is written, so a refused range leaves the placement as it
// was.
void compileVisualAssetUpdate(const VexelEditPlanOperation& parameters,
                              TimelineVisualAsset& asset) {
    // Kept as given, unclamped: an update says exactly where the placement goes.
    const double start = parameters.readNumber("start").value_or(asset.startTime);
    const double end = parameters.readNumber("end").value_or(asset.endTime);
    // The check covers the combined range, not just the numbers given. For a placement from 2 to
    // 7, a start of 8 alone is refused because the end stays 7, while 8 with an end of 13 passes.
    // The negated form also refuses a NaN on either side.
    if (!(end > start)) throwInvalidEditPlanRequest("Visual asset end must be after start.");
    asset.startTime = start;
    asset.endTime = end;
    if (auto rect = parameters.readDecoded<VexelRectPayload>("frame"))
        asset.frame = timelineRect(*rect);
    // The current animation is the base of the merge, so a payload has to carry only what it
    // changes.
    asset.entranceAnimation = mergedAnnotationAnimation(
        parameters.readDecoded<VexelAgentAnimationPayload>("entranceAnimation"),
        asset.entranceAnimation);
    asset.exitAnimation = mergedAnnotationAnimation(
        parameters.readDecoded<VexelAgentAnimationPayload>("exitAnimation"), asset.exitAnimation);
    if (auto zOrder = planIntegerParameter(parameters, "zOrder")) asset.zOrder = *zOrder;
}

void compileVisualAssetOperation(const VexelEditPlanOperation& operation,
                                 EditPlanCompilation& compilation) {
    using Type = VexelEditPlanOperationType;
    const VexelEditPlanOperation& parameters = operation;
    switch (operation.type) {
        case Type::addVisualAssetLibraryItem:
            return addLibraryItem(parameters, compilation);
        case Type::addVisualAsset:
            return addPlacement(parameters, compilation);
        case Type::updateVisualAsset: {
            const Uuid id = requiredPlacedAssetID(parameters);
            // Works on a copy and sends the whole placement in the edit, unchanged fields
            // included.
            TimelineVisualAsset asset = placedAssetWithID(id, compilation.workingProject());
            compileVisualAssetUpdate(parameters, asset);
            compilation.appendEdit(Edit::UpdateVisualAsset{std::move(asset)});
            compilation.appendDescription("Update visual asset " + id.uuidString());
            return;
        }
        case Type::deleteVisualAsset: {
            const Uuid id = requiredPlacedAssetID(parameters);
            // The returned placement is dropped on purpose: the call is made because it throws
            // when the ID is unknown.
            placedAssetWithID(id, compilation.workingProject());
            compilation.appendEdit(Edit::DeleteVisualAsset{id});
            compilation.appendDescription("Delete visual asset " + id.uuidString());
            return;
        }
        case Type::duplicateVisualAsset: {
            const Uuid id = requiredPlacedAssetID(parameters);
            // Called for its throw here too, so an unknown ID fails before a duplicate edit is
            // appended.
            placedAssetWithID(id, compilation.workingProject());
            compilation.appendEdit(Edit::DuplicateVisualAsset{id});
            compilation.appendDescription("Duplicate visual asset");
            return;
        }
        case Type::deleteVisualAssetLibraryItem:
            compilation.appendEdit(Edit::DeleteVisualAssetLibraryItem{
                requiredUUIDParameter(parameters.readUUID("assetID"), "assetID")});
            compilation.appendDescription("Delete visual asset library item");
            return;
        default:
            throwOperationOutsideFamily(operation);
    }
}

}  // namespace vexelo
